/*
 * A painted Qt Quick item whose look is set wholly through its QML properties, which are plain
 * members sharing one change signal.
 */
#pragma once

#include "model/observable_cases.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// Draws the sidebar's two outlines, the notch or a card's tail, filled and stroked, at the item's size.
class EdgeShapeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(EdgeShape)
    Q_PROPERTY(bool isTail MEMBER m_isTail NOTIFY changed)
    Q_PROPERTY(bool leftEdge MEMBER m_leftEdge NOTIFY changed)
    Q_PROPERTY(double curlRadius MEMBER m_curlRadius NOTIFY changed)
    Q_PROPERTY(double cornerRadius MEMBER m_cornerRadius NOTIFY changed)
    Q_PROPERTY(double offsetY MEMBER m_offsetY NOTIFY changed)
    Q_PROPERTY(QColor fillColor MEMBER m_fillColor NOTIFY changed)
    Q_PROPERTY(QColor strokeColor MEMBER m_strokeColor NOTIFY changed)
    Q_PROPERTY(double strokeWidth MEMBER m_strokeWidth NOTIFY changed)

public:
    explicit EdgeShapeItem(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    // A property bound with MEMBER emits this only when the written value differs, so writing the
    // same value again causes no repaint.
    void changed();

private:
    // True draws the tail, which reads m_offsetY; false draws the notch, which reads the two
    // radii.
    bool m_isTail = false;
    bool m_leftEdge = false;
    // The two radii are plain defaults, not read from EdgeGeometry; a view that wants the tokens'
    // radii has to bind them.
    double m_curlRadius = 15;
    double m_cornerRadius = 18;
    double m_offsetY = 0;
    QColor m_fillColor = Qt::transparent;
    QColor m_strokeColor = Qt::transparent;
    // Zero leaves the stroke out, and so does a fully transparent stroke colour.
    double m_strokeWidth = 0;
};

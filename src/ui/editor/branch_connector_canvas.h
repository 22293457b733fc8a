#pragma once

// Draws a branch's connectors (`BranchConnectors`) inside its own bounds and nowhere else. A painted item,
// not a Shape: Qt's software renderer lets a Shape paint as far as its clipping ancestors allow, beyond the
// area it reports as painted, and with an editor scrolled under the rule list's edges, pieces of its lines
// were left over the window's header and status line, which nothing then repainted.

#include "ui/editor/branch_connectors.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class BranchConnectorCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(BranchConnectors *connectors READ connectors WRITE setConnectors NOTIFY connectorsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit BranchConnectorCanvas(QQuickItem *parent = nullptr);

    BranchConnectors *connectors() const { return m_connectors; }
    void setConnectors(BranchConnectors *connectors);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void connectorsChanged();
    void colorChanged();

private:
    QPointer<BranchConnectors> m_connectors;
    QColor m_color;
    QMetaObject::Connection m_pathsConnection;
};

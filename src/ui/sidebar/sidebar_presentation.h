#pragma once

#include "app/zavik_sidebar_ui_state.h"
#include "store/zavik_store.h"
#include "ui/sidebar/sidebar_readout.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The sidebar view's decisions: the readout and its texts, the status, the ring cells, the drop hint and
// where the notch and the orb lie, in the store's language, from the store and the sidebar's UI state.
class SidebarPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ZavikSidebarUIState *ui READ ui WRITE setUi NOTIFY storeChanged)
    Q_PROPERTY(bool leftEdge READ leftEdge NOTIFY changed)
    Q_PROPERTY(QRectF notchRect READ notchRect NOTIFY changed)
    Q_PROPERTY(QPointF orbCenter READ orbCenter NOTIFY changed)
    Q_PROPERTY(QRectF cardRect READ cardRect NOTIFY changed)
    Q_PROPERTY(bool isActivityShowing READ isActivityShowing NOTIFY changed)
    Q_PROPERTY(QString restValue READ restValue NOTIFY changed)
    Q_PROPERTY(QString restLabel READ restLabel NOTIFY changed)
    Q_PROPERTY(QColor restValueColor READ restValueColor NOTIFY changed)
    Q_PROPERTY(QString restAccessibleLabel READ restAccessibleLabel NOTIFY changed)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QVariantList ringCells READ ringCells NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)
    Q_PROPERTY(QColor hintColor READ hintColor NOTIFY changed)
    Q_PROPERTY(QColor hintBackground READ hintBackground NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    explicit SidebarPresentation(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    ZavikSidebarUIState *ui() const { return m_ui; }
    void setUi(ZavikSidebarUIState *ui);

    bool leftEdge() const;
    QRectF notchRect() const;
    QPointF orbCenter() const;
    // The hovered cell's card while open; empty otherwise.
    QRectF cardRect() const;
    bool isActivityShowing() const;
    SidebarRestReadout restReadout() const;
    QString restValue() const { return SidebarReadouts::restValue(restReadout()); }
    QString restLabel() const;
    QColor restValueColor() const { return SidebarReadouts::restValueColor(restReadout()); }
    QString restAccessibleLabel() const;
    bool isRunning() const;
    QString statusText() const;
    qint64 trashTotalBytes() const { return m_trashTotalBytes; }
    std::optional<double> trashFraction() const;
    std::optional<double> diskFraction() const;
    QString trashPercentText(std::optional<double> fraction) const;
    // {cell, glyph, value, label, fraction (−1 without one), ringColor, accessibleLabel} per ring cell.
    QVariantList ringCells() const;
    QString hintText() const;
    QColor hintColor() const;
    QColor hintBackground() const;
    // sidebar, gripHint, orbHelp, settings.
    QVariantMap texts() const;

    // The status chip: background automation on or off.
    Q_INVOKABLE void toggleAutomation();
    Q_INVOKABLE static bool isOrbDrag(double dx, double dy) { return SidebarReadouts::isOrbDrag(dx, dy); }

Q_SIGNALS:
    void storeChanged();
    void changed();

private:
    void observe();
    void sumTrash();
    QString phrase(const QString &source) const;
    ZavikLanguage language() const;

    QPointer<ZavikStore> m_store;
    QPointer<ZavikSidebarUIState> m_ui;
    QList<QMetaObject::Connection> m_connections;
    qint64 m_trashTotalBytes = 0;
};

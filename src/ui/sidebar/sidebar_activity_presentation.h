#pragma once

#include "app/edge_geometry.h"
#include "app/zavik_sidebar_ui_state.h"
#include "model/sidebar_activity_item.h"
#include "store/zavik_store.h"
#include "ui/sidebar/sidebar_calls.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The activity card the collapsed sidebar shows after background runs: its title counts the files of the
// feed, its rows are the newest background rule operations in the store's logs, drawn afresh whenever the
// logs change, so an undo or a new run shows at once.
class SidebarActivityPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    // The sidebar's state, whose feed the card shows; a feed that goes keeps its figures for the fade.
    Q_PROPERTY(ZavikSidebarUIState *ui READ ui WRITE setUi NOTIFY storeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int rows READ rows NOTIFY rowsChanged)
    // The rows the card makes room for, one to three, as its frame does.
    Q_PROPERTY(int slotCount READ slotCount NOTIFY rowsChanged)
    // Where the card lies in the panel, how far its tail moves from the card's middle to point at the
    // collapsed notch, and the point it grows from (fractions of the panel's size).
    Q_PROPERTY(QRectF cardRect READ cardRect NOTIFY rowsChanged)
    Q_PROPERTY(double tailOffset READ tailOffset NOTIFY rowsChanged)
    Q_PROPERTY(bool leftEdge READ leftEdge NOTIFY rowsChanged)
    Q_PROPERTY(QPointF tailAnchor READ tailAnchor NOTIFY rowsChanged)
    Q_PROPERTY(QString title READ title NOTIFY countChanged)
    // [{id, ruleName, detail ("action · file"), canUndo, timeText}], newest first; changes only with the rows.
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    // undoHelp, footer.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    explicit SidebarActivityPresentation(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    // Replaces the program's calls (tests).
    void setCalls(SidebarCalls calls) { m_calls = std::move(calls); }
    ZavikSidebarUIState *ui() const { return m_ui; }
    void setUi(ZavikSidebarUIState *ui);
    int count() const { return m_count; }
    int rows() const { return m_rows; }
    int slotCount() const { return EdgeGeometry::activitySlots(m_rows); }
    QRectF cardRect() const;
    double tailOffset() const;
    bool leftEdge() const;
    QPointF tailAnchor() const;

    QString title() const;
    const QList<SidebarActivityItem> &activityItems() const { return m_items; }
    QVariantList items() const;
    QVariantMap texts() const;

    // A row's undo: the store undoes the latest transaction only when it holds that row's log.
    Q_INVOKABLE void undo(const QString &logID);
    // The footer: the card goes, the history panel opens on the background runs.
    Q_INVOKABLE void openLogs();

Q_SIGNALS:
    void storeChanged();
    void countChanged();
    void rowsChanged();
    void itemsChanged();
    void textsChanged();

private:
    ZavikLanguage language() const;
    void refreshItems();
    void takeFeed();
    SidebarDockSide dockSide() const;

    QPointer<ZavikStore> m_store;
    QPointer<ZavikSidebarUIState> m_ui;
    const SidebarCalls &calls() const { return m_calls ? *m_calls : SidebarCalls::program(); }

    std::optional<SidebarCalls> m_calls;
    int m_count = 0;
    int m_rows = 0;
    QList<SidebarActivityItem> m_items;
};

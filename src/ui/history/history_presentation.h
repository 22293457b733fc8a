#pragma once

#include "model/operation_log.h"
#include "store/store_timer.h"
#include "store/zavik_store.h"
#include "ui/history/history_search.h"
#include "ui/history/operation_log_row_values.h"
#include "ui/kit/keyed_list_model.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The history page's decisions: the searched list, which empty state shows, undo and redo, the filter.
// The search follows the field 200 ms after the last keystroke.
class HistoryPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QString debouncedSearchQuery READ debouncedSearchQuery NOTIFY changed)
    Q_PROPERTY(RecordListModelBase *logs READ logsModel CONSTANT)
    Q_PROPERTY(bool showsList READ showsList NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY changed)
    Q_PROPERTY(int filterIndex READ filterIndex WRITE setFilterIndex NOTIFY changed)
    Q_PROPERTY(QStringList filterTitles READ filterTitles NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QStringList statusTitles READ statusTitles NOTIFY changed)

public:
    enum class Content { emptyHistory, noMatch, list };

    explicit HistoryPresentation(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    // The debounce timer; tests hand in one that fires when their clock moves.
    void setTimerFactory(const StoreTimerFactory &makeTimer);

    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    QString debouncedSearchQuery() const { return m_debouncedSearchQuery; }

    RecordListModelBase *logsModel() const { return m_model; }
    const QList<OperationLog> &displayedLogs() const { return m_model->records(); }
    Content content() const;
    bool showsList() const { return content() == Content::list; }
    QString emptyTitle() const;
    QString emptyMessage() const;
    QString emptySymbol() const;
    // Over the whole history, whatever the filter and the search show.
    bool canUndo() const { return m_canUndo; }
    bool canRedo() const { return m_canRedo; }

    int filterIndex() const;
    void setFilterIndex(int index);
    QStringList filterTitles() const;
    // Fixed texts by role: searchPlaceholder, undo, redo, columnRecord, columnStatus, columnTime.
    QVariantMap texts() const;
    // Every status label a row can show, so the view can size the status column to the longest.
    QStringList statusTitles() const;

    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();

Q_SIGNALS:
    void storeChanged();
    void searchQueryChanged();
    void changed();

private:
    ZavikLanguage language() const;
    void republish();
    // A change of the store's filtered logs: logs recorded on top of the published history are taken in
    // by themselves, anything else republishes.
    void followLogs();
    bool takeInRecordedLogs();
    // Read once per change of the logs: the view asks at every redraw, and the history may be long.
    void refreshUndoRedo();
    // The values of one row; a delegate reads all of a row's roles in turn, and a row scrolled away and
    // back reads them again, so the values of shown rows are kept until the logs, the language or the
    // rules change.
    const OperationLogRowValues &rowValues(const OperationLog &log) const;

    QPointer<ZavikStore> m_store;
    QString m_searchQuery;
    QString m_debouncedSearchQuery;
    std::unique_ptr<StoreTimer> m_debounce;
    HistorySearch m_search;
    KeyedListModel<OperationLog> *m_model = nullptr;
    mutable QHash<QUuid, OperationLogRowValues> m_rowValues; // emptied whenever a row's values may have changed
    QHash<QUuid, QUrl> m_undoneLocations;                    // where each undone log's item is now
    // The ids of the store's history the rows were made from: not the logs themselves, which the store
    // changes in place where it holds them alone.
    QList<QUuid> m_publishedIDs;
    OperationHistoryFilter m_publishedFilter = OperationHistoryFilter::all; // and its filter
    bool m_canUndo = false;
    bool m_canRedo = false;
};

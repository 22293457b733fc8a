#include "store/zavik_store.h"

void ZavikStore::showUndoToast(qint64 fileCount, const QUuid &snapshotID, OperationExecutionOrigin origin)
{
    verifyStoreThread("showUndoToast");
    if (fileCount < 1) return;
    ZavikUndoToastState toast;
    toast.fileCount = fileCount;
    toast.snapshotID = snapshotID;
    toast.executionOrigin = origin;
    toast.createdAt = m_dependencies.now();
    const QUuid id = toast.id;
    setUndoToast(std::move(toast));
    if (!m_undoToastTimer) m_undoToastTimer = m_dependencies.makeTimer();
    // A toast dismissed or replaced meanwhile is not this one's to hide.
    m_undoToastTimer->start(undoToastDuration, [this, id] {
        if (m_undoToast && m_undoToast->id == id) setUndoToast(std::nullopt);
    });
}

void ZavikStore::invalidateRedoHistory()
{
    verifyStoreThread("invalidateRedoHistory");
    QList<OperationLog> logs = m_logs;
    bool changed = false;
    for (OperationLog &log : logs) {
        if (!log.canRedo) continue;
        log.canRedo = false;
        changed = true;
    }
    if (changed) {
        setLogs(std::move(logs));
        m_historicalMetricsCache.reset();
    }
    // The next launch must not bring the redo back from the saved overrides either.
    cutRedoInLogStateOverrides();
}

#include "store/zavik_store.h"

#include <algorithm>

void ZavikStore::showUndoToast(qint64 fileCount, const QUuid &snapshotID, OperationExecutionOrigin executionOrigin,
                               UndoToastKind kind, qint64 folderCount)
{
    verifyStoreThread("showUndoToast");
    if (fileCount < 1) return;
    ZavikUndoToastState toast;
    toast.fileCount = fileCount;
    toast.snapshotID = snapshotID;
    toast.executionOrigin = executionOrigin;
    toast.createdAt = m_dependencies.now();
    toast.kind = kind;
    toast.folderCount = folderCount;
    // Timed before it is announced (a new toast always differs from the one before): a view that holds the
    // new toast as it appears stops this very timer.
    m_undoToast = std::move(toast);
    scheduleUndoToastHide();
    Q_EMIT undoToastChanged();
}

void ZavikStore::scheduleUndoToastHide()
{
    if (!m_undoToast) return;
    // The hide task clears only its own toast: one dismissed or replaced meanwhile is left alone.
    startDelayedTask(m_undoToastTask, m_undoToastTimer, undoToastDuration, [this, toastID = m_undoToast->id] {
        if (!m_undoToast || m_undoToast->id != toastID) return;
        setUndoToast(std::nullopt);
        m_undoToastTask.reset();
    });
}

void ZavikStore::invalidateRedoHistory()
{
    verifyStoreThread("invalidateRedoHistory");
    // Looked at before it is touched: walking the list for writing would copy the whole history on every
    // background batch, also when nothing in it can be redone.
    if (std::ranges::any_of(std::as_const(m_logs), &OperationLog::canRedo)) {
        QList<OperationLog> logs = m_logs;
        for (OperationLog &log : logs)
            log.canRedo = false;
        setLogs(std::move(logs));
        m_historicalMetricsCache.reset();
    }
    // The next launch must not bring the redo back from the saved overrides either.
    cutRedoInLogStateOverrides();
}

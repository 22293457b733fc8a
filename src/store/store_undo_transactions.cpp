/*
 * Picks the logged operations that one undo or redo acts on. An anchor log is found first, then
 * the logs that share its batch or snapshot are gathered in list order. Undo takes its anchor by
 * position in the list, redo by the undo times kept in m_logStateOverrides. An empty result means
 * there is nothing to act on.
 */
#include "store/zavik_store.h"

#include <algorithm>
#include <iterator>

namespace {

template <typename Keep> QList<OperationLog> logsWhere(const QList<OperationLog> &logs, Keep keep)
{
    // Counted first: a transaction of thousands grown step by step reallocates over and over.
    QList<OperationLog> kept;
    // The predicate runs twice over the list, so it must give the same answer both times.
    kept.reserve(std::ranges::count_if(logs, keep));
    std::ranges::copy_if(logs, std::back_inserter(kept), keep);
    return kept;
}

auto undoableUnder(const QUuid &snapshotID)
{
    return [snapshotID](const OperationLog &log) { return log.canUndo && log.snapshotID == snapshotID; };
}

} // namespace

QList<OperationLog> ZavikStore::latestUndoTransaction(const QList<OperationLog> &logs)
{
    // No times are compared: the first undoable log wins, so the list has to run newest first for
    // this to be the latest transaction.
    const auto anchor = std::ranges::find_if(logs, &OperationLog::canUndo);
    if (anchor == logs.cend()) return {};
    // The batch outranks the snapshot: if undoable logs A (batch 1) and B (batch 2) share a
    // snapshot and A comes first, only A is returned.
    if (const std::optional<QUuid> batch = anchor->executionBatchID) {
        return logsWhere(logs, [&](const OperationLog &log) { return log.canUndo && log.executionBatchID == batch; });
    }
    if (anchor->snapshotID) return latestUndoTransaction(logs, *anchor->snapshotID);
    // With neither id the log stands alone; matching on absent ids would lump unrelated logs
    // together.
    return {*anchor};
}

QList<OperationLog> ZavikStore::latestUndoTransaction(const QList<OperationLog> &logs, const QUuid &snapshotID)
{
    return logsWhere(logs, undoableUnder(snapshotID));
}

bool ZavikStore::canUndoSnapshot(const QUuid &snapshotID) const
{
    verifyStoreThread("canUndoSnapshot");
    return std::ranges::any_of(m_logs, undoableUnder(snapshotID));
}

QList<OperationLog> ZavikStore::latestRedoTransaction() const
{
    verifyStoreThread("latestRedoTransaction");
    // The transaction undone last, not the newest one: redoing an older execution first would find its
    // files where a later one, still undone, has yet to put them back.
    const OperationLog *anchor = nullptr;
    std::optional<QDateTime> anchorUndoneAt;
    for (const OperationLog &log : m_logs) {
        if (!log.canRedo) continue;
        const auto found = m_logStateOverrides.constFind(log.id);
        const std::optional<QDateTime> undoneAt = found == m_logStateOverrides.cend() ? std::nullopt : found->undoneAt;
        // A timed log displaces an untimed anchor, and a tie keeps the earlier entry. For undo
        // times none, 10:00, 10:05, 10:05 the third log becomes the anchor.
        const bool later = undoneAt && (!anchorUndoneAt || *undoneAt > *anchorUndoneAt);
        if (anchor && !later) continue;
        anchor = &log;
        anchorUndoneAt = undoneAt;
    }
    if (!anchor) return {};
    // Unlike undo, redo groups by snapshot and does not look at the batch.
    if (const std::optional<QUuid> snapshot = anchor->snapshotID)
        return logsWhere(m_logs, [&](const OperationLog &log) { return log.canRedo && log.snapshotID == snapshot; });
    return {*anchor};
}

/*
 * Completes a selection of logs with those the ledger holds for the same batch or snapshot,
 * keeping only logs that can still be undone, or redone for a redo. Logs it cannot supply are
 * counted as unreachable rather than dropped silently. When the ledger is unavailable or adds
 * nothing, the selection is returned as it came.
 */
#include "store/ledger_transaction.h"

#include <QSet>

#include <algorithm>
#include <iterator>

LedgerTransaction transactionFromLedger(QList<OperationLog> selected, bool isRedo, bool isBatch, const QUuid &id,
                                        OperationLedgerStore &ledger, const QList<OperationLog> &history,
                                        const QMap<QUuid, OperationLogStateOverride> &overrides,
                                        std::optional<qint64> recordedCompleted)
{
    LedgerTransaction transaction;
    if (!ledger.isAvailable()) {
        if (isBatch && recordedCompleted && !isRedo) {
            const qint64 held = std::ranges::count_if(history, [&](const OperationLog &log) {
                return log.executionBatchID == id && log.outcome == OperationLogOutcome::completed;
            });
            // With 10 recorded as completed and 7 held in the history, 3 are unreachable; a
            // history holding more than was recorded gives 0.
            transaction.unreachable = std::max<qint64>(0, *recordedCompleted - held);
        }
        transaction.logs = std::move(selected);
        return transaction;
    }
    // Built from the whole history, not just the selection, so a log the history holds but the
    // caller left out is not brought back from the ledger.
    QSet<QUuid> held;
    held.reserve(history.size());
    for (const OperationLog &log : history)
        held.insert(log.id);
    ledger.waitForPendingAppends();
    OperationLedgerStore::ExecutionLogs found =
        isBatch ? ledger.logsOfBatch(id, held) : ledger.logsOfSnapshot(id, held);
    const auto wanted = [isRedo](bool canUndo, bool canRedo) { return isRedo ? canRedo : canUndo; };
    QList<OperationLog> added;
    for (OperationLog &log : found.logs) {
        // Applied before the filter, which reads the flags this may change.
        if (const auto state = overrides.constFind(log.id); state != overrides.cend()) state->applyTo(log);
        if (wanted(log.canUndo, log.canRedo)) added.append(std::move(log));
    }
    // A record that does not open was still undoable unless its saved state says otherwise.
    for (const QUuid &unreadable : std::as_const(found.unreadableCompleted)) {
        const auto state = overrides.constFind(unreadable);
        if (state == overrides.cend() ? !isRedo : wanted(state->canUndo, state->canRedo)) ++transaction.unreachable;
    }
    if (added.isEmpty()) {
        transaction.logs = std::move(selected);
        return transaction;
    }
    // The history's order kept; the ledger's logs, mostly older, placed by time among them.
    transaction.logs.reserve(selected.size() + added.size());
    // Merging needs both lists newest first already; at equal times the selected log comes before
    // the ledger's.
    std::ranges::merge(selected, added, std::back_inserter(transaction.logs),
                       [](const OperationLog &a, const OperationLog &b) { return a.createdAt > b.createdAt; });
    return transaction;
}

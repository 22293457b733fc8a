#pragma once

#include "persistence/operation_ledger_store.h"
#include "persistence/persisted_app_state.h"

// An undo or redo transaction as the whole of its execution: the history in memory holds only the newest
// logs, the ledger every one.
struct LedgerTransaction {
    QList<OperationLog> logs;  // newest first
    qsizetype unreachable = 0; // completed logs of the execution whose records do not open
};

// The selected logs with the rest of their execution (its batch, else its snapshot) from the ledger, in the
// state `overrides` gives them, each still undoable (or redoable); a log the history holds is taken as the
// history has it. Without the ledger, what the batch's record counts beyond the history is unreachable.
LedgerTransaction transactionFromLedger(QList<OperationLog> selected, bool isRedo, bool isBatch, const QUuid &id,
                                        OperationLedgerStore &ledger, const QList<OperationLog> &history,
                                        const QMap<QUuid, OperationLogStateOverride> &overrides,
                                        std::optional<qint64> recordedCompleted);

#pragma once

#include "persistence/operation_ledger_store.h"

#include <QSet>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Hands logs to the ledger as their operations complete, from any thread: what arrives while one append
// is under way goes with the next, so a long batch is written in a few transactions and a killed process
// loses at most the logs of the last one. Must outlive its appends: `finish` waits for them.
class OperationLedgerFeed {
public:
    explicit OperationLedgerFeed(OperationLedgerStore &ledger) : m_ledger(ledger) {}

    void add(const OperationLog &log);
    // Waits until every log added has been written or refused; the identifiers of those written.
    QSet<QUuid> finish();
    // Whether the ledger has refused a log so far; appends still under way are not waited for.
    bool hasRefused() const { return m_refused.load(); }

private:
    // Takes what is waiting and appends it; called with `m_lock` held, which it releases meanwhile.
    void appendWaiting(std::unique_lock<std::mutex> &held);

    OperationLedgerStore &m_ledger;
    std::mutex m_lock;
    std::condition_variable m_settled;
    QList<OperationLog> m_waiting;
    bool m_appending = false;
    QSet<QUuid> m_written;
    std::atomic<bool> m_refused = false;
};

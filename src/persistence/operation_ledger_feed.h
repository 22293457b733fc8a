#pragma once

#include "persistence/operation_ledger_store.h"

#include <QSet>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Hands logs to the ledger as their operations complete, from any thread: what arrives while one hand-over
// is under way goes with the next, so a long batch is written in a few transactions and a killed process
// loses at most the logs of the last ones. Only the first log is sealed on the caller's thread; later
// hand-overs are sealed on a thread of their own (sealing costs tens of microseconds a log), the next one
// while the ledger writes the one before, so the ledger keeps pace with a fast run. Must outlive its
// appends: `finish` waits for them.
class OperationLedgerFeed {
public:
    explicit OperationLedgerFeed(OperationLedgerStore &ledger) : m_ledger(ledger) {}

    void add(OperationLog log);
    // Waits until every log added has been written or refused; the identifiers of those written.
    QSet<QUuid> finish();
    // Whether the ledger has refused a log so far; appends still under way are not waited for.
    bool hasRefused() const { return m_refused.load(); }

private:
    // Seals what is waiting and hands it to the ledger; `held` locks `m_lock` and is released meanwhile.
    void handOver(std::unique_lock<std::mutex> &held);
    // Hands over what is waiting until nothing is left; runs off the caller's thread.
    void handOverWaiting();

    OperationLedgerStore &m_ledger;
    std::mutex m_lock;
    std::condition_variable m_settled;
    QList<OperationLog> m_waiting;
    bool m_handingOver = false;    // a hand-over is being sealed
    bool m_firstHandedOver = false;
    qsizetype m_appendsUnderWay = 0; // sealed, not yet written or refused
    QSet<QUuid> m_written;
    std::atomic<bool> m_refused = false;
};

#include "persistence/operation_ledger_feed.h"

void OperationLedgerFeed::add(const OperationLog &log)
{
    std::unique_lock held(m_lock);
    m_waiting.append(log);
    if (!m_appending) appendWaiting(held);
}

void OperationLedgerFeed::appendWaiting(std::unique_lock<std::mutex> &held)
{
    m_appending = true;
    const QList<OperationLog> logs = std::exchange(m_waiting, {});
    held.unlock();
    // A refusal is left to the caller's own recording of the same logs, which reports it and keeps them.
    m_ledger.appendAsynchronously(logs, {}, [this, count = logs.size()](const QList<QUuid> &written) {
        if (written.size() < count) m_refused = true;
        std::unique_lock again(m_lock);
        for (const QUuid &id : written)
            m_written.insert(id);
        if (!m_waiting.isEmpty()) return appendWaiting(again);
        m_appending = false;
        m_settled.notify_all();
    });
    held.lock();
}

QSet<QUuid> OperationLedgerFeed::finish()
{
    std::unique_lock held(m_lock);
    m_settled.wait(held, [this] { return !m_appending && m_waiting.isEmpty(); });
    return m_written;
}

#include "persistence/operation_ledger_feed.h"

#include <QThreadPool>

namespace {

// One thread per feed at work; a feed's hand-overs follow one another on its thread.
class FeedPool : public QThreadPool {
public:
    FeedPool() { setMaxThreadCount(4); }
};
Q_GLOBAL_STATIC(FeedPool, feedPool)

} // namespace

void OperationLedgerFeed::add(OperationLog log)
{
    std::unique_lock held(m_lock);
    m_waiting.append(std::move(log));
    if (std::exchange(m_handingOver, true)) return;
    if (!std::exchange(m_firstHandedOver, true)) {
        // The first log is sealed here: a key that cannot be had refuses it before the caller goes on.
        handOver(held);
        if (m_waiting.isEmpty()) {
            m_handingOver = false;
            m_settled.notify_all();
            return;
        }
    }
    feedPool()->start([this] { handOverWaiting(); });
}

void OperationLedgerFeed::handOver(std::unique_lock<std::mutex> &held)
{
    // Each hand-over is a transaction of its own: the next is sealed while the ledger writes one, and waits
    // for that one before it goes, so the logs arriving meanwhile go with it.
    m_settled.wait(held, [this] { return m_appendsUnderWay < 2; });
    const QList<OperationLog> logs = std::exchange(m_waiting, {});
    ++m_appendsUnderWay;
    held.unlock();
    // The ledger writes its hand-overs in order on its own thread; this returns once they are sealed. A
    // refusal is left to the caller's own recording of the same logs, which reports it and keeps them.
    m_ledger.appendAsynchronously(logs, {}, [this, count = logs.size()](const QList<QUuid> &written) {
        if (written.size() < count) m_refused = true;
        const std::lock_guard again(m_lock);
        for (const QUuid &id : written)
            m_written.insert(id);
        --m_appendsUnderWay;
        m_settled.notify_all();
    });
    held.lock();
}

void OperationLedgerFeed::handOverWaiting()
{
    std::unique_lock held(m_lock);
    while (!m_waiting.isEmpty())
        handOver(held);
    m_handingOver = false;
    m_settled.notify_all();
}

QSet<QUuid> OperationLedgerFeed::finish()
{
    std::unique_lock held(m_lock);
    m_settled.wait(held, [this] { return !m_handingOver && m_waiting.isEmpty() && m_appendsUnderWay == 0; });
    return m_written;
}

/*
 * Collects lookups into a batch, runs each batch as one pool task, and lets the task write
 * straight into the answer slots. Tasks hold pointers to those slots and to the lookup function,
 * so this object must outlive them. The batch itself is touched only by the calling thread and
 * takes no lock.
 */
#include "scanning/creator_lookups.h"

#include <algorithm>

CreatorLookups::CreatorLookups(Lookup lookup, zavik::CancellationToken cancel, int workers)
    : m_lookup(std::move(lookup)), m_cancel(std::move(cancel))
{
    m_pool.setMaxThreadCount(std::max(1, workers));
}

CreatorLookups::~CreatorLookups()
{
    // Drops batches not yet started, then waits for running ones, which still write into
    // `m_answers`.
    m_pool.clear();
    m_pool.waitForDone();
}

qsizetype CreatorLookups::add(const QString &path, const QDateTime &modifiedAt, qint64 byteSize)
{
    std::optional<QString> &answer = m_answers.emplace_back();
    m_batch.push_back({path, modifiedAt, byteSize, &answer});
    if (qsizetype(m_batch.size()) >= batchSize) submit();
    return qsizetype(m_answers.size()) - 1;
}

void CreatorLookups::submit()
{
    if (m_batch.empty()) return;
    // A task writes only its own answers, which no one reads before `finish` has waited for it.
    m_pool.start([batch = std::move(m_batch), lookup = &m_lookup, cancel = m_cancel] {
        for (const Pending &pending : batch) {
            if (cancel.isCancelled()) return;
            *pending.answer = (*lookup)(pending.path, pending.modifiedAt, pending.byteSize);
        }
    });
    m_batch = {};
    m_batch.reserve(std::size_t(batchSize));
}

bool CreatorLookups::finish()
{
    if (!m_cancel.isCancelled()) submit();
    if (m_cancel.isCancelled()) m_pool.clear();
    m_pool.waitForDone();
    return !m_cancel.isCancelled();
}

#include "scanning/creator_lookups.h"

#include <algorithm>

CreatorLookups::CreatorLookups(Lookup lookup, zavik::CancellationToken cancel, int workers)
    : m_lookup(std::move(lookup)), m_cancel(std::move(cancel))
{
    m_pool.setMaxThreadCount(std::max(1, workers));
}

CreatorLookups::~CreatorLookups()
{
    m_pool.clear();
    m_pool.waitForDone();
}

qsizetype CreatorLookups::add(const QString &path, const QDateTime &modifiedAt, qint64 byteSize)
{
    std::optional<QString> &answer = m_answers.emplace_back();
    // The task writes only its own answer, which no one reads before `finish` has waited for it.
    m_pool.start([&answer, lookup = &m_lookup, cancel = m_cancel, path, modifiedAt, byteSize] {
        if (!cancel.isCancelled()) answer = (*lookup)(path, modifiedAt, byteSize);
    });
    return qsizetype(m_answers.size()) - 1;
}

bool CreatorLookups::finish()
{
    if (m_cancel.isCancelled()) m_pool.clear();
    m_pool.waitForDone();
    return !m_cancel.isCancelled();
}

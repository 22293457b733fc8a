/*
 * Remembers when paths were handed on and answers whether that was within the look-back window;
 * recording also prunes, first by age and then, if too many are left, by dropping the oldest.
 */
#include "store/recent_evaluation_cache.h"

#include <algorithm>

namespace {

std::chrono::milliseconds age(const QDateTime &date, const QDateTime &now)
{
    return std::chrono::milliseconds(date.msecsTo(now));
}

} // namespace

bool RecentEvaluationCache::wasRecentlyEvaluated(const QString &path, const QDateTime &now)
{
    const auto entry = datesByPath.constFind(path);
    if (entry == datesByPath.cend()) return false;
    if (age(*entry, now) < lookbackWindow) return true;
    datesByPath.erase(entry);
    return false;
}

void RecentEvaluationCache::record(const QStringList &paths, const QDateTime &now)
{
    for (const QString &path : paths)
        datesByPath.insert(path, now);
    const bool pruneIsDue = !lastPrunedAt || age(*lastPrunedAt, now) >= pruneInterval;
    if (!pruneIsDue && datesByPath.size() <= maximumCount) return;
    datesByPath.removeIf([&](const auto &entry) { return age(entry.value(), now) >= pruneRetentionWindow; });
    lastPrunedAt = now;
    if (datesByPath.size() <= maximumCount) return;
    // Only the oldest entries need finding, not a full order. With 10,050 entries left and a
    // maximum of 10,000 the excess is 50, and nth_element brings the 50 earliest dates to the
    // front, unsorted, for removal.
    QList<std::pair<QDateTime, QString>> byDate;
    byDate.reserve(datesByPath.size());
    for (auto it = datesByPath.cbegin(); it != datesByPath.cend(); ++it) byDate.append({it.value(), it.key()});
    const qsizetype excess = byDate.size() - maximumCount;
    std::ranges::nth_element(byDate, byDate.begin() + excess, {}, [](const auto &entry) { return entry.first; });
    for (qsizetype i = 0; i < excess; ++i) datesByPath.remove(byDate.at(i).second);
}

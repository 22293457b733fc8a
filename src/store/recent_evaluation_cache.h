#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// When recently handed-on paths were evaluated, so that a folder-change scan right after an event does
// not queue the same file again. Kept small: old entries are pruned now and then, and never more than
// `maximumCount` stay.
struct RecentEvaluationCache {
    std::chrono::milliseconds lookbackWindow{8000};
    std::chrono::milliseconds pruneRetentionWindow{30000};
    std::chrono::milliseconds pruneInterval{10000};
    qsizetype maximumCount = 10000;
    QHash<QString, QDateTime> datesByPath;
    std::optional<QDateTime> lastPrunedAt; // none: never pruned

    // All at once, as a run hands on thousands of files: the cache is pruned once for all of them, not
    // once for each beyond the maximum.
    void record(const QStringList &paths, const QDateTime &now);
    // An entry older than the look-back leaves the cache when asked about.
    bool wasRecentlyEvaluated(const QString &path, const QDateTime &now);
};

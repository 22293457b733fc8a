#pragma once

#include "model/operation_log.h"

#include <functional>

// One file-type group of the history breakdown; `title` identifies it.
struct HistoricalFileTypeStat {
    QString title;
    qint64 fileCount = 0;
    qint64 byteCount = 0;
    QString systemImage;

    auto fields() const { return std::tie(title, fileCount, byteCount, systemImage); }
};

// One action kind of the history breakdown.
struct HistoricalActionStat {
    RuleActionKind actionKind = RuleActionKind::moveToFolder;
    qint64 count = 0;
    qint64 byteCount = 0;

    auto fields() const { return std::tie(actionKind, count, byteCount); }
};

// One local calendar day; `date` is its start.
struct HistoricalDailyStat {
    QDateTime date;
    qint64 itemCount = 0;
    qint64 byteCount = 0;

    auto fields() const { return std::tie(date, itemCount, byteCount); }
};

// The history summarised for the dashboards. Only completed logs that were not undone count.
struct HistoricalOrganizationMetrics {
    qint64 totalItems = 0;
    qint64 totalBytes = 0;
    qint64 todayItems = 0;
    qint64 last30DaysItems = 0;
    qint64 last30DaysBytes = 0;
    qint64 folderItems = 0;
    QList<HistoricalFileTypeStat> fileTypeStats;
    QList<HistoricalActionStat> actionStats;
    QList<HistoricalDailyStat> recentDailyStats; // seven days, the reference day last

    auto fields() const
    {
        return std::tie(totalItems, totalBytes, todayItems, last30DaysItems, last30DaysBytes, folderItems,
                        fileTypeStats, actionStats, recentDailyStats);
    }

    // Day boundaries follow the local time zone. `byteCount` is asked once per counted log.
    static HistoricalOrganizationMetrics build(const QList<OperationLog> &logs, ZavikLanguage language,
                                               const QDateTime &referenceDate,
                                               const std::function<qint64(const OperationLog &)> &byteCount);
};

#pragma once

#include "model/record_coding.h"

// One build or dependency cache folder inside a software project of a watched folder, with what it holds.
struct ProjectCacheRecord {
    QUrl projectRootURL; // standardized
    QUrl cacheURL;       // standardized
    QString cacheName;   // the folder's name with its case on disk
    qint64 fileCount = 0;
    qint64 totalBytes = 0;
    std::optional<QDateTime> modifiedAt; // the cache folder's own date; none when unreadable

    auto fields() const { return std::tie(projectRootURL, cacheURL, cacheName, fileCount, totalBytes, modifiedAt); }

    // The cache folder's standardized path: two records of one folder share it.
    QString id() const;

    QJsonObject toJson() const;
    static zavik::Decoded<ProjectCacheRecord> fromJson(const QJsonObject &object);
};

#pragma once

#include "model/record_coding.h"

// One watched folder with the counts of its latest scan.
struct MonitoredFolder {
    QUuid id = QUuid::createUuid();
    QUrl url;
    bool isEnabled = true;
    qint64 fileCount = 0;
    qint64 totalBytes = 0;
    std::optional<QDateTime> lastScannedAt; // none until the first scan

    auto fields() const { return std::tie(id, url, isEnabled, fileCount, totalBytes, lastScannedAt); }

    // A folder named in a one-off request: new id, enabled, nothing counted yet.
    static MonitoredFolder transient(const QUrl &url);

    QJsonObject toJson() const;
    static zavik::Decoded<MonitoredFolder> fromJson(const QJsonObject &object);
};

#include "model/monitored_folder.h"

using namespace zavik;

MonitoredFolder MonitoredFolder::transient(const QUrl &url)
{
    MonitoredFolder folder;
    folder.url = url;
    return folder;
}

QJsonObject MonitoredFolder::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("url"), url)
        .set(QStringLiteral("isEnabled"), isEnabled)
        .set(QStringLiteral("fileCount"), fileCount)
        .set(QStringLiteral("totalBytes"), totalBytes)
        .set(QStringLiteral("lastScannedAt"), lastScannedAt)
        .object();
}

Decoded<MonitoredFolder> MonitoredFolder::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("MonitoredFolder"));
    MonitoredFolder folder;
    reader.required(QStringLiteral("id"), folder.id);
    reader.required(QStringLiteral("url"), folder.url);
    reader.required(QStringLiteral("isEnabled"), folder.isEnabled);
    reader.required(QStringLiteral("fileCount"), folder.fileCount);
    reader.required(QStringLiteral("totalBytes"), folder.totalBytes);
    reader.optional(QStringLiteral("lastScannedAt"), folder.lastScannedAt);
    return reader.finish(std::move(folder));
}

#include "model/project_cache_record.h"

#include "model/standardized_path.h"

using namespace zavik;

QString ProjectCacheRecord::id() const
{
    return standardizedPath(cacheURL);
}

QJsonObject ProjectCacheRecord::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("projectRootURL"), projectRootURL)
        .set(QStringLiteral("cacheURL"), cacheURL)
        .set(QStringLiteral("cacheName"), cacheName)
        .set(QStringLiteral("fileCount"), fileCount)
        .set(QStringLiteral("totalBytes"), totalBytes)
        .set(QStringLiteral("modifiedAt"), modifiedAt)
        .object();
}

Decoded<ProjectCacheRecord> ProjectCacheRecord::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("ProjectCacheRecord"));
    ProjectCacheRecord record;
    reader.required(QStringLiteral("projectRootURL"), record.projectRootURL);
    reader.required(QStringLiteral("cacheURL"), record.cacheURL);
    reader.required(QStringLiteral("cacheName"), record.cacheName);
    reader.required(QStringLiteral("fileCount"), record.fileCount);
    reader.required(QStringLiteral("totalBytes"), record.totalBytes);
    reader.optional(QStringLiteral("modifiedAt"), record.modifiedAt);
    return reader.finish(std::move(record));
}

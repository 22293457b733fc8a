#include "model/file_record.h"

#include <QTimeZone>

using namespace zavik;

QJsonObject ProjectContext::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("isInProject"), isInProject)
        .set(QStringLiteral("projectRootPath"), projectRootPath)
        .set(QStringLiteral("isBuildArtifact"), isBuildArtifact)
        .set(QStringLiteral("isGitTracked"), isGitTracked)
        .object();
}

Decoded<ProjectContext> ProjectContext::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("ProjectContext"));
    ProjectContext context;
    reader.required(QStringLiteral("isInProject"), context.isInProject);
    reader.optional(QStringLiteral("projectRootPath"), context.projectRootPath);
    reader.required(QStringLiteral("isBuildArtifact"), context.isBuildArtifact);
    reader.optional(QStringLiteral("isGitTracked"), context.isGitTracked);
    return reader.finish(std::move(context));
}

FileRecord FileRecord::foundUnder(const QUrl &folder) const
{
    // A field added to the record must be added here too.
    static_assert(std::tuple_size_v<decltype(std::declval<FileRecord>().fields())> == 12);
    return {.id = id,
            .url = url,
            .name = name,
            .fileExtension = fileExtension,
            .category = category,
            .byteSize = byteSize,
            .modifiedAt = modifiedAt,
            .createdAt = createdAt,
            .folderURL = folder,
            .sourceApplication = sourceApplication,
            .finderTags = finderTags,
            .projectContext = projectContext};
}

QDateTime FileRecord::distantPast()
{
    // 63,114,076,800 seconds before 2001-01-01 00:00 UTC.
    static const QDateTime date = QDateTime::fromSecsSinceEpoch(978307200LL - 63114076800LL, Qt::UTC);
    return date;
}

QJsonObject FileRecord::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("url"), url)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("fileExtension"), fileExtension)
        .set(QStringLiteral("category"), category)
        .set(QStringLiteral("byteSize"), byteSize)
        .set(QStringLiteral("modifiedAt"), modifiedAt)
        .set(QStringLiteral("createdAt"), createdAt)
        .set(QStringLiteral("folderURL"), folderURL)
        .set(QStringLiteral("sourceApplication"), sourceApplication)
        .set(QStringLiteral("finderTags"), finderTags)
        .set(QStringLiteral("projectContext"), projectContext)
        .object();
}

Decoded<FileRecord> FileRecord::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("FileRecord"));
    FileRecord record; // a missing id keeps the fresh one made here
    reader.optional(QStringLiteral("id"), record.id);
    reader.required(QStringLiteral("url"), record.url);
    reader.required(QStringLiteral("name"), record.name);
    reader.required(QStringLiteral("fileExtension"), record.fileExtension);
    reader.required(QStringLiteral("category"), record.category);
    reader.required(QStringLiteral("byteSize"), record.byteSize);
    reader.required(QStringLiteral("modifiedAt"), record.modifiedAt);
    reader.optional(QStringLiteral("createdAt"), record.createdAt);
    reader.required(QStringLiteral("folderURL"), record.folderURL);
    reader.optional(QStringLiteral("sourceApplication"), record.sourceApplication);
    reader.optional(QStringLiteral("finderTags"), record.finderTags);
    reader.optional(QStringLiteral("projectContext"), record.projectContext);
    return reader.finish(std::move(record));
}

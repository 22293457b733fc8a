#pragma once

#include "model/record_coding.h"

// The kind of a file as the scanner derives it from the extension; the raw values double as folder names.
enum class FileCategory { documents, images, videos, audio, archives, code, other };

template <> struct zavik::CaseTable<FileCategory> {
    static constexpr const char *typeName = "FileCategory";
    static constexpr std::array rawValues{"文档", "图片", "视频", "音频", "压缩包", "代码", "其他"};
};

// Where a file stands in a software project.
struct ProjectContext {
    bool isInProject = false;
    std::optional<QString> projectRootPath;
    bool isBuildArtifact = false;
    std::optional<bool> isGitTracked; // none: not determined

    auto fields() const { return std::tie(isInProject, projectRootPath, isBuildArtifact, isGitTracked); }
    QJsonObject toJson() const;
    static zavik::Decoded<ProjectContext> fromJson(const QJsonObject &object);
};

// One file found under a scanned folder. The file is identified by `url`; `id` only names this value,
// so two records built for the same file at different times are unequal.
struct FileRecord {
    QUuid id = QUuid::createUuid();
    QUrl url;
    QString name;
    QString fileExtension; // lower-case, without the dot
    FileCategory category = FileCategory::other;
    qint64 byteSize = 0;
    QDateTime modifiedAt = distantPast();
    std::optional<QDateTime> createdAt;
    QUrl folderURL; // the root of the scan that found the file
    std::optional<QString> sourceApplication;
    QStringList finderTags;
    ProjectContext projectContext;

    auto fields() const
    {
        return std::tie(id, url, name, fileExtension, category, byteSize, modifiedAt, createdAt, folderURL,
                        sourceApplication, finderTags, projectContext);
    }

    // The modification date given to a file whose file system reports none: 0000-12-30 00:00 UTC
    // (proleptic Gregorian), the platform's traditional "distant past".
    static QDateTime distantPast();

    // The same file as found from `folder`: every field copied but the scan root, which is not touched
    // at all. Threads copying many records at once would otherwise all count references to the one root
    // they share.
    FileRecord foundUnder(const QUrl &folder) const;

    QJsonObject toJson() const;
    // Tolerant: a missing id gets a fresh one, missing tags and context are filled with empty values.
    static zavik::Decoded<FileRecord> fromJson(const QJsonObject &object);
};

// Every member is a Qt value or an optional of one, which move in memory as plain bytes: lists of
// records grow by reallocation instead of by copying each record.
Q_DECLARE_TYPEINFO(ProjectContext, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(FileRecord, Q_RELOCATABLE_TYPE);

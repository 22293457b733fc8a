#pragma once

#include "model/file_record.h"

// One item of a cached directory listing: either a kept file with its complete record, or a
// subdirectory the scanner descends into, named by its standardized path (the key of its own snapshot).
struct DirectorySnapshotEntry {
    std::optional<FileRecord> file;
    QString subdirectory; // empty for a file entry

    auto fields() const { return std::tie(file, subdirectory); }

    static DirectorySnapshotEntry fileEntry(FileRecord record) { return {std::move(record), {}}; }
    static DirectorySnapshotEntry subdirectoryEntry(QString path) { return {std::nullopt, std::move(path)}; }
    bool isFile() const { return file.has_value(); }

    // {"file": {"_0": record}} or {"subdirectory": {"_0": path}}.
    QJsonObject toJson() const;
    static zavik::Decoded<DirectorySnapshotEntry> fromJson(const QJsonObject &object);
};
Q_DECLARE_TYPEINFO(DirectorySnapshotEntry, Q_RELOCATABLE_TYPE);

// The listing of one directory as the scanner last saw it, keyed elsewhere by the directory's path.
struct DirectorySnapshot {
    QDateTime mtime; // the directory's modification date when it was listed
    QList<DirectorySnapshotEntry> entries;
    bool hasProjectMarker = false;

    auto fields() const { return std::tie(mtime, entries, hasProjectMarker); }
};

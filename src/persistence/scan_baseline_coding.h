#pragma once

#include "model/directory_snapshot.h"
#include "model/remembered_creator.h"

// The JSON form sealed into each scan-baseline row. Unlike the state file, every date here is a JSON
// number: seconds since 1 January 2001 00:00:00 UTC. Keys are written sorted.
namespace zavik::ScanBaselineCoding {

// Exact for every millisecond-precision date: the double is the nearest to ms / 1000, and reading it
// back rounds to the nearest millisecond instead of truncating, so one ulp of error cannot lose one.
double referenceSeconds(const QDateTime &date);
std::optional<QDateTime> dateFromReferenceSeconds(double seconds);

// {"file": {"_0": record}} or {"subdirectory": {"_0": path}}.
QJsonObject encodeEntry(const DirectorySnapshotEntry &entry);
Decoded<DirectorySnapshotEntry> decodeEntry(const QJsonValue &json);

} // namespace zavik::ScanBaselineCoding

// The payload of one row: the directory's path exactly as the cache gave it, and its listing without the
// modification date (which has a column of its own).
struct SnapshotPayload {
    QString path;
    QList<DirectorySnapshotEntry> entries;
    bool hasProjectMarker = false;

    auto fields() const { return std::tie(path, entries, hasProjectMarker); }

    QByteArray encoded() const;
    // `path` and `entries` are required; a missing `hasProjectMarker` reads as false.
    static zavik::Decoded<SnapshotPayload> decode(const QByteArray &bytes);
};

// The payload of one row of remembered creator lookups: the directory's path and what its files answered.
struct CreatorPayload {
    QString path;
    QList<RememberedCreator> creators;

    auto fields() const { return std::tie(path, creators); }

    QByteArray encoded() const;
    static zavik::Decoded<CreatorPayload> decode(const QByteArray &bytes);
};

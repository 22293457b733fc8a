#pragma once

#include "model/cancellation_token.h"
#include "model/file_record.h"
#include "model/monitored_folder.h"
#include "scanning/directory_snapshot_cache.h"
#include "scanning/file_scanner.h"

#include <QHash>
#include <QList>

#include <optional>

class FileScanner;

// What a scan of the watched folders yields.
struct ScanResult {
    QList<MonitoredFolder> folders;                            // every folder handed in, in order
    QList<FileRecord> files;                                   // one record per standardized path
    std::optional<QList<FileRecord>> contentIndexUpdatedFiles; // left absent by the scan
    QList<QUrl> contentIndexRemovedURLs;                       // left empty by the scan
    QList<UndecodableNames> undecodableNames;                  // entries left out for their names, by folder
    bool isCutShort = false; // the walk was cancelled before its end: the lists hold only part of the folders

    auto fields() const
    {
        return std::tie(folders, files, contentIndexUpdatedFiles, contentIndexRemovedURLs, undecodableNames,
                        isCutShort);
    }
};

// Changes to add to a watched folder's summary.
struct FolderSummaryDelta {
    qint64 fileCount = 0;
    qint64 totalBytes = 0;

    auto fields() const { return std::tie(fileCount, totalBytes); }
};

// Walks the watched folders into one result and compares file lists. Plain functions, no state.
namespace ScanReconciler {

using Clock = std::function<QDateTime()>;

// `scanner` defaults to one with the process's git runner and source-application cache.
ScanResult scanFolders(const QList<MonitoredFolder> &folders, DirectorySnapshotCache *cache, bool prune,
                       const zavik::CancellationToken &cancel = {}, const Clock &now = {},
                       const FileScanner *scanner = nullptr);
// One record per standardized path; the innermost watched folder's record wins.
QList<FileRecord> uniqueFileRecords(const QList<FileRecord> &records);
QHash<QString, FileRecord> fileRecordsByNormalizedPath(const QList<FileRecord> &records);
// New records, and records whose size or modification date moved.
QList<FileRecord> changedFiles(const QList<FileRecord> &current, const QList<FileRecord> &previous);
// Each vanished file once, in the previous list's order.
QList<QUrl> removedFileURLs(const QList<FileRecord> &current, const QList<FileRecord> &previous);
std::optional<QString> monitoredFolderPath(const QString &path, const QStringList &folderPaths);
QList<MonitoredFolder> applyingFolderSummaryDeltas(const QHash<QString, FolderSummaryDelta> &deltas,
                                                   const QList<MonitoredFolder> &folders, const QDateTime &date);

} // namespace ScanReconciler

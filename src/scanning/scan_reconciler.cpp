#include "scanning/scan_reconciler.h"

#include "model/standardized_path.h"
#include "scanning/file_scanner.h"

#include <QSet>

using namespace zavik;

namespace ScanReconciler {

ScanResult scanFolders(const QList<MonitoredFolder> &folders, DirectorySnapshotCache *cache, bool prune,
                       const CancellationToken &cancel, const Clock &now, const FileScanner *scanner)
{
    const FileScanner standard;
    if (!scanner) scanner = &standard;
    ScanResult result;
    QList<FileRecord> records;
    QStringList walkedRoots;
    for (const MonitoredFolder &folder : folders) {
        if (cancel.isCancelled()) {
            result.files = std::move(records);
            result.isCutShort = true;
            return result;
        }
        if (!folder.isEnabled) {
            result.folders.append(folder);
            continue;
        }
        qint64 totalBytes = 0;
        QList<FileRecord> found =
            scanner->scan(folder, FileScanner::unlimited, cache, prune, cancel, &result.undecodableNames, &totalBytes);
        if (cancel.isCancelled()) {
            result.files = std::move(records);
            result.isCutShort = true;
            return result;
        }
        MonitoredFolder scanned = folder;
        scanned.fileCount = found.size();
        scanned.totalBytes = totalBytes;
        scanned.lastScannedAt = now ? now() : QDateTime::currentDateTimeUtc();
        result.folders.append(std::move(scanned));
        walkedRoots.append(standardizedPath(folder.url));
        if (records.isEmpty())
            records = std::move(found);
        else
            records.append(found);
    }
    // One walk never yields a path twice, so only watched folders that contain one another can.
    bool overlapping = false;
    for (qsizetype i = 0; i < walkedRoots.size() && !overlapping; ++i)
        for (qsizetype j = i + 1; j < walkedRoots.size() && !overlapping; ++j)
            overlapping =
                isPathUnder(walkedRoots.at(i), walkedRoots.at(j)) || isPathUnder(walkedRoots.at(j), walkedRoots.at(i));
    result.files = overlapping ? uniqueFileRecords(records) : std::move(records);
    if (overlapping) {
        // A folder walked from two watched folders is reported once.
        QSet<QString> seen;
        result.undecodableNames.removeIf([&](const UndecodableNames &names) {
            const bool repeated = seen.contains(names.folderPath);
            seen.insert(names.folderPath);
            return repeated;
        });
    }
    return result;
}

QList<FileRecord> uniqueFileRecords(const QList<FileRecord> &records)
{
    QHash<QString, qsizetype> positions; // standardized path → index into `kept`
    positions.reserve(records.size());
    QList<FileRecord> kept;
    kept.reserve(records.size());
    QList<qsizetype> folderLengths;
    folderLengths.reserve(records.size());
    QUrl lastFolder;
    qsizetype lastFolderLength = 0;
    for (const FileRecord &record : records) {
        const QString key = standardizedPath(record.url);
        if (record.folderURL != lastFolder || lastFolder.isEmpty()) { // records come in runs of one folder
            lastFolder = record.folderURL;
            lastFolderLength = standardizedPath(lastFolder).size();
        }
        const qsizetype folderLength = lastFolderLength;
        const auto it = positions.constFind(key);
        if (it == positions.constEnd()) {
            positions.insert(key, kept.size());
            kept.append(record);
            folderLengths.append(folderLength);
        } else if (folderLength > folderLengths.at(*it)) {
            kept[*it] = record;
            folderLengths[*it] = folderLength;
        }
    }
    return kept;
}

QHash<QString, FileRecord> fileRecordsByNormalizedPath(const QList<FileRecord> &records)
{
    QHash<QString, FileRecord> byPath;
    byPath.reserve(records.size());
    for (const FileRecord &record : records)
        byPath.insert(standardizedPath(record.url), record);
    return byPath;
}

QList<FileRecord> changedFiles(const QList<FileRecord> &current, const QList<FileRecord> &previous)
{
    const QHash<QString, FileRecord> before = fileRecordsByNormalizedPath(previous);
    QList<FileRecord> changed;
    for (const FileRecord &record : current) {
        const auto it = before.constFind(standardizedPath(record.url));
        if (it == before.constEnd() || it->byteSize != record.byteSize || it->modifiedAt != record.modifiedAt)
            changed.append(record);
    }
    return changed;
}

QList<QUrl> removedFileURLs(const QList<FileRecord> &current, const QList<FileRecord> &previous)
{
    QSet<QString> currentPaths;
    currentPaths.reserve(current.size());
    for (const FileRecord &record : current)
        currentPaths.insert(standardizedPath(record.url));
    QSet<QString> reported;
    QList<QUrl> removed;
    for (const FileRecord &record : previous) {
        const QUrl url = standardizedFileURL(record.url);
        const QString path = standardizedPath(urlPath(url));
        if (currentPaths.contains(path) || reported.contains(path)) continue;
        reported.insert(path);
        removed.append(url);
    }
    return removed;
}

std::optional<QString> monitoredFolderPath(const QString &path, const QStringList &folderPaths)
{
    std::optional<QString> best;
    for (const QString &folder : folderPaths)
        if (isPathUnder(path, folder) && (!best || folder.size() > best->size())) best = folder;
    return best;
}

QList<MonitoredFolder> applyingFolderSummaryDeltas(const QHash<QString, FolderSummaryDelta> &deltas,
                                                   const QList<MonitoredFolder> &folders, const QDateTime &date)
{
    if (deltas.isEmpty()) return folders;
    QList<MonitoredFolder> result;
    result.reserve(folders.size());
    for (MonitoredFolder folder : folders) {
        const auto it =
            folder.isEnabled
                ? deltas.constFind(urlPath(standardizedFileURL(folder.url).adjusted(QUrl::StripTrailingSlash)))
                : deltas.constEnd();
        if (it != deltas.constEnd()) {
            folder.fileCount = std::max<qint64>(0, folder.fileCount + it->fileCount);
            folder.totalBytes = std::max<qint64>(0, folder.totalBytes + it->totalBytes);
            folder.lastScannedAt = date;
        }
        result.append(std::move(folder));
    }
    return result;
}

} // namespace ScanReconciler

/*
 * Runs a scan job and compares its files with the listings an earlier scan stored, so that the
 * result names what changed and what is gone for the content index. The known records are loaded
 * first, the job then scans and stores its own listings, and the comparison comes last. Roots
 * without a stored listing take no part in finding changed files.
 */
#include "store/zavik_store.h"

#include "model/standardized_path.h"

using namespace zavik;

namespace {

// The records of `files` that lie in a watched root the baseline has indexed.
QList<FileRecord> inIndexedRoots(const QList<FileRecord> &files, const QStringList &activeRootPaths,
                                 const QSet<QString> &indexedRoots)
{
    QList<FileRecord> kept;
    for (const FileRecord &record : files) {
        // A record outside every active root has no root here and is dropped.
        const std::optional<QString> root = ScanReconciler::monitoredFolderPath(standardizedPath(record.url), activeRootPaths);
        if (root && indexedRoots.contains(*root)) kept.append(record);
    }
    return kept;
}

} // namespace

ScanResult ZavikStore::runScanJobAgainstBaseline(const QList<MonitoredFolder> &folders, DirectorySnapshotCache &cache,
                                                 ScanBaselineStore &baseline, const QStringList &activeRootPaths,
                                                 bool prune, const std::function<QDateTime()> &now,
                                                 const FileScanner *scanner, const CancellationToken &cancellation)
{
    // Read before the walk: the job stores its own listings over these.
    const QStringList missing = baseline.missingRoots(activeRootPaths);
    // With roots /A and /B and only /B missing from the baseline, this holds /A alone: files found
    // in /B are not reported as changed.
    QSet<QString> indexedRoots;
    for (const QString &root : activeRootPaths)
        if (!missing.contains(root)) indexedRoots.insert(root);
    QStringList everyRoot;
    for (const MonitoredFolder &folder : folders) everyRoot.append(standardizedPath(folder.url));
    QList<FileRecord> known;
    if (!indexedRoots.isEmpty()) {
        const QList<ScanBaselineStore::LoadedSnapshot> snapshots = baseline.loadSnapshots(everyRoot);
        for (const auto &[path, snapshot] : snapshots)
            for (const DirectorySnapshotEntry &entry : snapshot.entries)
                if (entry.file) known.append(*entry.file);
        known = inIndexedRoots(known, activeRootPaths, indexedRoots);
        // The same listings a later scan would replay; loading them once serves both.
        cache.hydrate(snapshots);
    }

    ScanResult result = runScanJob(folders, cache, baseline, activeRootPaths, prune, cancellation, now, scanner);
    // A scan cut short has not seen every file, so comparing it would pass unseen files off as
    // removed.
    if (result.isCutShort) return result;
    result.contentIndexUpdatedFiles =
        ScanReconciler::changedFiles(inIndexedRoots(result.files, activeRootPaths, indexedRoots), known);
    result.contentIndexRemovedURLs = ScanReconciler::removedFileURLs(result.files, known);
    return result;
}

/*
 * Finds build and dependency caches inside projects and measures them. One walk looks below a
 * monitored folder for project roots, and a second walk inside each root collects its cache
 * folders; the monitored folder itself is tested last. `walkFolders` drives both walks, while the
 * callbacks decide which folders are entered. The records are then merged by id, and the scan over
 * several folders sorts them by size.
 */
#include "cleanup/project_cache_scanner.h"

#include "cleanup/tree_size.h"
#include "model/localized_standard_compare.h"
#include "model/standardized_path.h"
#include "platform/directory_listing.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace zavik {

// Existence alone counts, so a ".git" file marks a project as well as a ".git" folder does.
const QStringList ProjectCacheScanner::projectMarkerNames{
    ".git", "package.json", "Cargo.toml", "Podfile", "Package.swift", "go.mod", "pyproject.toml"};

// Entries must be in lower case, because a folder's name is lowered before it is looked up here:
// "Build" is found as "build".
const QStringList ProjectCacheScanner::cacheDirectoryNames{
    "node_modules", ".build", "target", "dist", "build", ".next", ".turbo", "__pycache__", "venv", ".venv"};

namespace {

QUrl fileURL(const QByteArray &path)
{
    return standardizedFileURL(QUrl::fromLocalFile(QFile::decodeName(path)));
}

// The fixed names need one status call each; the folder is listed only when none of them exists,
// because Xcode's bundles carry a name of their own and can be told only by suffix. A folder that
// cannot be listed then counts as no project.
bool isProjectRoot(const QByteArray &folder)
{
    for (const QString &marker : ProjectCacheScanner::projectMarkerNames)
        if (itemStatus(folder + '/' + QFile::encodeName(marker))) return true;
    const auto entries = listDirectory(folder, false);
    if (!entries) return false;
    return std::any_of(entries->begin(), entries->end(), [](const DirectoryItem &entry) {
        return !entry.name.startsWith('.') && (entry.name.endsWith(".xcodeproj") || entry.name.endsWith(".xcworkspace"));
    });
}

ProjectCacheRecord cacheRecord(const QByteArray &project, const QByteArray &cache, const ItemStatus &status,
                               const CancellationToken &cancellation)
{
    // Hidden files and folders inside a cache are tool bookkeeping, not what the user would reclaim.
    const TreeSize size = measureTree(cache, false, cancellation);
    ProjectCacheRecord record;
    record.projectRootURL = fileURL(project);
    record.cacheURL = fileURL(cache);
    // For "/p/app/target" the last slash is at 6, so the name is "target".
    record.cacheName = QFile::decodeName(cache.mid(cache.lastIndexOf('/') + 1));
    record.fileCount = size.files;
    record.totalBytes = size.bytes;
    // The date is that of the cache folder itself, not of the newest file inside it.
    record.modifiedAt = QDateTime::fromMSecsSinceEpoch(status.modifiedNanoseconds / 1'000'000);
    return record;
}

// Walks every folder below `top` without following links, handing each one to `visit`, which says
// whether to enter it. Hidden entries are passed over unless `includeHidden`. False when cancelled.
bool walkFolders(const QByteArray &top, bool includeHidden, const CancellationToken &cancellation,
                 const std::function<bool(const QByteArray &, const ItemStatus &)> &visit)
{
    QList<QByteArray> pending{top};
    while (!pending.isEmpty()) {
        const QByteArray current = pending.takeFirst();
        // Only `top` may be a link.
        const auto entries = listDirectory(current, current == top, includeHidden);
        // An unreadable folder is skipped and the walk still counts as finished.
        if (!entries) continue;
        for (const DirectoryItem &entry : *entries) {
            // Checked per entry, so a cancellation that arrives after the last entry still ends in
            // true; callers that care must ask the token again.
            if (cancellation.isCancelled()) return false;
            if (!includeHidden && entry.name.startsWith('.')) continue;
            if (!entry.status || entry.status->type != ItemStatus::Type::directory) continue;
            const QByteArray path = current + '/' + entry.name;
            if (visit(path, *entry.status)) pending.append(path);
        }
    }
    return true;
}

// Hidden folders are walked here because several cache names, such as ".build" and ".venv", begin
// with a dot. Projects nested inside are entered too, and their caches are recorded under this
// outer project.
QList<ProjectCacheRecord> cacheRecords(const QByteArray &project, const CancellationToken &cancellation)
{
    QList<ProjectCacheRecord> records;
    const bool finished = walkFolders(project, true, cancellation, [&](const QByteArray &path, const ItemStatus &status) {
        const QString name = QFile::decodeName(path.mid(path.lastIndexOf('/') + 1)).toLower();
        if (!ProjectCacheScanner::cacheDirectoryNames.contains(name)) return true;
        records.append(cacheRecord(project, path, status, cancellation));
        return false; // a cache inside a cache is part of it
    });
    // A cancelled walk may have left a cache half measured, so its records are dropped.
    return finished ? records : QList<ProjectCacheRecord>();
}

} // namespace

QList<ProjectCacheRecord> ProjectCacheScanner::scan(const MonitoredFolder &folder,
                                                    const CancellationToken &cancellation) const
{
    if (!folder.isEnabled) return {};
    const QByteArray top = QFile::encodeName(standardizedPath(folder.url));
    QList<ProjectCacheRecord> records;
    const bool finished = walkFolders(top, false, cancellation, [&](const QByteArray &path, const ItemStatus &) {
        if (!isProjectRoot(path)) return true;
        // Projects nested in this one are covered by its own walk.
        records.append(cacheRecords(path, cancellation));
        return false;
    });
    // The second test catches a cancellation that the walk itself did not notice.
    if (!finished || cancellation.isCancelled()) return {};
    // `walkFolders` never hands over `top`, so it needs this test of its own.
    if (isProjectRoot(top)) records.append(cacheRecords(top, cancellation));

    // A cache found through a project inside the folder keeps that project, even when the folder is one.
    QList<ProjectCacheRecord> merged;
    QSet<QString> seen;
    // The first record of a cache wins. With /w and /w/app both projects, /w/app/target comes
    // first under /w/app, and the later one from the walk of /w is dropped.
    for (const ProjectCacheRecord &record : records) {
        if (seen.contains(record.id())) continue;
        seen.insert(record.id());
        merged.append(record);
    }
    return merged;
}

QList<ProjectCacheRecord> ProjectCacheScanner::scan(const QList<MonitoredFolder> &folders,
                                                    const CancellationToken &cancellation) const
{
    QList<ProjectCacheRecord> records;
    for (const MonitoredFolder &folder : folders) {
        if (!folder.isEnabled) continue;
        if (cancellation.isCancelled()) return {};
        records.append(scan(folder, cancellation));
    }
    // Cancelling during the last folder would otherwise let an incomplete list through.
    if (cancellation.isCancelled()) return {};
    // Largest caches come first, with equal sizes ordered by path; records equal in both keep the
    // order of the given folders.
    std::stable_sort(records.begin(), records.end(), [](const ProjectCacheRecord &lhs, const ProjectCacheRecord &rhs) {
        if (lhs.totalBytes != rhs.totalBytes) return lhs.totalBytes > rhs.totalBytes;
        return localizedStandardCompare(standardizedPath(lhs.cacheURL), standardizedPath(rhs.cacheURL)) < 0;
    });
    return records;
}

} // namespace zavik

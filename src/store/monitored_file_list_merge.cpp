#include "store/monitored_file_list_merge.h"

#include "model/localized_standard_compare.h"
#include "model/standardized_path.h"

#include <algorithm>

using namespace zavik;

namespace {

QList<HashedPath> standardizedPaths(const QList<FileRecord> &files)
{
    QList<HashedPath> paths;
    paths.reserve(files.size());
    for (const FileRecord &record : files)
        paths.append(HashedPath(standardizedPath(record.url)));
    return paths;
}

} // namespace

bool MonitoredFileListCache::isFor(const QList<FileRecord> &currentFiles) const
{
    return files.isSharedWith(currentFiles) && paths.size() == currentFiles.size();
}

bool MonitoredFileListCache::isFor(const QList<FileRecord> &currentFiles, const ContentSearchIndex &currentIndex) const
{
    return isFor(currentFiles) && indexKeysByPath && index.isSharedWith(currentIndex);
}

namespace {

// Index entries whose file is still listed, without those of removed files. Known keys (every entry a
// distinct listed file) are dropped by path, in place; otherwise every key is looked at.
ContentSearchIndex keptIndexEntries(ContentSearchIndex index, std::optional<QHash<HashedPath, HashedURL>> cachedKeys,
                                    const QSet<HashedPath> &listedPaths, const QSet<HashedPath> &removedPaths,
                                    std::optional<QHash<HashedPath, HashedURL>> &keysByPath, bool &changed)
{
    if (cachedKeys) {
        keysByPath = std::move(cachedKeys);
        for (const HashedPath &path : removedPaths)
            if (const auto key = keysByPath->constFind(path); key != keysByPath->cend()) {
                changed = index.remove(*key) || changed;
                keysByPath->erase(key);
            }
        return index;
    }
    keysByPath.emplace();
    ContentSearchIndex kept;
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        const HashedPath path(standardizedPath(it.key()));
        if (!listedPaths.contains(path) || removedPaths.contains(path)) continue;
        kept.insert(it.key(), it.value());
        if (keysByPath && keysByPath->contains(path))
            keysByPath.reset(); // two keys for one file: looked at in full next time
        else if (keysByPath)
            keysByPath->insert(path, it.key());
    }
    changed = changed || kept.size() != index.size(); // kept holds a part of the entries
    return kept;
}

} // namespace

MonitoredFileListMerge mergeMonitoredFileChanges(QList<FileRecord> files, ContentSearchIndex index,
                                                 MonitoredFileListCache cache, const QList<FileRecord> &updated,
                                                 const QSet<HashedPath> &removed,
                                                 const ContentSearchIndex &indexedContent)
{
    MonitoredFileListMerge merge;
    const bool cacheIsForFiles = cache.isFor(files);
    const bool cacheIsForIndex = cache.isFor(files, index);
    // The cache lets go of its shares first: a list and an index held nowhere else change in place
    // instead of in a copy of 100,000 records.
    cache.files = {};
    cache.index = {};
    QList<HashedPath> paths = cacheIsForFiles ? std::move(cache.paths) : standardizedPaths(files);
    // A list the cache was made for holds each path once; any other may repeat one, and its first
    // record wins.
    QSet<HashedPath> pathSet = cacheIsForFiles ? std::move(cache.pathSet) : QSet<HashedPath>();
    const QList<HashedPath> updatedPaths = standardizedPaths(updated);
    QHash<HashedPath, FileRecord> updatedByPath;
    updatedByPath.reserve(updated.size());
    for (qsizetype i = 0; i < updated.size(); ++i)
        updatedByPath.insert(updatedPaths.at(i), updated.at(i));

    // The rows are walked only where the batch touches a listed path: a burst of new files is appended.
    bool touchesRows = !cacheIsForFiles;
    for (auto path = removed.cbegin(); !touchesRows && path != removed.cend(); ++path)
        touchesRows = pathSet.contains(*path);
    for (auto fresh = updatedByPath.cbegin(); !touchesRows && fresh != updatedByPath.cend(); ++fresh)
        touchesRows = pathSet.contains(fresh.key());
    if (touchesRows) {
        if (!cacheIsForFiles) pathSet.reserve(files.size() + updated.size());
        merge.leaving.reserve(removed.size() + updatedByPath.size());
        qsizetype kept = 0;
        for (qsizetype row = 0; row < files.size(); ++row) {
            const HashedPath &path = paths.at(row);
            if (!cacheIsForFiles) {
                if (pathSet.contains(path)) {
                    merge.filesChanged = true;
                    continue;
                }
                pathSet.insert(path);
            }
            if (removed.contains(path)) {
                merge.leaving.append(RecordFootprint::of(files.at(row)));
                continue;
            }
            if (const auto fresh = updatedByPath.find(path); fresh != updatedByPath.end()) {
                FileRecord replacement = std::move(*fresh);
                updatedByPath.erase(fresh);
                replacement.id = files.at(row).id;
                merge.filesChanged = merge.filesChanged || !(replacement == files.at(row));
                merge.arriving.append(RecordFootprint::of(replacement));
                merge.leaving.append(RecordFootprint::of(files.at(row)));
                files[row] = std::move(replacement);
            }
            if (kept != row) {
                files[kept] = std::move(files[row]);
                paths[kept] = std::move(paths[row]);
            }
            ++kept;
        }
        merge.filesChanged = merge.filesChanged || kept != files.size();
        files.resize(kept);
        paths.resize(kept);
    }
    for (const HashedPath &path : std::as_const(removed))
        pathSet.remove(path);

    // New files in the order given (the last record of a path, at its first place), sorted unless they
    // already are: the list appends them as a sorted run.
    QList<std::pair<HashedPath, FileRecord>> added; // each with its standardized path
    added.reserve(updatedByPath.size());
    for (const HashedPath &path : updatedPaths)
        if (const auto fresh = updatedByPath.find(path); fresh != updatedByPath.end()) {
            added.append({path, std::move(*fresh)});
            updatedByPath.erase(fresh);
        }
    const auto byPath = [](const auto &a, const auto &b) {
        return localizedStandardCompare(urlPath(a.second.url), urlPath(b.second.url)) < 0;
    };
    if (!std::ranges::is_sorted(added, byPath)) std::ranges::sort(added, byPath);
    // No reserve: on a list that is already there it copies every record (and a reserve of exactly what a
    // batch adds would do so at every batch), while appending grows it by moving its bytes.
    for (auto &[path, record] : added) {
        pathSet.insert(path);
        paths.append(std::move(path));
        merge.arriving.append(RecordFootprint::of(record));
        files.append(std::move(record));
    }
    merge.filesChanged = merge.filesChanged || !added.isEmpty();

    std::optional<QHash<HashedPath, HashedURL>> keysByPath;
    ContentSearchIndex kept =
        keptIndexEntries(std::move(index), cacheIsForIndex ? std::move(cache.indexKeysByPath) : std::nullopt, pathSet,
                         removed, keysByPath, merge.indexChanged);
    for (qsizetype i = 0; i < updated.size(); ++i) {
        const HashedURL url(updated.at(i).url);
        if (indexedContent.contains(url) || !kept.remove(url)) continue;
        merge.indexChanged = true;
        if (!keysByPath) continue;
        const auto key = keysByPath->constFind(updatedPaths.at(i));
        if (key != keysByPath->cend() && *key == url) keysByPath->erase(key);
    }
    for (auto it = indexedContent.cbegin(); it != indexedContent.cend(); ++it) {
        const auto held = kept.constFind(it.key());
        merge.indexChanged = merge.indexChanged || held == kept.cend() || *held != it.value();
        kept.insert(it.key(), it.value());
        if (!keysByPath) continue;
        const HashedPath path(standardizedPath(it.key()));
        const auto heldKey = keysByPath->constFind(path);
        if (!pathSet.contains(path) || (heldKey != keysByPath->cend() && *heldKey != it.key()))
            keysByPath.reset(); // text of a file that is not listed, or a second key for one
        else
            keysByPath->insert(path, it.key());
    }

    merge.files = std::move(files);
    merge.index = std::move(kept);
    merge.cache.files = merge.files;
    merge.cache.paths = std::move(paths);
    merge.cache.pathSet = std::move(pathSet);
    merge.cache.indexKeysByPath = std::move(keysByPath);
    return merge;
}

void finishMonitoredFileListCache(MonitoredFileListMerge &merge, const ContentSearchIndex &boundedIndex,
                                  qsizetype mergedEntries)
{
    // The budget only drops or cuts entries: as many entries means the same keys.
    if (boundedIndex.size() == mergedEntries)
        merge.cache.index = boundedIndex;
    else
        merge.cache.indexKeysByPath.reset();
}

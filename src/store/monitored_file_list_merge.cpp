#include "store/monitored_file_list_merge.h"

#include "model/localized_standard_compare.h"
#include "model/standardized_path.h"

#include <algorithm>

using namespace zavik;

namespace {

QList<QString> standardizedPaths(const QList<FileRecord> &files)
{
    QList<QString> paths;
    paths.reserve(files.size());
    for (const FileRecord &record : files) paths.append(standardizedPath(record.url));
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
// distinct listed file) are dropped by path; otherwise every key is looked at.
ContentSearchIndex keptIndexEntries(const ContentSearchIndex &index, MonitoredFileListCache &&cache,
                                    bool cacheIsForIndex, const QSet<QString> &listedPaths,
                                    const QSet<QString> &removedPaths, std::optional<QHash<QString, QUrl>> &keysByPath)
{
    if (cacheIsForIndex) {
        keysByPath = std::move(cache.indexKeysByPath);
        ContentSearchIndex kept = index;
        for (const QString &path : removedPaths)
            if (const auto key = keysByPath->constFind(path); key != keysByPath->cend()) {
                kept.remove(*key);
                keysByPath->erase(key);
            }
        return kept;
    }
    keysByPath.emplace();
    ContentSearchIndex kept;
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        const QString path = standardizedPath(it.key());
        if (!listedPaths.contains(path) || removedPaths.contains(path)) continue;
        kept.insert(it.key(), it.value());
        if (keysByPath && keysByPath->contains(path))
            keysByPath.reset(); // two keys for one file: looked at in full next time
        else if (keysByPath)
            keysByPath->insert(path, it.key());
    }
    return kept;
}

} // namespace

MonitoredFileListMerge mergeMonitoredFileChanges(const QList<FileRecord> &files, const ContentSearchIndex &index,
                                                 MonitoredFileListCache cache, const QList<FileRecord> &updated,
                                                 const QSet<QString> &removedPaths,
                                                 const ContentSearchIndex &indexedContent)
{
    MonitoredFileListMerge merge;
    const bool cacheIsForFiles = cache.isFor(files);
    const bool cacheIsForIndex = cache.isFor(files, index);
    const QList<QString> paths = cacheIsForFiles ? std::move(cache.paths) : standardizedPaths(files);
    // A list the cache was made for holds each path once; any other may repeat one, and its first
    // record wins.
    QSet<QString> pathSet = cacheIsForFiles ? std::move(cache.pathSet) : QSet<QString>();
    const QList<QString> updatedPaths = standardizedPaths(updated);
    QHash<QString, FileRecord> updatedByPath;
    updatedByPath.reserve(updated.size());
    for (qsizetype i = 0; i < updated.size(); ++i) updatedByPath.insert(updatedPaths.at(i), updated.at(i));

    merge.files.reserve(files.size() + updated.size());
    merge.cache.paths.reserve(files.size() + updated.size());
    if (!cacheIsForFiles) pathSet.reserve(files.size() + updated.size());
    for (qsizetype row = 0; row < files.size(); ++row) {
        const QString &path = paths.at(row);
        const FileRecord &record = files.at(row);
        if (!cacheIsForFiles) {
            if (pathSet.contains(path)) continue;
            pathSet.insert(path);
        }
        if (removedPaths.contains(path)) {
            merge.leaving.append(record);
            continue;
        }
        const auto fresh = updatedByPath.find(path);
        if (fresh == updatedByPath.end()) {
            merge.files.append(record);
            merge.cache.paths.append(path);
            continue;
        }
        FileRecord replacement = std::move(*fresh);
        updatedByPath.erase(fresh);
        merge.leaving.append(record);
        replacement.id = record.id;
        merge.arriving.append(replacement);
        merge.files.append(std::move(replacement));
        merge.cache.paths.append(path);
    }
    for (const QString &path : removedPaths) pathSet.remove(path);

    // New files in the order given (the last record of a path, at its first place), sorted unless they
    // already are: the list appends them as a sorted run.
    QList<std::pair<QString, FileRecord>> added; // each with its standardized path
    added.reserve(updatedByPath.size());
    for (const QString &path : updatedPaths)
        if (const auto fresh = updatedByPath.find(path); fresh != updatedByPath.end()) {
            added.append({path, std::move(*fresh)});
            updatedByPath.erase(fresh);
        }
    const auto byPath = [](const auto &a, const auto &b) {
        return localizedStandardCompare(urlPath(a.second.url), urlPath(b.second.url)) < 0;
    };
    if (!std::ranges::is_sorted(added, byPath)) std::ranges::sort(added, byPath);
    for (const auto &[path, record] : std::as_const(added)) {
        merge.cache.paths.append(path);
        pathSet.insert(path);
        merge.arriving.append(record);
        merge.files.append(record);
    }

    std::optional<QHash<QString, QUrl>> keysByPath;
    ContentSearchIndex kept =
        keptIndexEntries(index, std::move(cache), cacheIsForIndex, pathSet, removedPaths, keysByPath);
    for (const FileRecord &record : updated) {
        if (indexedContent.contains(record.url) || !kept.remove(record.url) || !keysByPath) continue;
        const auto key = keysByPath->constFind(standardizedPath(record.url));
        if (key != keysByPath->cend() && *key == record.url) keysByPath->erase(key);
    }
    for (auto it = indexedContent.cbegin(); it != indexedContent.cend(); ++it) {
        kept.insert(it.key(), it.value());
        if (!keysByPath) continue;
        const QString path = standardizedPath(it.key());
        const auto held = keysByPath->constFind(path);
        if (!pathSet.contains(path) || (held != keysByPath->cend() && *held != it.key()))
            keysByPath.reset(); // text of a file that is not listed, or a second key for one
        else
            keysByPath->insert(path, it.key());
    }

    merge.index = std::move(kept);
    merge.cache.files = merge.files;
    merge.cache.pathSet = std::move(pathSet);
    merge.cache.indexKeysByPath = std::move(keysByPath);
    return merge;
}

void finishMonitoredFileListCache(MonitoredFileListMerge &merge, const ContentSearchIndex &boundedIndex)
{
    // The budget only drops or cuts entries: as many entries means the same keys.
    if (boundedIndex.size() == merge.index.size())
        merge.cache.index = boundedIndex;
    else
        merge.cache.indexKeysByPath.reset();
}

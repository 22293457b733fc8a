#pragma once

#include "model/file_record.h"
#include "model/hashed_path.h"
#include "scanning/content_search_budget.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What a merge learnt about the list and the index it made, kept for the next merge: with it, a batch of
// changes standardizes only its own paths and touches the index only at its own files, instead of walking
// 100,000 records and the whole index on the GUI thread. It holds the list and index it was made for
// (shared, not copied), so it is used only while the store still holds exactly those.
struct MonitoredFileListCache {
    QList<FileRecord> files;
    QList<HashedPath> paths; // the standardized path of each row of `files`, which holds each path once
    QSet<HashedPath> pathSet;
    ContentSearchIndex index;
    // The key of each entry of `index` by its standardized path; none unless every entry belongs to a
    // distinct file of `files`.
    std::optional<QHash<HashedPath, HashedURL>> indexKeysByPath;

    bool isFor(const QList<FileRecord> &currentFiles) const;
    bool isFor(const QList<FileRecord> &currentFiles, const ContentSearchIndex &currentIndex) const;
};

// What a record that left or arrived means to its folder's summary. A merge keeps no more of them: a
// batch of 10,000 removals would otherwise copy whole records into megabytes of fresh memory.
struct RecordFootprint {
    QUrl url;
    QUrl folderURL;
    qint64 byteSize = 0;

    static RecordFootprint of(const FileRecord &record) { return {record.url, record.folderURL, record.byteSize}; }
    friend bool operator==(const RecordFootprint &, const RecordFootprint &) = default;
};

struct MonitoredFileListMerge {
    QList<FileRecord> files;
    bool filesChanged = false;       // false: `files` equals the list the merge was given
    QList<RecordFootprint> leaving;  // removed or replaced records, as they were
    QList<RecordFootprint> arriving; // replacements and new records
    ContentSearchIndex index;   // not yet within the budget
    bool indexChanged = false;  // false: `index` equals the index the merge was given
    MonitoredFileListCache cache; // for `files`; its index part is set once the index is bounded
};

// Fresh records replace those of their path in place (keeping the identifier), new ones follow in the
// order of their paths, removed paths leave, and a path listed twice stays once. The index keeps the text
// of the files still listed, drops that of re-read files without fresh text, and takes the fresh text.
// `updated` holds standardized URLs; `cache` (the previous merge's) speeds the merge up only where it is for
// `files` and `index`. A list and an index handed over unshared change in place.
MonitoredFileListMerge mergeMonitoredFileChanges(QList<FileRecord> files, ContentSearchIndex index,
                                                 MonitoredFileListCache cache,
                                                 const QList<FileRecord> &updated, const QSet<HashedPath> &removed,
                                                 const ContentSearchIndex &indexedContent);

// Records the bounded index in the merge's cache; an index that lost entries to the budget (fewer than
// the merge's `mergedEntries`) is looked up in full next time.
void finishMonitoredFileListCache(MonitoredFileListMerge &merge, const ContentSearchIndex &boundedIndex,
                                  qsizetype mergedEntries);

#pragma once

#include "model/directory_snapshot.h"

#include <QList>
#include <QUrl>

// The records of the directories a walk replays from the snapshot cache: noted as the walk goes, copied
// once it is done, in one run, into their places among the records it built afresh. Copied one after the
// other, the stored listings are read in turn, not between the walk's calls to the file system, and the
// list is made once at its final size instead of growing by copies of itself.
class ReplayedRecords {
public:
    explicit ReplayedRecords(QUrl folderURL) : m_folderURL(std::move(folderURL)) {}

    // The `files` file entries of `entries` in [from, to) join the results after the first `freshBefore`
    // records built afresh.
    void add(const QList<DirectorySnapshotEntry> &entries, qsizetype from, qsizetype to, qsizetype files,
             qsizetype freshBefore);
    qsizetype count() const { return m_count; }
    // The fresh records with every replayed one in its place, in the order they were added; the sum of
    // the replayed records' sizes added to `totalBytes`.
    QList<FileRecord> merged(QList<FileRecord> fresh, qint64 &totalBytes);

private:
    struct Span {
        QList<DirectorySnapshotEntry> entries;
        qsizetype from = 0;
        qsizetype to = 0;
        qsizetype freshBefore = 0;
    };

    const QUrl m_folderURL;
    qsizetype m_count = 0;
    QList<Span> m_spans;
};

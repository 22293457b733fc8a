#include "scanning/replayed_records.h"

#include "platform/memory_prefault.h"
#include "scanning/scan_workers.h"

void ReplayedRecords::add(const QList<DirectorySnapshotEntry> &entries, qsizetype from, qsizetype to, qsizetype files,
                          qsizetype freshBefore)
{
    if (files == 0) return;
    m_spans.append({entries, from, to, freshBefore});
    m_count += files;
}

QList<FileRecord> ReplayedRecords::merged(QList<FileRecord> fresh, qint64 &totalBytes)
{
    if (m_spans.isEmpty()) return fresh;
    const qsizetype total = fresh.size() + m_count;
    QList<FileRecord> all;
    // The room a list grown one record at a time would end with, without the copies on the way: a block
    // of that size is the one the allocator has handed out for such lists before, and hands back to the
    // system once freed. A block of exactly the records' size can be carved from the heap instead, where
    // each scan leaves it harder to reuse, and the process grows from one scan to the next.
    all.reserve(qsizetype(qNextPowerOfTwo(quint64(total) * sizeof(FileRecord)) / sizeof(FileRecord)));
    zavik::prefaultForWriting(all.data(), std::size_t(total) * sizeof(FileRecord), zavik::scanWorkerCount());
    qsizetype freshTaken = 0;
    for (const Span &span : std::as_const(m_spans)) {
        for (; freshTaken < span.freshBefore; ++freshTaken)
            all.append(std::move(fresh[freshTaken]));
        for (qsizetype index = span.from; index < span.to; ++index)
            if (const std::optional<FileRecord> &stored = span.entries.at(index).file) {
                all.append(stored->foundUnder(m_folderURL));
                totalBytes += stored->byteSize;
            }
    }
    for (; freshTaken < fresh.size(); ++freshTaken)
        all.append(std::move(fresh[freshTaken]));
    m_spans.clear();
    m_count = 0;
    return all;
}

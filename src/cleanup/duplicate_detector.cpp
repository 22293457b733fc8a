/*
 * Finds files with equal content, and files that merely look related by name and size.
 * findDuplicates narrows the records by byte size, then by a digest of their first bytes, then by
 * one of the whole file, so files told apart early need not be read to the end. The hashing may
 * run on several threads, but grouping happens on the calling thread in input order, which keeps
 * results repeatable. findSimilarCandidates reads no contents and compares name signatures and
 * sizes, leaving out files already in duplicate groups. A search that notices its cancellation
 * returns an empty list, not a partial one.
 */
#include "cleanup/duplicate_detector.h"

#include "model/case_set.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "platform/data_file.h"
#include "platform/sha256_digester.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using zavik::CancellationToken;

namespace {

// Small enough that what a read copies is still in the cache when the digest reads it.
constexpr qint64 chunkBytes = 131'072;
constexpr double largestSimilarSpread = 0.18;

qint64 systemRead(int descriptor, char *buffer, qint64 capacity)
{
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, static_cast<size_t>(capacity));
        // A read interrupted by a signal is tried again; any other error comes back as a negative
        // count, which hashedBytes turns into no digest.
        if (got >= 0 || errno != EINTR) return got;
    }
}

// Keys in order of first appearance with their members in input order, so that equal-ranked groups come
// out the same way on every run.
template <typename Key, typename Value> struct OrderedBuckets {
    QList<Key> order;
    QHash<Key, QList<Value>> members;

    void add(const Key &key, const Value &value)
    {
        auto found = members.find(key);
        if (found == members.end()) {
            order.append(key);
            found = members.insert(key, {});
        }
        found->append(value);
    }
};

} // namespace

// The words are in lower case because similarSignature lowers the name before applying the
// expression. They match anywhere in a name, so "news" is reduced to "s".
QRegularExpression DuplicateDetector::defaultSimilarNameExpression()
{
    // Unicode properties, so that white space and digits are those of every script (full-width digits too).
    static const QRegularExpression expression(
        QString::fromUtf8(R"([\s_\-.()\[\]{}]+|copy|副本|拷贝|final|最终|new|新版|old|旧版|\d{4}[-_ ]?\d{2}[-_ ]?\d{2}|\d+)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

QList<DuplicateFileGroup> DuplicateDetector::findDuplicates(const QList<FileRecord> &records,
                                                            const CancellationToken &cancel) const
{
    OrderedBuckets<qint64, qsizetype> sizes;
    for (qsizetype index = 0; index < records.size(); ++index) {
        if (cancel.isCancelled()) return {};
        const qint64 size = records[index].byteSize;
        // Empty files would all share one digest and form a group of their own.
        if (size <= 0 || size > maxHashableBytes) continue;
        sizes.add(size, index);
    }

    // Every file that shares its size with another, bucket by bucket, members in input order.
    QList<qsizetype> sharingSize;
    // prefixDigests follows this order, and the grouping below walks the buckets the same way to
    // pair each digest with its record. Sizes 10, 20, 10 give the buckets {0, 2} and {1}, so
    // sharingSize is {0, 2}.
    for (const qint64 size : std::as_const(sizes.order))
        if (const QList<qsizetype> &bucket = sizes.members[size]; bucket.size() > 1) sharingSize.append(bucket);
    const QList<std::optional<Digest>> prefixDigests = digests(records, sharingSize, {}, prefixHashByteCount, cancel);
    if (cancel.isCancelled()) return {};

    // A file reached through two links is one file: listing it twice would offer to remove the only copy.
    // The digests were taken in parallel; who counts first is decided here, in input order.
    QSet<FileIdentity> prefixHashed;
    QList<qsizetype> sharingPrefix;
    QList<std::optional<Digest>> completePrefixes; // a prefix that reached the end is the whole file's digest
    // Runs along prefixDigests across all buckets. It must advance once for every member of each
    // bucket of two or more, also for those then left out, or later digests would be paired with
    // the wrong files.
    qsizetype position = 0;
    for (const qint64 size : std::as_const(sizes.order)) {
        const QList<qsizetype> &bucket = sizes.members[size];
        if (bucket.size() < 2) continue;
        OrderedBuckets<ContentDigest, qsizetype> prefixes;
        // The pointers lead into prefixDigests, which is const and outlives this loop, so they
        // stay valid.
        QHash<qsizetype, const std::optional<Digest> *> prefixOf;
        for (const qsizetype index : bucket) {
            const std::optional<Digest> &digest = prefixDigests[position++];
            if (!digest || prefixHashed.contains(digest->identity)) continue;
            prefixHashed.insert(digest->identity);
            prefixes.add(digest->content, index);
            prefixOf.insert(index, &digest);
        }
        for (const ContentDigest &prefix : std::as_const(prefixes.order)) {
            const QList<qsizetype> &candidates = prefixes.members[prefix];
            // A prefix that occurs once within its size rules the file out without a full read.
            if (candidates.size() < 2) continue;
            for (const qsizetype index : candidates) {
                const std::optional<Digest> &digest = *prefixOf.value(index);
                sharingPrefix.append(index);
                // Kept parallel to sharingPrefix, with an empty place where a full read is still
                // needed. A file of exactly the prefix length is not marked complete, since the
                // limit is used up before a read can return nothing, and so it is hashed again.
                completePrefixes.append(digest->isComplete ? digest : std::nullopt);
            }
        }
    }
    // Small files whose prefix was the whole file pass through as known; no byte limit means the
    // rest are read to their end.
    const QList<std::optional<Digest>> fullDigests =
        digests(records, sharingPrefix, completePrefixes, std::nullopt, cancel);
    if (cancel.isCancelled()) return {};

    // The paths are opened again for the full read and may lead to other files by now, so the
    // check for links to one file is repeated.
    QSet<FileIdentity> fullyHashed;
    OrderedBuckets<ContentDigest, qsizetype> contents;
    for (qsizetype k = 0; k < sharingPrefix.size(); ++k) {
        const std::optional<Digest> &digest = fullDigests[k];
        if (!digest || fullyHashed.contains(digest->identity)) continue;
        fullyHashed.insert(digest->identity);
        contents.add(digest->content, sharingPrefix[k]);
    }
    if (cancel.isCancelled()) return {};

    QList<DuplicateFileGroup> groups;
    for (const ContentDigest &content : std::as_const(contents.order)) {
        QList<qsizetype> members = contents.members[content];
        if (members.size() < 2) continue;
        std::ranges::sort(members); // a file that changed size since the scan may join from another bucket
        // The shared digest in hex names the group; the size comes from the record and is not
        // measured again.
        DuplicateFileGroup group{content.hex(), {}, records[members.first()].byteSize};
        for (const qsizetype index : members)
            group.files.append(records[index]);
        groups.append(std::move(group));
    }
    DuplicateFileGroup::sort(groups);
    return groups;
}

QList<SimilarFileGroup> DuplicateDetector::findSimilarCandidates(const QList<FileRecord> &records,
                                                                 const QList<DuplicateFileGroup> &excluding,
                                                                 const CancellationToken &cancel) const
{
    // Paths are standardized here and in the lookup below, so that two spellings of one path still
    // match.
    QSet<QString> excludedPaths;
    for (const DuplicateFileGroup &group : excluding)
        for (const FileRecord &file : group.files)
            excludedPaths.insert(zavik::standardizedPath(file.url));

    OrderedBuckets<QString, FileRecord> signatures;
    for (const FileRecord &record : records) {
        if (cancel.isCancelled()) return {};
        if (record.byteSize <= 0 || excludedPaths.contains(zavik::standardizedPath(record.url))) continue;
        signatures.add(similarSignature(record), record);
    }

    QList<SimilarFileGroup> groups;
    for (const QString &signature : std::as_const(signatures.order)) {
        if (cancel.isCancelled()) return {};
        QList<FileRecord> files = signatures.members[signature];
        if (files.size() < 2) continue;
        // Largest first, so the two ends give the extremes; files of equal size stay in input
        // order.
        std::ranges::stable_sort(files, std::greater{}, &FileRecord::byteSize);
        const qint64 smallest = files.last().byteSize;
        const qint64 largest = files.first().byteSize;
        if (smallest <= 0) continue;
        // The spread is measured against the smallest file: sizes 100 and 118 give 0.18 and are
        // kept, 100 and 119 are not. Only the extremes count, so 100, 110 and 150 give 0.5 and the
        // whole group is dropped.
        if (double(largest - smallest) / double(smallest) > largestSimilarSpread) continue;
        // The category is part of the signature, so the first file speaks for all of them.
        const FileCategory category = files.first().category;
        groups.append({signature, std::move(files), category});
    }
    SimilarFileGroup::sort(groups);
    return groups;
}

QSet<QUrl> DuplicateDetector::duplicateURLsBesideKeepers(const QList<DuplicateFileGroup> &groups)
{
    QSet<QUrl> urls;
    for (const DuplicateFileGroup &group : groups) {
        qsizetype keeper = 0;
        // The file modified longest ago is kept, and the strict comparison lets the first win a
        // tie. With files modified on days 5, 3 and 3 the second is the keeper, and the URLs of
        // the first and third are returned.
        for (qsizetype index = 1; index < group.files.size(); ++index)
            if (group.files[index].modifiedAt < group.files[keeper].modifiedAt) keeper = index;
        for (qsizetype index = 0; index < group.files.size(); ++index)
            if (index != keeper) urls.insert(group.files[index].url);
    }
    return urls;
}

// Working state reused from file to file. It must not be shared between threads, as a digest in
// progress and the buffer belong to one file at a time.
struct DuplicateDetector::Hashing {
    zavik::Sha256Digester digester;
    std::vector<char> buffer = std::vector<char>(chunkBytes); // one per thread, not one per file
};

QString DuplicateDetector::ContentDigest::hex() const
{
    // fromRawData only points at the bytes; toHex makes its own copy, so nothing refers to them
    // once the text is returned.
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char *>(bytes.data()), bytes.size()).toHex());
}

QList<std::optional<DuplicateDetector::Digest>> DuplicateDetector::digests(const QList<FileRecord> &records,
                                                                           const QList<qsizetype> &indices,
                                                                           const QList<std::optional<Digest>> &known,
                                                                           std::optional<qint64> byteLimit,
                                                                           const CancellationToken &cancel) const
{
    // Sized before any thread starts, so each one writes to its own place and the list does not
    // grow. It must not be copied while they run, or a write could detach it and move the
    // elements.
    QList<std::optional<Digest>> results(indices.size());
    const auto digestAt = [&](qsizetype k, Hashing &hashing) {
        // The list of known digests may be shorter than the indices; it is empty for the prefix
        // pass.
        if (k < known.size() && known[k])
            results[k] = known[k];
        else
            results[k] = hashedBytes(records[indices[k]].url, byteLimit, cancel, hashing);
    };
    // A read hook observes reads one at a time; otherwise a few threads keep the disk and the cores busy
    // while one waits for the other.
    const int threads = readChunk ? 1 : std::clamp(QThread::idealThreadCount(), 1, maximumHashingThreads);
    // Too few files do not repay starting threads: with four threads, up to seven files are hashed
    // on the calling thread.
    if (threads == 1 || indices.size() < 2 * threads) {
        Hashing hashing;
        for (qsizetype k = 0; k < indices.size(); ++k)
            digestAt(k, hashing);
        return results;
    }
    std::atomic<qsizetype> next = 0;
    const auto drain = [&] {
        Hashing hashing;
        // Each increment hands out an index once, and a thread busy with a large file leaves the
        // remaining ones to the others. The counter ends above the size, as every thread takes one
        // index too many before it stops.
        for (qsizetype k = next++; k < indices.size(); k = next++)
            digestAt(k, hashing);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(drain);
    // The calling thread takes part, which is why one helper fewer than `threads` is started.
    drain();
    // The helpers use locals of this call by reference, so they must have ended before it returns.
    for (std::thread &helper : helpers)
        helper.join();
    return results;
}

std::optional<DuplicateDetector::Digest> DuplicateDetector::hashedBytes(const QUrl &url,
                                                                        std::optional<qint64> byteLimit,
                                                                        const CancellationToken &cancel,
                                                                        Hashing &hashing) const
{
    // After a cancellation the remaining files come through here without being opened, so the
    // threads finish soon.
    if (cancel.isCancelled()) return std::nullopt;
    // No links followed, so that what is digested is what the record names.
    const std::optional<zavik::OpenedRegularFile> opened = zavik::openRegularFile(zavik::urlPath(url));
    if (!opened) return std::nullopt;
    const int fd = opened->descriptor.fd;
    const struct stat &info = opened->status;
    // Clears what an earlier file left behind, also one given up halfway through.
    if (!hashing.digester.restart()) return std::nullopt;
    char *const buffer = hashing.buffer.data();
    qint64 remaining = byteLimit.value_or(0);
    bool reachedEnd = false;
    // Until a read returns nothing: some file systems hand out less than asked before the end, and
    // stopping at a short read would digest only a prefix and make different files look equal.
    while (!byteLimit || remaining > 0) {
        if (cancel.isCancelled()) return std::nullopt;
        // Neither the buffer nor the limit may be exceeded. With a limit of 300,000 and full reads
        // the requests are 131,072, 131,072 and 37,856 bytes.
        const qint64 wanted = byteLimit ? std::min(remaining, chunkBytes) : chunkBytes;
        const qint64 got = readChunk ? readChunk(fd, buffer, wanted) : systemRead(fd, buffer, wanted);
        // The count may come from the hook; one above the request would make the digest take in
        // bytes that were not read.
        if (got < 0 || got > wanted) return std::nullopt;
        if (got == 0) {
            reachedEnd = true;
            break;
        }
        if (!hashing.digester.add(buffer, size_t(got))) return std::nullopt;
        if (byteLimit) remaining -= got;
    }
    const std::optional<zavik::Sha256Digester::Digest> digest = hashing.digester.finish();
    if (!digest) return std::nullopt;
    // Device and inode together identify the file whatever path led to it; inode numbers alone
    // repeat between file systems.
    return Digest{{*digest}, {quint64(info.st_dev), quint64(info.st_ino)}, reachedEnd};
}

// Builds the key under which similar files meet: category, extension and the reduced name.
// "Report_Final (2).pdf" loses "_", "final", the brackets and the digit, which leaves "report" as
// its last part.
QString DuplicateDetector::similarSignature(const FileRecord &record) const
{
    const QString lowered = zavik::splitFileName(record.url.fileName()).base.toLower();
    QString name = lowered;
    name.remove(similarNameExpression);
    name = name.trimmed();
    // A name such as "2024-01-05" is removed entirely. Going back to the lowered name keeps such
    // files apart, where an empty one would put them all in one bucket.
    if (name.isEmpty()) name = lowered;
    return zavik::rawValue(record.category) + QLatin1Char('|') + record.fileExtension + QLatin1Char('|') + name;
}

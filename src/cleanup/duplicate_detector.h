#pragma once

#include "model/cancellation_token.h"
#include "model/duplicate_file_group.h"
#include "model/file_record.h"

#include <QRegularExpression>
#include <QSet>

#include <array>
#include <functional>

// Finds files with identical content (equal SHA-256 digests) and files that only look alike (same
// category, extension and normalised name, sizes within 18 %) among the records of a scan. Reads files,
// never changes them. Copies are interchangeable; both finders may run on any thread.
class DuplicateDetector {
public:
    // One read(2) on an open descriptor: bytes read, 0 at the end, −1 on failure. Replaceable so that the
    // amount read and the way a file system splits its reads can be observed.
    using ReadChunk = std::function<qint64(int descriptor, char *buffer, qint64 capacity)>;

    qint64 maxHashableBytes = 268'435'456;
    // Files of one size are first told apart by this much of their start: enough to part most unequal
    // files, little enough that reading it costs next to opening the file.
    int prefixHashByteCount = 4096;
    QRegularExpression similarNameExpression = defaultSimilarNameExpression();
    ReadChunk readChunk; // none: the system's read

    // Groups in descending order of reclaimable bytes, each group's files in input order. Records of one
    // file (hard links, or the same path twice) count once, the first kept. Cancelled: empty.
    QList<DuplicateFileGroup> findDuplicates(const QList<FileRecord> &records,
                                             const zavik::CancellationToken &cancel = {}) const;
    // Groups in descending order of total size, each group's files largest first; files of the given
    // duplicate groups take no part. Cancelled: empty.
    QList<SimilarFileGroup> findSimilarCandidates(const QList<FileRecord> &records,
                                                  const QList<DuplicateFileGroup> &excluding,
                                                  const zavik::CancellationToken &cancel = {}) const;

    // The files a duplicate condition may act on: every copy except one keeper per group, the one
    // modified earliest, the first of the group among equal dates. So no rule can take every copy.
    static QSet<QUrl> duplicateURLsBesideKeepers(const QList<DuplicateFileGroup> &groups);

    static QRegularExpression defaultSimilarNameExpression();

private:
    struct FileIdentity {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileIdentity &) const = default;
        friend size_t qHash(const FileIdentity &identity, size_t seed = 0)
        {
            return qHashMulti(seed, identity.device, identity.inode);
        }
    };
    struct ContentDigest {
        std::array<unsigned char, 32> bytes{}; // SHA-256
        bool operator==(const ContentDigest &) const = default;
        friend size_t qHash(const ContentDigest &digest, size_t seed = 0)
        {
            return qHashBits(digest.bytes.data(), digest.bytes.size(), seed);
        }
        QString hex() const;
    };
    struct Digest {
        ContentDigest content;
        FileIdentity identity;
        bool isComplete = false; // the read reached the end: the digest is the whole file's
    };
    struct Hashing; // one thread's digester and read buffer
    static constexpr int maximumHashingThreads = 4;

    // The digests of the records at `indices`, in that order, taken on a few threads; where `known` has a
    // digest at the same position it is used as it is.
    QList<std::optional<Digest>> digests(const QList<FileRecord> &records, const QList<qsizetype> &indices,
                                         const QList<std::optional<Digest>> &known, std::optional<qint64> byteLimit,
                                         const zavik::CancellationToken &cancel) const;

    // Digest of the first `byteLimit` bytes, or of the whole file without a limit; none when the file is
    // no regular file, cannot be read, or the work is cancelled.
    std::optional<Digest> hashedBytes(const QUrl &url, std::optional<qint64> byteLimit,
                                      const zavik::CancellationToken &cancel, Hashing &hashing) const;
    QString similarSignature(const FileRecord &record) const;
};

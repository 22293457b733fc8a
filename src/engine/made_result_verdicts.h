#pragma once

#include "model/cancellation_token.h"
#include "platform/data_file.h"
#include "platform/file_system_name.h"
#include "platform/file_version.h"

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

// What the satisfaction test found out by reading: whether a copy holds its source's bytes, whether an
// archive holds its source. A copy leaves its source in place, so every later plan build meets both files
// again, and reading them each time would reread gigabytes at every file event. Each answer is kept under
// both files' versions (and the source's name, which an archive records), so a build where neither file
// changed reads no byte, and any change of either asks the disk again. That holds only where the file system
// moves a file's change time at every edit: on a camera card (FAT, exFAT) an edit in place that keeps the
// file's date leaves its version as it was, so answers about files there are not kept, and are read at every
// build. Elsewhere, network and FUSE homes included, they are kept: a removal that rests on a copy reads it
// again when it runs.
// Plan builds on any thread share one.
class MadeResultVerdicts {
public:
    // Where the bytes come from: the data readers, unless a test counts what is read.
    struct Readers {
        std::function<std::optional<bool>(const QString &first, const QString &second,
                                          const zavik::CancellationToken &cancellation)>
            sameData = &zavik::haveSameData;
        std::function<std::optional<zavik::DataChecksum>(const QString &path,
                                                         const zavik::CancellationToken &cancellation)>
            checksum = &zavik::dataChecksum;
        // The file system holding a path: where it may keep a change time across an edit, a version does not
        // name one content.
        zavik::FileSystemNamer fileSystemName = &zavik::fileSystemName;
    };

    // A regular file as the caller found it, before any of its bytes were read.
    struct Seen {
        QString path;
        zavik::FileVersion version;
    };

    // About 8 MB when full; the copy rules of a large home stay below it.
    static constexpr qsizetype defaultCapacity = 50'000;

    MadeResultVerdicts();
    explicit MadeResultVerdicts(Readers readers, qsizetype capacity = defaultCapacity);

    // Whether `copy` holds the bytes of `source`. None when either cannot be read, or once cancelled.
    std::optional<bool> holdsSameData(const Seen &source, const Seen &copy,
                                      const zavik::CancellationToken &cancellation);
    // Whether the ZIP `archive` holds `source` alone: one member of the source's name (or `memberName`, the
    // name the file had when it was archived), size and CRC-32. None when the archive or the source cannot be
    // read, or once cancelled.
    std::optional<bool> holdsOnly(const Seen &source, const Seen &archive, const zavik::CancellationToken &cancellation,
                                  const QString &memberName = {});

    qsizetype size() const;

    // Remembers nothing: every question is read from the disk.
    static MadeResultVerdicts &forgetful();

private:
    enum class Question : quint8 { sameData, onlyMember };
    struct Key {
        Question question = Question::sameData;
        zavik::FileVersion source;
        zavik::FileVersion destination;
        QString sourceName; // an archive's member must carry it; empty for a copy, whose name is not compared

        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, quint8(key.question), key.source, key.destination, key.sourceName);
        }
    };
    struct Verdict {
        bool holds = false;
        quint64 lastAsked = 0;
    };

    std::optional<bool> answer(Key key, const Seen &source, const Seen &destination,
                               const std::function<std::optional<bool>()> &read);
    void forgetOlderHalf();
    // Whether the file system holding `path` is known to move a file's change time at every edit.
    bool keepsChangeTime(const QString &path) const;

    Readers m_readers;
    qsizetype m_capacity = defaultCapacity;
    mutable std::mutex m_lock;
    QHash<Key, Verdict> m_verdicts;
    quint64 m_asked = 0;
};

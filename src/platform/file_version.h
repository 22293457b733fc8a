#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace zavik {

// One file in one state: which inode it is and when it last changed. A write, a truncation, a restored
// modification time or a rename all move the change time, which no caller can set back, so two equal
// versions of a path hold the same bytes.
struct FileVersion {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 byteSize = 0;
    qint64 modifiedNanoseconds = 0; // since 1970, UTC
    qint64 changedNanoseconds = 0;

    bool operator==(const FileVersion &) const = default;
    friend size_t qHash(const FileVersion &version, size_t seed = 0)
    {
        return qHashMulti(seed, version.device, version.inode, version.byteSize, version.modifiedNanoseconds,
                          version.changedNanoseconds);
    }
};

// Now, on the clock change times are taken from, in its own coarse steps: a change made within the step in
// which a version was seen may leave the version as it was, so a version seen at this reading or later
// is not yet known to be settled.
qint64 changeClockNanoseconds();

// The version of the regular file at `path`, a link not followed; none for anything else or when it cannot
// be looked at. Reads no byte of the file.
std::optional<FileVersion> regularFileVersion(const QString &path);

} // namespace zavik

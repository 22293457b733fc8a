/*
 * Looks a file up with one statx call, without opening it, and gives its times and the current
 * clock reading in the same unit so that they can be compared.
 */
#include "platform/file_version.h"

#include "platform/exact_path_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace zavik {

namespace {

qint64 nanoseconds(const statx_timestamp &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

qint64 changeClockNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::optional<FileVersion> regularFileVersion(const QString &path)
{
    const std::optional<QByteArray> bytes = exactPathBytes(path);
    if (!bytes) return std::nullopt;
    constexpr unsigned wanted = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME;
    struct statx status;
    // A file system may leave out a field it was asked for; taking it as zero could make different
    // states compare equal.
    if (::statx(AT_FDCWD, bytes->constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted, &status) != 0 ||
        (status.stx_mask & wanted) != wanted || !S_ISREG(status.stx_mode))
        return std::nullopt;
    // Device 8:1 becomes 8 * 2^32 + 1 = 34359738369.
    return FileVersion{(quint64(status.stx_dev_major) << 32) | status.stx_dev_minor, status.stx_ino,
                       qint64(status.stx_size), nanoseconds(status.stx_mtime), nanoseconds(status.stx_ctime)};
}

} // namespace zavik

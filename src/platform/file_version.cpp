#include "platform/file_version.h"

#include "platform/exact_path_bytes.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>

namespace zavik {

namespace {

qint64 nanoseconds(const statx_timestamp &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Not every kernel header names these.
constexpr unsigned long zfsMagic = 0x2fc12fc1;
constexpr unsigned long bcachefsMagic = 0xca451a4e;

} // namespace

bool keepsChangeTime(const QString &path)
{
    const std::optional<QByteArray> bytes = exactPathBytes(path);
    if (!bytes) return false;
    struct statfs buffer {};
    if (::statfs(bytes->constData(), &buffer) != 0) return false;
    // A list of those known to, not of those known not to: an unknown one is read again, which costs time only.
    switch (static_cast<unsigned long>(buffer.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC: // its files' times are those of its upper layer, one of the above
    case zfsMagic:
    case bcachefsMagic:
        return true;
    default:
        return false;
    }
}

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
    if (::statx(AT_FDCWD, bytes->constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted, &status) != 0 ||
        (status.stx_mask & wanted) != wanted || !S_ISREG(status.stx_mode))
        return std::nullopt;
    return FileVersion{(quint64(status.stx_dev_major) << 32) | status.stx_dev_minor, status.stx_ino,
                       qint64(status.stx_size), nanoseconds(status.stx_mtime), nanoseconds(status.stx_ctime)};
}

} // namespace zavik

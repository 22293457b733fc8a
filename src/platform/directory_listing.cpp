#include "platform/directory_listing.h"

#include "platform/extended_attribute.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace zavik {

namespace {

struct linux_dirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

constexpr unsigned statusMask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME | STATX_INO;

std::optional<ItemStatus> statusAt(int directory, const char *path, int flags)
{
    struct statx buffer;
    if (::statx(directory, path, flags | AT_NO_AUTOMOUNT, statusMask, &buffer) != 0) return std::nullopt;
    ItemStatus status;
    switch (buffer.stx_mode & S_IFMT) {
    case S_IFDIR:
        status.type = ItemStatus::Type::directory;
        break;
    case S_IFREG:
        status.type = ItemStatus::Type::regularFile;
        break;
    case S_IFLNK:
        status.type = ItemStatus::Type::symbolicLink;
        break;
    default:
        status.type = ItemStatus::Type::other;
        break;
    }
    status.byteSize = qint64(buffer.stx_size);
    status.modifiedNanoseconds = qint64(buffer.stx_mtime.tv_sec) * 1'000'000'000 + buffer.stx_mtime.tv_nsec;
    if (buffer.stx_mask & STATX_BTIME)
        status.createdNanoseconds = qint64(buffer.stx_btime.tv_sec) * 1'000'000'000 + buffer.stx_btime.tv_nsec;
    status.device = (quint64(buffer.stx_dev_major) << 32) | buffer.stx_dev_minor;
    status.inode = buffer.stx_ino;
    return status;
}

} // namespace

std::optional<ItemStatus> itemStatus(const QByteArray &path, bool followLinks)
{
    return statusAt(AT_FDCWD, path.constData(), followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
}

namespace {

// Calls `reserve` with the number of entries of the first batch the kernel hands over (".." and "."
// included), then `visit` with each name but those two; false when the directory cannot be opened or read.
// Later batches grow the list by appending: a reserve on a list that already holds items copies them all,
// which at every batch of a directory of 100,000 entries would copy the listing a hundred times.
template <typename Reserve, typename Visit>
bool forEachEntry(const QByteArray &path, bool followLink, Reserve reserve, Visit visit)
{
    const int descriptor = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (descriptor < 0) return false;
    // getdents64 straight into one buffer per thread: opendir's own 32 KB buffer per directory costs
    // more in the allocator than the listing itself on large trees.
    thread_local std::vector<char> buffer(64 * 1024);
    bool failed = false;
    bool first = true;
    while (true) {
        const long length = ::syscall(SYS_getdents64, descriptor, buffer.data(), buffer.size());
        if (length <= 0) {
            failed = length < 0;
            break;
        }
        if (std::exchange(first, false)) {
            qsizetype count = 0;
            for (long offset = 0; offset < length; ++count)
                offset += reinterpret_cast<const linux_dirent64 *>(buffer.data() + offset)->d_reclen;
            reserve(count);
        }
        for (long offset = 0; offset < length;) {
            const auto *entry = reinterpret_cast<const linux_dirent64 *>(buffer.data() + offset);
            offset += entry->d_reclen;
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            visit(descriptor, name);
        }
    }
    ::close(descriptor);
    return !failed;
}

} // namespace

std::optional<QList<DirectoryItem>> listDirectory(const QByteArray &path, bool followLink, bool statHidden,
                                                  const char *fileAttribute)
{
    QList<DirectoryItem> items;
    const bool listed = forEachEntry(
        path, followLink, [&](qsizetype count) { items.reserve(count); },
        [&](int descriptor, const char *name) {
            DirectoryItem item{QByteArray(name), std::nullopt, {}};
            if (name[0] != '.' || statHidden) item.status = statusAt(descriptor, name, AT_SYMLINK_NOFOLLOW);
            if (fileAttribute && item.status && item.status->type == ItemStatus::Type::regularFile) {
                item.fileAttribute =
                    extendedAttributeAt(descriptor, path, item.name, fileAttribute).value_or(QByteArray());
            }
            items.append(std::move(item));
        });
    if (!listed) return std::nullopt;
    return items;
}

std::optional<QList<QByteArray>> listDirectoryNames(const QByteArray &path, bool followLink)
{
    QList<QByteArray> names;
    const bool listed = forEachEntry(
        path, followLink, [&](qsizetype count) { names.reserve(count); },
        [&](int, const char *name) { names.append(QByteArray(name)); });
    if (!listed) return std::nullopt;
    return names;
}

// An entry takes a few dozen bytes of its directory, and reading one costs about a fiftieth of an
// existence test. A directory never shrinks, so one that once held thousands of items is not read.
std::optional<QSet<QByteArray>> directoryNamesIfCheaper(const QByteArray &path, qsizetype lookups)
{
    constexpr qint64 directoryBytesPerLookup = 1024;
    if (path.isEmpty()) return std::nullopt;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::optional(QSet<QByteArray>()) : std::nullopt;
    if (!S_ISDIR(info.st_mode)) return QSet<QByteArray>();
    if (info.st_size > lookups * directoryBytesPerLookup) return std::nullopt;
    const std::optional<QList<QByteArray>> names = listDirectoryNames(path, true);
    if (!names) return std::nullopt;
    return QSet<QByteArray>(names->cbegin(), names->cend());
}

bool isPseudoFileSystem(const QByteArray &path)
{
    struct statfs buffer;
    if (::statfs(path.constData(), &buffer) != 0) return false;
    switch (static_cast<unsigned long>(buffer.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case SELINUX_MAGIC:
    case BINFMTFS_MAGIC:
    case EFIVARFS_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace zavik

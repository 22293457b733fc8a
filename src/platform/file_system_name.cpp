#include "platform/file_system_name.h"

#include "model/path_components.h"
#include "platform/exact_path_bytes.h"
#include "platform/file_tree.h"
#include "platform/mount_table.h"

#include <cerrno>
#include <linux/magic.h>
#include <sys/vfs.h>

namespace zavik {

namespace {

// Not every kernel header names these.
constexpr unsigned long zfsMagic = 0x2fc12fc1;
constexpr unsigned long bcachefsMagic = 0xca451a4e;
constexpr unsigned long exfatMagic = 0x2011bab0;
constexpr unsigned long fuseMagic = 0x65735546;

// The kernel's own file systems met most, named without reading the mount table; none for the others (FUSE
// above all, whose drivers the table tells apart).
const char *knownName(unsigned long type)
{
    switch (type) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
        return "ext4";
    case XFS_SUPER_MAGIC:
        return "xfs";
    case BTRFS_SUPER_MAGIC:
        return "btrfs";
    case TMPFS_MAGIC:
        return "tmpfs";
    case RAMFS_MAGIC:
        return "ramfs";
    case F2FS_SUPER_MAGIC:
        return "f2fs";
    case OVERLAYFS_SUPER_MAGIC:
        return "overlay";
    case zfsMagic:
        return "zfs";
    case bcachefsMagic:
        return "bcachefs";
    case MSDOS_SUPER_MAGIC: // vfat and msdos alike
        return "vfat";
    case exfatMagic:
        return "exfat";
    case NFS_SUPER_MAGIC:
        return "nfs";
    case PROC_SUPER_MAGIC:
        return "proc";
    case fuseMagic:
    default:
        return nullptr;
    }
}

// FAT and exFAT, by their kernel names or as a FUSE driver's subtype ("fuseblk.exfat"), and a FUSE driver of
// a block device whose subtype the table does not give.
bool isFatFamily(QByteArrayView name)
{
    if (name == "fuseblk") return true;
    if (name.startsWith("fuseblk."))
        name = name.sliced(8);
    else if (name.startsWith("fuse."))
        name = name.sliced(5);
    return name == "vfat" || name == "msdos" || name == "fat" || name == "umsdos" || name == "exfat";
}

} // namespace

QByteArray fileSystemName(const QString &path)
{
    const std::optional<QByteArray> bytes = exactPathBytes(path);
    if (!bytes || bytes->isEmpty()) return {};
    QByteArray existing = *bytes;
    struct statfs buffer {};
    while (::statfs(existing.constData(), &buffer) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return {};
        const QByteArray parent = parentPath(existing);
        if (parent == existing) return {};
        existing = parent;
    }
    if (const char *name = knownName(static_cast<unsigned long>(buffer.f_type))) return name;
    const std::optional<MountEntry> mount = mountHolding(readMountTable(), filetree::realLocation(existing));
    return mount ? mount->fileSystemType : QByteArray();
}

bool losesChangeTimes(QByteArrayView name)
{
    return isFatFamily(name);
}

bool ignoresCase(QByteArrayView name)
{
    return isFatFamily(name);
}

} // namespace zavik

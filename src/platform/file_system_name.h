#pragma once

// Which file system holds a path, by the name the mount table gives it, and what that name tells of it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace zavik {

// The type of the file system that holds `path`, or would hold it (the nearest folder above it that is
// there), as the mount table names it: "ext4", "vfat", "exfat", "nfs4", "cifs", "fuse.sshfs", "fuseblk".
// Empty when nothing of the path can be looked at.
QByteArray fileSystemName(const QString &path);

// Names the file system of a path: `fileSystemName`, unless a test names one of its own.
using FileSystemNamer = std::function<QByteArray(const QString &path)>;

// Whether a file system of this name is known to leave a file's change time as it was across an edit of the
// file: FAT and exFAT (cards, sticks) record none, nor does a user-space driver of a block device, which on a
// stick serves one of them. Any other name, an unknown one included, is taken to keep it.
bool losesChangeTimes(QByteArrayView name);

// Whether a file system of this name takes two names that differ only in case for one: on FAT and exFAT
// "Backup" and "backup" are the same folder.
bool ignoresCase(QByteArrayView name);

} // namespace zavik

#pragma once

// The kernel's table of mounted file systems, in mount order.

#include <QByteArray>
#include <QList>

#include <optional>

namespace zavik {

struct MountEntry {
    QByteArray device;         // "/dev/sdb1", "server:/export", "tmpfs", …
    QByteArray mountPoint;     // the mounted tree's top folder
    QByteArray fileSystemType; // "ext4", "nfs4", "fuse.sshfs", …
};

// A mount-table field with its octal escapes ("\040" for a space, also tab, line feed and backslash) decoded.
QByteArray decodeMountField(const QByteArray &field);

// /proc/self/mounts with its octal escapes ("\040" for a space) decoded; empty when unreadable.
QList<MountEntry> readMountTable();

// The entry whose mount point holds `path` most closely (the last such entry when a point is mounted
// over); none when no entry holds it.
std::optional<MountEntry> mountHolding(const QList<MountEntry> &mounts, const QByteArray &path);

} // namespace zavik

#pragma once

// Directory listings and item status read straight from the kernel (getdents, statx), without
// following symbolic links. Paths and names are the file system's own bytes.

#include <QByteArray>
#include <QList>
#include <QSet>

#include <optional>

namespace zavik {

struct ItemStatus {
    enum class Type { directory, regularFile, symbolicLink, other };
    Type type = Type::other;
    qint64 byteSize = 0;
    qint64 modifiedNanoseconds = 0;           // since 1970, UTC
    std::optional<qint64> createdNanoseconds; // birth time, where the file system records one
    quint64 device = 0;
    quint64 inode = 0;
};

struct DirectoryItem {
    QByteArray name;
    std::optional<ItemStatus> status; // none when it was not asked for or could not be read
    QByteArray fileAttribute;         // the asked attribute of a regular file; empty when it has none
};

} // namespace zavik

Q_DECLARE_TYPEINFO(zavik::ItemStatus, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(zavik::DirectoryItem, Q_RELOCATABLE_TYPE);

namespace zavik {

// lstat-like for `followLinks` false, stat-like otherwise.
std::optional<ItemStatus> itemStatus(const QByteArray &path, bool followLinks = false);

// Every entry of a directory except "." and "..", in the order the file system returns them. Items
// whose name begins with "." are listed without status when `statHidden` is false. A symbolic link
// at `path` itself is followed only when `followLink` is true. With `fileAttribute`, that extended
// attribute is read for every regular file listed with status (cheaper here, relative to the open
// directory, than by path afterwards). None when the directory cannot be read.
std::optional<QList<DirectoryItem>> listDirectory(const QByteArray &path, bool followLink, bool statHidden = false,
                                                  const char *fileAttribute = nullptr);
// The names alone, as listDirectory would list them, without reading any item's status.
std::optional<QList<QByteArray>> listDirectoryNames(const QByteArray &path, bool followLink);

// The names in `path` when reading them costs less than `lookups` existence tests there, judged by the
// directory's size on disk; an empty set where no directory is (nothing can lie inside); none when the
// directory is too large or cannot be read.
std::optional<QSet<QByteArray>> directoryNamesIfCheaper(const QByteArray &path, qsizetype lookups);

// True for kernel and virtual file systems (proc, sysfs, cgroup, …) whose trees are no user files.
bool isPseudoFileSystem(const QByteArray &path);

} // namespace zavik

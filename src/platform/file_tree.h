#pragma once

// Low-level pieces of the file manager that never replace an existing item. Each returns 0 or the
// errno of the first failing system call. Paths are the file system's own bytes.

#include <QByteArray>

#include <functional>

namespace zavik::filetree {

// Called with each source item before it is copied; a non-zero errno makes that item's copy fail.
using CopyFault = std::function<int(const QByteArray &sourcePath)>;

// rename(2) that fails with EEXIST instead of replacing; on file systems without RENAME_NOREPLACE a
// file is hard-linked into place (atomic) and a folder renamed after checking the name is free.
int renameWithoutReplacing(const QByteArray &from, const QByteArray &to);

// Copies a file, folder (recursively), symbolic link or FIFO to `to`, which must not exist, keeping
// permission bits, access and modification times and `user.*` extended attributes.
int copyTree(const QByteArray &from, const QByteArray &to, const CopyFault &fault = {});

// Removes an item and, for a folder, everything below it; symbolic links are removed, not followed.
int removeTree(const QByteArray &path);

// mkdir -p; an existing folder (or a link to one) is fine.
int createDirectories(const QByteArray &path, unsigned mode = 0777);

// A hidden name in `folder` for work in progress, unlikely to be taken.
QByteArray partialName(const QByteArray &folder, const char *suffix = "");

// The folder part of a path ("/a/b" → "/a", "b" → ".").
QByteArray parentOf(const QByteArray &path);

} // namespace zavik::filetree

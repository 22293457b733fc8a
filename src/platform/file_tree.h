#pragma once

// Low-level pieces of the file manager that never replace an existing item. Each returns 0 or the
// errno of the first failing system call. Paths are the file system's own bytes.

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace zavik::filetree {

// Called with each item of a walk once its type is known and before it is opened, copied or removed; a
// non-zero errno makes that item fail.
using ItemFault = std::function<int(const QByteArray &path)>;
// Asked between the pieces of a copy; true stops it there with ECANCELED.
using CopyAbandoned = std::function<bool()>;

// rename(2) that fails with EEXIST instead of replacing; on file systems without RENAME_NOREPLACE a
// file is hard-linked into place (atomic) and a folder renamed after checking the name is free.
int renameWithoutReplacing(const QByteArray &from, const QByteArray &to);

// Copies a file, folder (recursively), symbolic link or FIFO to `to`, which must not exist, keeping
// permission bits, access and modification times and `user.*` extended attributes. Below the two named
// folders every step is relative to its folder's descriptor and follows no link, so an inner folder
// swapped for a link fails the copy (ENOTDIR) instead of copying whatever the link points at.
int copyTree(const QByteArray &from, const QByteArray &to, const ItemFault &fault = {});

// A `user.*` attribute the copy could not give its item (a target without room or support for it); the
// copy itself goes on, since the file matters more than what is attached to it.
struct LostAttribute {
    QByteArray name;
    QByteArray value;
};

// The same, telling `lost` of every attribute the target refused. `attributeFault`, when given, is asked
// with each item's path before its attributes are written; a non-zero errno refuses them as the target would.
// `abandoned`, when given, is asked before each item and each piece of a file's bytes; what was copied
// until then is left for the caller to remove.
int copyTree(const QByteArray &from, const QByteArray &to, const ItemFault &fault, QList<LostAttribute> *lost,
             const ItemFault &attributeFault = {}, const CopyAbandoned &abandoned = {});

// Removes an item and, for a folder, everything below it; symbolic links are removed, not followed, even
// one swapped in for a folder while the removal runs.
int removeTree(const QByteArray &path, const ItemFault &fault = {});

// A folder as the file system knows it, whatever path leads there.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FolderIdentity &) const = default;
};

// The identity of the folder at `path`. A link there is followed only with `followLink`; without it,
// a link gives none.
std::optional<FolderIdentity> folderIdentity(const QByteArray &path, bool followLink = false);

// removeTree for the item `name` of the folder at `folderPath`, which is opened once, without following a
// link at its last component, and accepted only while it is the folder `expected`: a path swapped since
// the caller checked it fails with ESTALE and removes nothing. `trashInfo`, when set, names a file that
// goes from the "info" folder beside the checked folder once the item is gone (a trashed item's record),
// found from the open folder, never by path.
int removeTreeInCheckedFolder(const QByteArray &folderPath, FolderIdentity expected, const QByteArray &name,
                              const ItemFault &fault = {}, const QByteArray &trashInfo = {});

// mkdir -p. The part of the path that exists is taken as it resolves (an existing folder or a link to one
// is fine); each missing folder is made relative to its parent's descriptor and opened without following
// links, so a link put in its place is refused (ENOTDIR) rather than followed. `created`, when given,
// receives the real path of each folder made here, outermost first.
int createDirectories(const QByteArray &path, unsigned mode = 0777, QList<QByteArray> *created = nullptr);

// The real path (links resolved) of the longest leading part of `path` that exists, followed by the rest
// as written; empty when not even the first component can be resolved.
QByteArray realLocation(const QByteArray &path);

// A hidden name in `folder` for work in progress, unlikely to be taken.
QByteArray partialName(const QByteArray &folder, const char *suffix = "");

} // namespace zavik::filetree

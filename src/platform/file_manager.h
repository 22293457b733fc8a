#pragma once

#include "model/operation_log.h"
#include "platform/file_tree.h"
#include "platform/partial_file_notes.h"
#include "platform/platform_error.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace zavik {

// The file operations the organiser performs on a user's items. Nothing here ever replaces an existing
// item: a move or copy onto a taken name fails with EEXIST, and a move between file systems copies
// to a hidden name beside the destination, puts it in place, and only then removes the source.
// A path holding U+0000 or text the file system cannot hold exactly is refused with EINVAL, never
// shortened or altered into another item's name.
// A value type; copies share nothing but the fault hook and the notes of partial files.
class FileManager {
public:
    enum class Step { rename, copyItem, removeItem, readTags, writeTags };
    // Asked before each step with the item concerned; a non-zero errno makes the step fail as if the
    // system had answered so (EXDEV for a rename forces the cross-device path). A copy or removal asks
    // for every item of a folder once its type is known, before opening or removing it.
    using FaultHook = std::function<int(Step step, const QString &path)>;

    FileManager() = default;
    explicit FileManager(FaultHook faults) : m_faults(std::move(faults)) {}

    // True for anything at the path, including a dangling symbolic link.
    bool fileExists(const QString &path) const;
    // What is at the path itself (a link is not followed); none when nothing is. `isRegularFile` and
    // `isDirectory`, when given, tell whether it is a plain file or a folder.
    std::optional<FileIdentity> identity(const QString &path, bool *isRegularFile = nullptr,
                                         bool *isDirectory = nullptr) const;

    // With intermediate folders; a folder that already exists is no failure. `created`, when given,
    // receives each folder made here, outermost first.
    std::expected<void, PlatformError> createDirectory(const QString &path, QStringList *created = nullptr) const;
    // Removes a folder only while it is empty (ENOTEMPTY otherwise).
    std::expected<void, PlatformError> removeEmptyDirectory(const QString &path) const;
    // The real path (links resolved) of the longest leading part of `path` that exists, followed by the
    // rest as written; none when the path cannot be encoded exactly or nothing of it resolves.
    std::optional<QString> realLocation(const QString &path) const;
    // True when both paths lead to one existing folder, however either is spelt (links included).
    bool isSameFolder(const QString &first, const QString &second) const;
    // `lostTags`, when given, receives the tags a copy across devices could not take along (the target
    // holds no extended attributes, or no room for them); the item is moved or copied all the same.
    std::expected<void, PlatformError> moveItem(const QString &source, const QString &destination,
                                                QStringList *lostTags = nullptr) const;
    std::expected<void, PlatformError> copyItem(const QString &source, const QString &destination,
                                                QStringList *lostTags = nullptr) const;
    // Removes an item permanently (a folder with its contents).
    std::expected<void, PlatformError> removeItem(const QString &path) const;
    // A copy that removes only items lying directly in the Trash folder `filesFolder`, and only while that
    // path still leads to the folder `identity` the caller checked: anything else fails with ESTALE and
    // nothing is removed. The item's .trashinfo goes from the same Trash, found from the open folder.
    FileManager removingOnlyInTrashFolder(const QString &filesFolder, filetree::FolderIdentity identity) const;
    // A copy whose copies (also that of a move between file systems) stop between their pieces once
    // `abandoned` says so: what was written is removed, the source is left as it was, and the copy or move
    // fails with ECANCELED.
    FileManager abandoningCopiesWhen(filetree::CopyAbandoned abandoned) const;
    // A copy that notes in `notes` each partial file its copies and moves between file systems write, before
    // writing it, so that a start after a crash can take away what one under way left.
    FileManager notingPartialFilesIn(std::shared_ptr<const PartialFileNotes> notes) const;
    // The note of a partial file about to be written at `partialPath` (none without notes); it goes when
    // the returned object does, once the partial file has been put in place or removed.
    PartialFileNotes::Note notePartialFile(const QByteArray &partialPath) const;

    // Moves the item to the desktop Trash and returns where it now lies.
    std::expected<QString, PlatformError> trashItem(const QString &path) const;

    std::expected<QStringList, PlatformError> tagNames(const QString &path) const;
    std::expected<void, PlatformError> setTagNames(const QString &path, const QStringList &tags) const;

private:
    int fault(Step step, const QString &path) const { return m_faults ? m_faults(step, path) : 0; }
    // The walk's hook for one step, or none without a fault hook.
    filetree::ItemFault itemFault(Step step) const;
    int moveAcrossDevices(const QByteArray &source, const QByteArray &destination, QStringList *lostTags) const;
    // A copy of the tree at `partial`, telling `lostTags` of the tags it could not take along.
    int copyTree(const QByteArray &source, const QByteArray &partial, QStringList *lostTags) const;
    // A trashed item that leaves the Trash takes its .trashinfo file with it.
    void dropTrashInfo(const QString &formerTrashPath) const;

    struct CheckedFolder {
        QByteArray path;
        filetree::FolderIdentity identity;
    };

    FaultHook m_faults;
    std::optional<CheckedFolder> m_removalFolder;
    filetree::CopyAbandoned m_copyAbandoned;
    std::shared_ptr<const PartialFileNotes> m_partialFileNotes;
};

} // namespace zavik

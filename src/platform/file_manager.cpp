/*
 * Carries out file operations on single items and reports failures as PlatformError built from an
 * errno. Paths are first turned into exact bytes, and a path without such bytes is refused before
 * the file system is touched. Copies, and moves between file systems, build a partial item beside
 * the destination and rename it into place when complete. Optional settings (a removal folder, a
 * copy-abandoning callback, partial file notes) live in modified copies of the manager, so the one
 * they were derived from keeps its behaviour. Injected faults are asked before the real step and
 * take its place when they give an error.
 */
#include "platform/file_manager.h"

#include "model/path_components.h"
#include "platform/exact_path_bytes.h"
#include "platform/file_tags.h"
#include "platform/freedesktop_trash.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zavik {

namespace {

// cleanPath() drops a trailing slash first, so the name shown is taken from the item and not from
// an empty last component.
PlatformError failure(int error, PlatformOperation operation, const QString &path)
{
    return PlatformError::fromErrno(error, operation, displayedName(QDir::cleanPath(path)));
}

std::expected<void, PlatformError> result(int error, PlatformOperation operation, const QString &path)
{
    if (error == 0) return {};
    return std::unexpected(failure(error, operation, path));
}

// The bytes of one path, or the EINVAL failure of `operation` for a path they would not name exactly.
std::expected<QByteArray, PlatformError> bytesOf(const QString &path, PlatformOperation operation)
{
    if (std::optional<QByteArray> bytes = exactPathBytes(path)) return *std::move(bytes);
    return std::unexpected(failure(EINVAL, operation, path));
}

} // namespace

// lstat() looks at the item itself, so a symbolic link counts as existing even when its target is
// gone.
bool FileManager::fileExists(const QString &path) const
{
    const std::optional<QByteArray> bytes = exactPathBytes(path);
    struct stat info {};
    return bytes && !bytes->isEmpty() && lstat(bytes->constData(), &info) == 0;
}

// Describes a symbolic link itself, not its target. The two output flags are written only on
// success; after none they hold whatever the caller put there.
std::optional<FileIdentity> FileManager::identity(const QString &path, bool *isRegularFile, bool *isDirectory) const
{
    const std::optional<QByteArray> bytes = exactPathBytes(path);
    struct stat info {};
    if (!bytes || bytes->isEmpty() || lstat(bytes->constData(), &info) != 0) return std::nullopt;
    if (isRegularFile) *isRegularFile = S_ISREG(info.st_mode);
    if (isDirectory) *isDirectory = S_ISDIR(info.st_mode);
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
                        qint32(info.st_mtim.tv_nsec)};
}

std::expected<void, PlatformError> FileManager::createDirectory(const QString &path, QStringList *created) const
{
    const auto bytes = bytesOf(path, PlatformOperation::createFolder);
    if (!bytes) return std::unexpected(bytes.error());
    QList<QByteArray> made;
    // Without `created` no list is passed, so `made` stays empty and the loop below never touches
    // the null pointer. Folders noted in `made` are handed on even when a later one failed,
    // letting the caller know what was left behind.
    const int error = filetree::createDirectories(*bytes, 0777, created ? &made : nullptr);
    for (const QByteArray &folder : std::as_const(made))
        created->append(QFile::decodeName(folder));
    return result(error, PlatformOperation::createFolder, path);
}

std::expected<void, PlatformError> FileManager::removeEmptyDirectory(const QString &path) const
{
    const auto bytes = bytesOf(path, PlatformOperation::removeFolder);
    if (!bytes) return std::unexpected(bytes.error());
    // rmdir() itself refuses a folder that still holds something, so no separate check that could
    // be outdated is needed.
    return result(rmdir(bytes->constData()) == 0 ? 0 : errno, PlatformOperation::removeFolder, path);
}

bool FileManager::isSameFolder(const QString &first, const QString &second) const
{
    const std::optional<QByteArray> firstBytes = exactPathBytes(first);
    const std::optional<QByteArray> secondBytes = exactPathBytes(second);
    if (!firstBytes || !secondBytes) return false;
    // A folder has one inode however it is reached: no need to resolve each path component by component.
    const auto identity = filetree::folderIdentity(*firstBytes, true);
    // The first test matters: two folders that both have no identity would otherwise compare
    // equal.
    return identity && identity == filetree::folderIdentity(*secondBytes, true);
}

std::optional<QString> FileManager::realLocation(const QString &path) const
{
    const std::optional<QByteArray> bytes = exactPathBytes(path);
    if (!bytes) return std::nullopt;
    const QByteArray real = filetree::realLocation(*bytes);
    if (real.isEmpty()) return std::nullopt;
    return QFile::decodeName(real);
}

// Tries a plain rename first and copies only when that reports EXDEV, meaning the two paths lie on
// different file systems. An injected EXDEV takes the copying route as well. Once the item has
// moved, the info file it may have had in the Trash is dropped.
std::expected<void, PlatformError> FileManager::moveItem(const QString &source, const QString &destination,
                                                         QStringList *lostTags) const
{
    const auto from = bytesOf(source, PlatformOperation::move);
    if (!from) return std::unexpected(from.error());
    const auto to = bytesOf(destination, PlatformOperation::move);
    if (!to) return std::unexpected(to.error());
    int error = fault(Step::rename, source);
    if (error == 0) error = filetree::renameWithoutReplacing(*from, *to);
    if (error == EXDEV) error = moveAcrossDevices(*from, *to, lostTags);
    if (error == 0) dropTrashInfo(source);
    return result(error, PlatformOperation::move, source);
}

int FileManager::copyTree(const QByteArray &source, const QByteArray &partial, QStringList *lostTags) const
{
    QList<filetree::LostAttribute> lost;
    const int error = filetree::copyTree(source, partial, itemFault(Step::copyItem), &lost, itemFault(Step::writeTags),
                                         m_copyAbandoned);
    // Of the attributes that could not be kept, only the tags are reported, each tag once however
    // many items lost it. They are collected even when the copy failed.
    if (lostTags)
        for (const filetree::LostAttribute &attribute : std::as_const(lost))
            if (attribute.name == filetags::attributeName)
                for (const QString &tag : filetags::decode(attribute.value))
                    if (!lostTags->contains(tag)) lostTags->append(tag);
    return error;
}

// Copies to a partial name, renames that into place, and only then removes the source, so a
// failure up to the rename leaves the source whole. Returns 0 or an errno.
int FileManager::moveAcrossDevices(const QByteArray &source, const QByteArray &destination, QStringList *lostTags) const
{
    struct stat info {};
    if (lstat(source.constData(), &info) != 0) return errno;
    struct stat existing {};
    if (lstat(destination.constData(), &existing) == 0) return EEXIST; // fail before copying anything
    // The partial item shares the destination's folder so that the final rename stays within one
    // file system and cannot fail with EXDEV again.
    const QByteArray partial = filetree::partialName(parentPath(destination));
    // Held in scope until the partial item has been renamed or removed.
    const PartialFileNotes::Note note = notePartialFile(partial);
    int error = copyTree(source, partial, lostTags);
    if (error == 0) error = filetree::renameWithoutReplacing(partial, destination);
    if (error != 0) {
        filetree::removeTree(partial); // the source was not touched
        return error;
    }
    // The complete copy stays even if this stops half-way.
    if (S_ISDIR(info.st_mode)) return filetree::removeTree(source, itemFault(Step::removeItem));
    if (unlink(source.constData()) != 0) {
        // Saved at once, because removing the destination makes system calls that may overwrite
        // errno.
        const int unlinkError = errno;
        filetree::removeTree(destination); // the source is whole: leave things as they were
        return unlinkError;
    }
    return 0;
}

std::expected<void, PlatformError> FileManager::copyItem(const QString &source, const QString &destination,
                                                         QStringList *lostTags) const
{
    const auto from = bytesOf(source, PlatformOperation::copy);
    if (!from) return std::unexpected(from.error());
    const auto to = bytesOf(destination, PlatformOperation::copy);
    if (!to) return std::unexpected(to.error());
    struct stat existing {};
    // Spares a copy that is bound to fail. A destination that appears while copying is still
    // caught by the rename below, which does not replace.
    if (lstat(to->constData(), &existing) == 0) return result(EEXIST, PlatformOperation::copy, source);
    const QByteArray partial = filetree::partialName(parentPath(*to));
    const PartialFileNotes::Note note = notePartialFile(partial);
    int error = copyTree(*from, partial, lostTags);
    if (error == 0) error = filetree::renameWithoutReplacing(partial, *to);
    if (error != 0) filetree::removeTree(partial);
    return result(error, PlatformOperation::copy, source);
}

std::expected<void, PlatformError> FileManager::removeItem(const QString &path) const
{
    const auto bytes = bytesOf(path, PlatformOperation::remove);
    if (!bytes) return std::unexpected(bytes.error());
    // Confined removal: with "/t/files" as the checked folder, "/t/files/a" passes the name "a"
    // and the info name "a.trashinfo" on, while "/t/other/a" ends in ESTALE with nothing removed.
    // The parent is compared byte for byte, so another spelling of the same folder is refused too.
    if (m_removalFolder) {
        // The folder is opened once and compared with what was checked; a path that leads anywhere else
        // now is refused, never followed.
        const QByteArray name = lastPathComponent(*bytes);
        const int error = parentPath(*bytes) != m_removalFolder->path
                              ? ESTALE
                              : filetree::removeTreeInCheckedFolder(m_removalFolder->path, m_removalFolder->identity,
                                                                    name, itemFault(Step::removeItem),
                                                                    name + ".trashinfo");
        return result(error, PlatformOperation::remove, path);
    }
    const int error = filetree::removeTree(*bytes, itemFault(Step::removeItem));
    if (error == 0) dropTrashInfo(path);
    return result(error, PlatformOperation::remove, path);
}

// Only removeItem() looks at this folder. If it has no exact bytes, an empty path is stored
// instead of leaving the setting out, so the returned manager still takes the confined branch.
FileManager FileManager::removingOnlyInTrashFolder(const QString &filesFolder, filetree::FolderIdentity identity) const
{
    FileManager confined = *this;
    confined.m_removalFolder = CheckedFolder{exactPathBytes(filesFolder).value_or(QByteArray()), identity};
    return confined;
}

// The callback is handed to copyTree(), so it concerns copies and moves between file systems; a
// move done by plain rename never asks it.
FileManager FileManager::abandoningCopiesWhen(filetree::CopyAbandoned abandoned) const
{
    FileManager abandoning = *this;
    abandoning.m_copyAbandoned = std::move(abandoned);
    return abandoning;
}

FileManager FileManager::notingPartialFilesIn(std::shared_ptr<const PartialFileNotes> notes) const
{
    FileManager noting = *this;
    noting.m_partialFileNotes = std::move(notes);
    return noting;
}

PartialFileNotes::Note FileManager::notePartialFile(const QByteArray &partialPath) const
{
    // Without notes an empty Note is returned, so callers hold one either way.
    return m_partialFileNotes ? m_partialFileNotes->note(partialPath) : PartialFileNotes::Note();
}

std::expected<QString, PlatformError> FileManager::trashItem(const QString &path) const
{
    // Putting an item in the Trash is a rename into it, so the rename fault stands for it too.
    if (const int error = fault(Step::rename, path))
        return std::unexpected(failure(error, PlatformOperation::move, path));
    return FreedesktopTrash().trashItem(path);
}

std::expected<QStringList, PlatformError> FileManager::tagNames(const QString &path) const
{
    const auto bytes = bytesOf(path, PlatformOperation::readTags);
    if (!bytes) return std::unexpected(bytes.error());
    // Asked before the read, so an injected error is reported exactly like one from the file
    // system.
    if (const int error = fault(Step::readTags, path))
        return std::unexpected(failure(error, PlatformOperation::readTags, path));
    auto tags = filetags::read(*bytes);
    if (!tags) return std::unexpected(failure(tags.error(), PlatformOperation::readTags, path));
    return *tags;
}

std::expected<void, PlatformError> FileManager::setTagNames(const QString &path, const QStringList &tags) const
{
    const auto bytes = bytesOf(path, PlatformOperation::writeTags);
    if (!bytes) return std::unexpected(bytes.error());
    int error = fault(Step::writeTags, path);
    if (error == 0) error = filetags::write(*bytes, tags);
    return result(error, PlatformOperation::writeTags, path);
}

// The returned function captures `this` and must not outlive this manager; the callers here pass
// it straight into a single call. With no faults set it is empty, which spares decoding a path for
// every item.
filetree::ItemFault FileManager::itemFault(Step step) const
{
    if (!m_faults) return {};
    return [this, step](const QByteArray &item) { return fault(step, QFile::decodeName(item)); };
}

void FileManager::dropTrashInfo(const QString &formerTrashPath) const
{
    // Nearly every move is ruled out by its folder's name, before the Trash locations are worked out.
    if (!FreedesktopTrash::liesInFilesFolder(formerTrashPath)) return;
    // The result of the removal is ignored: the item itself has already been moved or removed, and
    // a leftover info file does not turn that into a failure.
    if (const std::optional<QString> info = FreedesktopTrash().infoFileFor(formerTrashPath)) QFile::remove(*info);
}

} // namespace zavik

#include "platform/file_manager.h"

#include "platform/file_tags.h"
#include "platform/file_tree.h"
#include "platform/freedesktop_trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zavik {

namespace {

QString nameOf(const QString &path)
{
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    return name.isEmpty() ? path : name;
}

std::expected<void, PlatformError> result(int error, const char *operation, const QString &path)
{
    if (error == 0) return {};
    return std::unexpected(PlatformError::fromErrno(error, QString::fromLatin1(operation), nameOf(path)));
}

} // namespace

bool FileManager::fileExists(const QString &path) const
{
    struct stat info {};
    return !path.isEmpty() && lstat(QFile::encodeName(path).constData(), &info) == 0;
}

std::expected<void, PlatformError> FileManager::createDirectory(const QString &path) const
{
    return result(filetree::createDirectories(QFile::encodeName(path)), "create the folder", path);
}

std::expected<void, PlatformError> FileManager::moveItem(const QString &source, const QString &destination) const
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    int error = fault(Step::rename, source);
    if (error == 0) error = filetree::renameWithoutReplacing(from, to);
    if (error == EXDEV) error = moveAcrossDevices(from, to);
    if (error == 0) dropTrashInfo(source);
    return result(error, "move", source);
}

int FileManager::moveAcrossDevices(const QByteArray &source, const QByteArray &destination) const
{
    struct stat info {};
    if (lstat(source.constData(), &info) != 0) return errno;
    struct stat existing {};
    if (lstat(destination.constData(), &existing) == 0) return EEXIST; // fail before copying anything
    const QByteArray partial = filetree::partialName(filetree::parentOf(destination));
    const auto copyFault = [this](const QByteArray &item) { return fault(Step::copyItem, QFile::decodeName(item)); };
    int error = filetree::copyTree(source, partial, copyFault);
    if (error == 0) error = filetree::renameWithoutReplacing(partial, destination);
    if (error != 0) {
        filetree::removeTree(partial); // the source was not touched
        return error;
    }
    if (S_ISDIR(info.st_mode))
        return filetree::removeTree(source); // the complete copy stays even if this stops half-way
    if (unlink(source.constData()) != 0) {
        const int unlinkError = errno;
        filetree::removeTree(destination); // the source is whole: leave things as they were
        return unlinkError;
    }
    return 0;
}

std::expected<void, PlatformError> FileManager::copyItem(const QString &source, const QString &destination) const
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    struct stat existing {};
    if (lstat(to.constData(), &existing) == 0) return result(EEXIST, "copy", source);
    const QByteArray partial = filetree::partialName(filetree::parentOf(to));
    const auto copyFault = [this](const QByteArray &item) { return fault(Step::copyItem, QFile::decodeName(item)); };
    int error = filetree::copyTree(from, partial, copyFault);
    if (error == 0) error = filetree::renameWithoutReplacing(partial, to);
    if (error != 0) filetree::removeTree(partial);
    return result(error, "copy", source);
}

std::expected<void, PlatformError> FileManager::removeItem(const QString &path) const
{
    const int error = filetree::removeTree(QFile::encodeName(path));
    if (error == 0) dropTrashInfo(path);
    return result(error, "remove", path);
}

std::expected<QString, PlatformError> FileManager::trashItem(const QString &path) const
{
    return FreedesktopTrash().trashItem(path);
}

std::expected<QStringList, PlatformError> FileManager::tagNames(const QString &path) const
{
    if (const int error = fault(Step::readTags, path))
        return std::unexpected(PlatformError::fromErrno(error, QStringLiteral("read the tags of"), nameOf(path)));
    auto tags = filetags::read(QFile::encodeName(path));
    if (!tags)
        return std::unexpected(
            PlatformError::fromErrno(tags.error(), QStringLiteral("read the tags of"), nameOf(path)));
    return *tags;
}

std::expected<void, PlatformError> FileManager::setTagNames(const QString &path, const QStringList &tags) const
{
    int error = fault(Step::writeTags, path);
    if (error == 0) error = filetags::write(QFile::encodeName(path), tags);
    return result(error, "write the tags of", path);
}

void FileManager::dropTrashInfo(const QString &formerTrashPath) const
{
    if (const std::optional<QString> info = FreedesktopTrash().infoFileFor(formerTrashPath)) QFile::remove(*info);
}

} // namespace zavik

/*
 * Copies the staged file into the target's own folder and renames it over the target, with an
 * error return at each stage before the rename. The staged file is only read; removing it is left
 * to the caller.
 */
#include "updates/update_installation.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Renaming changes the folder, not the file, so for "/opt/z/zavik" it is "/opt/z" that must be
// writable.
bool mayReplaceExecutable(const QString &target)
{
    return ::access(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), W_OK) == 0;
}

std::expected<void, UpdateError> replaceExecutable(const QString &staged, const QString &target,
                                                   const std::function<bool(const QString &)> &mayReplace)
{
    if (!mayReplace(target)) return std::unexpected(UpdateError{UpdateError::Kind::notPermitted, target});
    const QString folder = QFileInfo(target).absolutePath();
    // In the target's folder because a rename cannot cross file systems, and the cache may be on
    // another one.
    const QString temporary = folder + QStringLiteral("/.zavik-update-") + QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray nativeTemporary = QFile::encodeName(temporary);

    QFile source(staged);
    if (!source.open(QIODevice::ReadOnly)) return std::unexpected(UpdateError{UpdateError::Kind::cannotStore, staged});
    // Not executable until the copy is complete; the mode is widened after the last write.
    const int fd =
        ::open(nativeTemporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        const UpdateError::Kind kind = (errno == EACCES || errno == EPERM || errno == EROFS)
                                           ? UpdateError::Kind::notPermitted
                                           : UpdateError::Kind::cannotStore;
        return std::unexpected(UpdateError{kind, kind == UpdateError::Kind::notPermitted ? target : temporary});
    }
    bool written = true;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (qint64 read; written && (read = source.read(chunk.data(), chunk.size())) != 0;) {
        if (read < 0) {
            written = false;
            break;
        }
        for (qint64 done = 0; written && done < read;) {
            // A write may take less than it was given: if 40000 of 65536 bytes go out, the next
            // turn sends the other 25536.
            const ssize_t n = ::write(fd, chunk.constData() + done, size_t(read - done));
            if (n < 0 && errno == EINTR) continue;
            written = n > 0;
            done += n;
        }
    }
    // Synced before the rename, or a crash could leave the target's name on an incomplete file.
    written = written && ::fsync(fd) == 0 && ::fchmod(fd, 0755) == 0;
    // The close comes first in the expression, so the descriptor is released even when writing
    // failed.
    written = (::close(fd) == 0) && written;
    // The running process keeps the old file's contents; only the name moves to the new one.
    if (!written || ::rename(nativeTemporary.constData(), QFile::encodeName(target).constData()) != 0) {
        ::unlink(nativeTemporary.constData());
        return std::unexpected(UpdateError{UpdateError::Kind::cannotStore, target});
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

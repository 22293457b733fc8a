#include <functional>
#include "platform/file_tree.h"

#include <QUuid>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <memory>

namespace zavik::filetree {

namespace {

int errnoOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

QByteArray join(const QByteArray &folder, const char *name)
{
    QByteArray path = folder;
    if (!path.endsWith('/')) path += '/';
    return path + name;
}

// Only the user namespace: the others need privileges or describe the source file itself.
void copyUserAttributes(int fromFd, int toFd)
{
    const ssize_t listSize = flistxattr(fromFd, nullptr, 0);
    if (listSize <= 0) return;
    QByteArray names(listSize, '\0');
    const ssize_t got = flistxattr(fromFd, names.data(), names.size());
    if (got <= 0) return;
    for (const QByteArray &name : names.left(got).split('\0')) {
        if (!name.startsWith("user.")) continue;
        const ssize_t valueSize = fgetxattr(fromFd, name.constData(), nullptr, 0);
        if (valueSize < 0) continue;
        QByteArray value(valueSize, '\0');
        const ssize_t read = fgetxattr(fromFd, name.constData(), value.data(), value.size());
        if (read >= 0)
            fsetxattr(toFd, name.constData(), value.constData(), read, 0); // a target without xattrs keeps none
    }
}

int copyBytes(int in, int out)
{
    bool useRange = true;
    char buffer[1 << 16];
    for (;;) {
        if (useRange) {
            const ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n > 0) continue;
            if (n == 0) return 0;
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM)
                return errno;
            useRange = false; // nothing was written yet by the failing call; carry on by hand
        }
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer + done, n - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
    }
}

struct FdCloser {
    int fd = -1;
    ~FdCloser()
    {
        if (fd >= 0) close(fd);
    }
};

int copyFile(const QByteArray &from, const QByteArray &to, const struct stat &info)
{
    FdCloser in{open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    if (in.fd < 0) return errno;
    // Private until complete; the source's mode is applied last.
    FdCloser out{open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (out.fd < 0) return errno;
    if (const int error = copyBytes(in.fd, out.fd)) return error;
    copyUserAttributes(in.fd, out.fd);
    if (fchmod(out.fd, info.st_mode & 07777) != 0) return errno;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (futimens(out.fd, times) != 0) return errno;
    const int fd = out.fd;
    out.fd = -1;
    return close(fd) == 0 ? 0 : errno; // a failed close can mean lost data on network file systems
}

// Calls `visit` for every entry of the folder but "." and "..", stopping at the first error (an errno value);
// the folder is closed before returning so a caller can remove it.
int forEachChild(const QByteArray &folder, const std::function<int(const char *)> &visit)
{
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(folder.constData()), closedir);
    if (!dir) return errno;
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(dir.get());
        if (!entry) return errno;
        if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0) continue;
        if (const int error = visit(entry->d_name)) return error;
    }
}

int copyFolder(const QByteArray &from, const QByteArray &to, const struct stat &info, const CopyFault &fault)
{
    if (mkdir(to.constData(), 0700) != 0) return errno;
    if (const int error = forEachChild(from, [&](const char *name) { return copyTree(join(from, name), join(to, name), fault); }))
        return error;
    FdCloser in{open(from.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    FdCloser out{open(to.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (in.fd >= 0 && out.fd >= 0) copyUserAttributes(in.fd, out.fd);
    if (chmod(to.constData(), info.st_mode & 07777) != 0) return errno;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    return utimensat(AT_FDCWD, to.constData(), times, 0) == 0 ? 0 : errno;
}

int copyLink(const QByteArray &from, const QByteArray &to, const struct stat &info)
{
    QByteArray target(info.st_size > 0 ? info.st_size + 1 : 4096, '\0');
    const ssize_t n = readlink(from.constData(), target.data(), target.size());
    if (n < 0) return errno;
    target.truncate(n);
    if (symlink(target.constData(), to.constData()) != 0) return errno;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

} // namespace

int renameWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat info {};
    if (lstat(from.constData(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) {
        if (link(from.constData(), to.constData()) == 0) {
            unlink(from.constData());
            return 0;
        }
        if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    }
    // Last resort on file systems that offer neither (FAT): a short window between test and rename.
    struct stat existing {};
    if (lstat(to.constData(), &existing) == 0) return EEXIST;
    return rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

int copyTree(const QByteArray &from, const QByteArray &to, const CopyFault &fault)
{
    struct stat info {};
    if (lstat(from.constData(), &info) != 0) return errno;
    if (fault) {
        if (const int error = fault(from)) return error;
    }
    if (S_ISREG(info.st_mode)) return copyFile(from, to, info);
    if (S_ISDIR(info.st_mode)) return copyFolder(from, to, info, fault);
    if (S_ISLNK(info.st_mode)) return copyLink(from, to, info);
    if (S_ISFIFO(info.st_mode)) return mkfifo(to.constData(), info.st_mode & 07777) == 0 ? 0 : errno;
    return EOPNOTSUPP; // devices and sockets are not documents
}

int removeTree(const QByteArray &path)
{
    struct stat info {};
    if (lstat(path.constData(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return unlink(path.constData()) == 0 ? 0 : errno;
    if (const int error = forEachChild(path, [&](const char *name) { return removeTree(join(path, name)); }))
        return error;
    return rmdir(path.constData()) == 0 ? 0 : errnoOr(EIO);
}

int createDirectories(const QByteArray &path, unsigned mode)
{
    if (path.isEmpty()) return ENOENT;
    struct stat info {};
    if (stat(path.constData(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    QByteArray current = path.startsWith('/') ? QByteArray("/") : QByteArray();
    for (const QByteArray &part : path.split('/')) {
        if (part.isEmpty()) continue;
        current = current.isEmpty() ? part : join(current, part.constData());
        if (mkdir(current.constData(), mode) == 0) continue;
        if (errno != EEXIST) return errno;
        if (stat(current.constData(), &info) != 0) return errno;
        if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    }
    return 0;
}

QByteArray partialName(const QByteArray &folder, const char *suffix)
{
    return join(folder, ".zavik-partial-") + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + suffix;
}

QByteArray parentOf(const QByteArray &path)
{
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    if (slash < 0) return ".";
    if (slash == 0) return "/";
    return trimmed.left(slash);
}

} // namespace zavik::filetree

#include "platform/file_tree.h"

#include "model/path_components.h"
#include "platform/owned_descriptor.h"
#include "platform/partial_file_name.h"

#include <QList>
#include <QUuid>

#include <cerrno>
#include <cstdlib>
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

// What a copy carries along from one item to the next.
struct CopyContext {
    ItemFault fault;
    ItemFault attributeFault;
    QList<LostAttribute> *lost = nullptr;
    CopyAbandoned abandoned;

    bool isAbandoned() const { return abandoned && abandoned(); }
};

// Only the user namespace: the others need privileges or describe the source file itself. A target that
// refuses one (no support, no room) keeps none of it; the copy is told which.
void copyUserAttributes(int fromFd, int toFd, const QByteArray &fromPath, const CopyContext &context)
{
    const ssize_t listSize = flistxattr(fromFd, nullptr, 0);
    if (listSize <= 0) return;
    QByteArray names(listSize, '\0');
    const ssize_t got = flistxattr(fromFd, names.data(), names.size());
    if (got <= 0) return;
    const int refused = context.attributeFault ? context.attributeFault(fromPath) : 0;
    for (const QByteArray &name : names.left(got).split('\0')) {
        if (!name.startsWith("user.")) continue;
        const ssize_t valueSize = fgetxattr(fromFd, name.constData(), nullptr, 0);
        if (valueSize < 0) continue;
        QByteArray value(valueSize, '\0');
        const ssize_t read = fgetxattr(fromFd, name.constData(), value.data(), value.size());
        if (read < 0) continue;
        value.truncate(read);
        if (refused == 0 && fsetxattr(toFd, name.constData(), value.constData(), value.size(), 0) == 0) continue;
        if (context.lost) context.lost->append({name, value});
    }
}

// Pieces small enough that a copy which is asked to stop does so within moments, even across volumes.
constexpr size_t copyPieceBytes = 1 << 24;

int copyBytes(int in, int out, const CopyContext &context)
{
    bool useRange = true;
    char buffer[1 << 16];
    for (;;) {
        if (context.isAbandoned()) return ECANCELED;
        if (useRange) {
            const ssize_t n = copy_file_range(in, nullptr, out, nullptr, copyPieceBytes, 0);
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

using Folder = std::unique_ptr<DIR, int (*)(DIR *)>;

// The folder `name` of the folder open as `at`; a link or anything else there fails with ENOTDIR (ELOOP on
// some file systems).
Folder openFolder(int at, const char *name)
{
    const int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Folder(nullptr, closedir);
    DIR *dir = fdopendir(fd);
    if (!dir) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return Folder(dir, closedir);
}

// The folder a walk starts from, opened as named, and the last component of `path` inside it.
struct WalkStart {
    OwnedDescriptor folder;
    QByteArray name;
    int error = 0;
};

WalkStart walkStart(const QByteArray &path)
{
    WalkStart start;
    start.name = lastPathComponent(path);
    // "." and ".." name a folder by its place in another, never an item that can be walked on its own.
    if (start.name.isEmpty() || start.name == "." || start.name == "..") {
        start.error = EINVAL;
        return start;
    }
    start.folder.fd = open(parentPath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (start.folder.fd < 0) start.error = errno;
    return start;
}

// Calls `visit` for every entry of the folder but "." and "..", stopping at the first error (an errno value).
int forEachChild(DIR *folder, const std::function<int(const char *)> &visit)
{
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(folder);
        if (!entry) return errno;
        if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0) continue;
        if (const int error = visit(entry->d_name)) return error;
    }
}

int copyFile(int fromFolder, const char *fromName, int toFolder, const char *toName, const QByteArray &fromPath,
             const struct stat &info, const CopyContext &context)
{
    OwnedDescriptor in{openat(fromFolder, fromName, O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    if (in.fd < 0) return errno;
    // Private until complete; the source's mode is applied last.
    OwnedDescriptor out{openat(toFolder, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (out.fd < 0) return errno;
    if (const int error = copyBytes(in.fd, out.fd, context)) return error;
    copyUserAttributes(in.fd, out.fd, fromPath, context);
    if (fchmod(out.fd, info.st_mode & 07777) != 0) return errno;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (futimens(out.fd, times) != 0) return errno;
    const int fd = out.fd;
    out.fd = -1;
    return close(fd) == 0 ? 0 : errno; // a failed close can mean lost data on network file systems
}

int copyEntry(int fromFolder, const char *fromName, int toFolder, const char *toName, const QByteArray &fromPath,
              const CopyContext &context);

int copyFolder(int fromFolder, const char *fromName, int toFolder, const char *toName, const QByteArray &fromPath,
               const struct stat &info, const CopyContext &context)
{
    const Folder in = openFolder(fromFolder, fromName);
    if (!in) return errno;
    if (mkdirat(toFolder, toName, 0700) != 0) return errno;
    const Folder out = openFolder(toFolder, toName);
    if (!out) return errno;
    const int inFd = dirfd(in.get());
    const int outFd = dirfd(out.get());
    if (const int error = forEachChild(in.get(), [&](const char *name) {
            return copyEntry(inFd, name, outFd, name, join(fromPath, name), context);
        }))
        return error;
    copyUserAttributes(inFd, outFd, fromPath, context);
    if (fchmod(outFd, info.st_mode & 07777) != 0) return errno;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    return futimens(outFd, times) == 0 ? 0 : errno;
}

int copyLink(int fromFolder, const char *fromName, int toFolder, const char *toName, const struct stat &info)
{
    QByteArray target(info.st_size > 0 ? info.st_size + 1 : 4096, '\0');
    const ssize_t n = readlinkat(fromFolder, fromName, target.data(), target.size());
    if (n < 0) return errno;
    target.truncate(n);
    if (symlinkat(target.constData(), toFolder, toName) != 0) return errno;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    utimensat(toFolder, toName, times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

int copyEntry(int fromFolder, const char *fromName, int toFolder, const char *toName, const QByteArray &fromPath,
              const CopyContext &context)
{
    struct stat info {};
    if (fstatat(fromFolder, fromName, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (context.fault) {
        if (const int error = context.fault(fromPath)) return error;
    }
    if (context.isAbandoned()) return ECANCELED;
    if (S_ISREG(info.st_mode)) return copyFile(fromFolder, fromName, toFolder, toName, fromPath, info, context);
    if (S_ISDIR(info.st_mode)) return copyFolder(fromFolder, fromName, toFolder, toName, fromPath, info, context);
    if (S_ISLNK(info.st_mode)) return copyLink(fromFolder, fromName, toFolder, toName, info);
    if (S_ISFIFO(info.st_mode)) return mkfifoat(toFolder, toName, info.st_mode & 07777) == 0 ? 0 : errno;
    return EOPNOTSUPP; // devices and sockets are not documents
}

int removeEntry(int folder, const char *name, const QByteArray &path, const ItemFault &fault)
{
    struct stat info {};
    if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (fault) {
        if (const int error = fault(path)) return error;
    }
    if (S_ISDIR(info.st_mode)) {
        const Folder inner = openFolder(folder, name);
        if (inner) {
            const int innerFd = dirfd(inner.get());
            if (const int error = forEachChild(inner.get(), [&](const char *child) {
                    return removeEntry(innerFd, child, join(path, child), fault);
                }))
                return error;
            return unlinkat(folder, name, AT_REMOVEDIR) == 0 ? 0 : errnoOr(EIO);
        }
        // No longer a folder: whatever was put in its place is removed itself, never what it points at.
        if (errno != ELOOP && errno != ENOTDIR) return errno;
    }
    return unlinkat(folder, name, 0) == 0 ? 0 : errno;
}

// The longest leading part of a path that resolves, as its real path, and the components after it.
struct ResolvedPath {
    QByteArray real; // empty when nothing resolves
    QList<QByteArray> rest;
};

ResolvedPath resolvedLeadingPart(const QByteArray &path)
{
    ResolvedPath resolved;
    QByteArray leading = path.isEmpty() ? QByteArray(".") : path;
    for (;;) {
        if (char *real = realpath(leading.constData(), nullptr)) {
            resolved.real = real;
            free(real);
            return resolved;
        }
        const QByteArray parent = parentPath(leading);
        if (parent == leading) return resolved;
        resolved.rest.prepend(lastPathComponent(leading));
        leading = parent;
    }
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

int copyTree(const QByteArray &from, const QByteArray &to, const ItemFault &fault)
{
    return copyTree(from, to, fault, nullptr);
}

int copyTree(const QByteArray &from, const QByteArray &to, const ItemFault &fault, QList<LostAttribute> *lost,
             const ItemFault &attributeFault, const CopyAbandoned &abandoned)
{
    const WalkStart source = walkStart(from);
    if (source.error != 0) return source.error;
    const WalkStart target = walkStart(to);
    if (target.error != 0) return target.error;
    return copyEntry(source.folder.fd, source.name.constData(), target.folder.fd, target.name.constData(), from,
                     CopyContext{fault, attributeFault, lost, abandoned});
}

int removeTree(const QByteArray &path, const ItemFault &fault)
{
    const WalkStart start = walkStart(path);
    if (start.error != 0) return start.error;
    return removeEntry(start.folder.fd, start.name.constData(), path, fault);
}

std::optional<FolderIdentity> folderIdentity(const QByteArray &path, bool followLink)
{
    struct stat info {};
    if (path.isEmpty() || (followLink ? stat(path.constData(), &info) : lstat(path.constData(), &info)) != 0 ||
        !S_ISDIR(info.st_mode))
        return std::nullopt;
    return FolderIdentity{info.st_dev, info.st_ino};
}

int removeTreeInCheckedFolder(const QByteArray &folderPath, FolderIdentity expected, const QByteArray &name,
                              const ItemFault &fault, const QByteArray &trashInfo)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/')) return EINVAL;
    const OwnedDescriptor folder{open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (folder.fd < 0) return errno == ENOTDIR || errno == ELOOP ? ESTALE : errno;
    struct stat opened {};
    if (fstat(folder.fd, &opened) != 0) return errno;
    if (FolderIdentity{opened.st_dev, opened.st_ino} != expected) return ESTALE;
    if (const int error = removeEntry(folder.fd, name.constData(), join(folderPath, name.constData()), fault))
        return error;
    if (trashInfo.isEmpty()) return 0;
    // ".." of the open folder is the folder that holds it now, wherever the path above it leads.
    const OwnedDescriptor trash{openat(folder.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (trash.fd < 0) return 0;
    const OwnedDescriptor info{openat(trash.fd, "info", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (info.fd >= 0) unlinkat(info.fd, trashInfo.constData(), 0); // a missing record is no failure
    return 0;
}

int createDirectories(const QByteArray &path, unsigned mode, QList<QByteArray> *created)
{
    if (path.isEmpty()) return ENOENT;
    // Nearly always the folder is there already: one stat instead of resolving every component.
    if (folderIdentity(path, true)) return 0;
    const ResolvedPath resolved = resolvedLeadingPart(path);
    if (resolved.real.isEmpty()) return ENOENT;
    OwnedDescriptor folder{open(resolved.real.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (folder.fd < 0) return errno;
    QByteArray reached = resolved.real;
    for (const QByteArray &part : resolved.rest) {
        if (part.isEmpty()) continue;
        reached = join(reached, part.constData());
        if (mkdirat(folder.fd, part.constData(), mode) == 0) {
            if (created) created->append(reached);
        } else if (errno != EEXIST) {
            return errno;
        }
        OwnedDescriptor next{openat(folder.fd, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        if (next.fd < 0) return errno;
        std::swap(folder.fd, next.fd);
    }
    return 0;
}

QByteArray realLocation(const QByteArray &path)
{
    const ResolvedPath resolved = resolvedLeadingPart(path);
    if (resolved.real.isEmpty() || resolved.rest.isEmpty()) return resolved.real;
    return join(resolved.real, resolved.rest.join('/').constData());
}

QByteArray partialName(const QByteArray &folder, const char *suffix)
{
    return join(folder, partialNamePrefix) + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + suffix;
}

} // namespace zavik::filetree

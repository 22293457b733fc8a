#include "platform/folder_access.h"

#include <unistd.h>

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>

namespace zavik {

namespace {

FolderAccess fromErrno(int code)
{
    return code == EACCES || code == EPERM ? FolderAccess::refused : FolderAccess::missing;
}

} // namespace

FolderAccess folderAccess(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return fromErrno(errno);
    DIR *directory = ::fdopendir(descriptor);
    if (!directory) {
        const int code = errno;
        ::close(descriptor);
        return fromErrno(code);
    }
    errno = 0;
    const dirent *entry = ::readdir(directory);
    const int code = errno;
    ::closedir(directory);
    // "." comes first in any listing that can be read at all; an error here is the refusal itself.
    if (!entry && code != 0) return fromErrno(code);
    return FolderAccess::readable;
}

} // namespace zavik

#include "platform/private_file.h"

#include "platform/file_tree.h"
#include "platform/whole_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace zavik {

QString FileError::description() const
{
    return QStringLiteral("Could not %1 the file \u201C%2\u201D: %3").arg(operation, fileName, message);
}

namespace PrivateFiles {

namespace {
FileError errorFor(const QString &path, const QString &operation, const QString &message)
{
    return {QFileInfo(path).fileName(), operation, message};
}
} // namespace

std::expected<void, FileError> ensureDirectory(const QString &path)
{
    // Every missing folder on the way is made owner-only as it is created, the data folder above a
    // store's own included; tightening only the last one would leave the others open until then.
    if (const int error = filetree::createDirectories(QFile::encodeName(path), 0700))
        return std::unexpected(
            errorFor(path, QStringLiteral("create the folder"), QString::fromLocal8Bit(strerror(error))));
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return std::unexpected(errorFor(path, QStringLiteral("protect the folder"), QStringLiteral("chmod failed")));
    return {};
}

std::expected<void, FileError> writeAtomically(const QString &path, const QByteArray &bytes)
{
    if (auto written = WholeFile::replace(path, bytes, WholeFile::Access::ownerOnly); !written)
        return std::unexpected(
            errorFor(path, QStringLiteral("write"), QString::fromLocal8Bit(strerror(written.error()))));
    return {};
}

std::expected<QByteArray, FileError> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(errorFor(path, QStringLiteral("read"), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(errorFor(path, QStringLiteral("read"), file.errorString()));
    return bytes;
}

std::expected<void, FileError> append(const QString &path, const QByteArray &bytes)
{
    const auto failed = [&path] {
        return std::unexpected(errorFor(path, QStringLiteral("write"), QString::fromLocal8Bit(strerror(errno))));
    };
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0) return failed();
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR) continue;
        if (step <= 0) {
            const int error = step < 0 ? errno : EIO;
            ::close(descriptor);
            errno = error;
            return failed();
        }
        written += step;
    }
    if (::close(descriptor) != 0) return failed();
    return {};
}

} // namespace PrivateFiles

} // namespace zavik

#include "platform/file_metadata.h"
#include "platform/mount_table.h"

#include "model/path_components.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace zavik {

namespace {

QByteArray absoluteBytes(const QString &path)
{
    return QFile::encodeName(
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path)));
}

} // namespace

std::optional<quint64> volumeIdentity(const QString &path)
{
    QByteArray current = absoluteBytes(path);
    for (;;) {
        struct stat info {};
        if (lstat(current.constData(), &info) == 0) return quint64(info.st_dev);
        if (current == "/") return std::nullopt;
        current = parentPath(current);
    }
}

std::optional<QString> mountPoint(const QString &path)
{
    QByteArray current = absoluteBytes(path);
    struct stat info {};
    if (lstat(current.constData(), &info) != 0) return std::nullopt;
    const dev_t device = info.st_dev;
    while (current != "/") {
        const QByteArray parent = parentPath(current);
        struct stat parentInfo {};
        if (stat(parent.constData(), &parentInfo) != 0 || parentInfo.st_dev != device) break;
        current = parent;
    }
    return QFile::decodeName(current);
}

std::optional<QString> mountedVolume(const QString &path)
{
    struct statx info {};
    if (statx(AT_FDCWD, absoluteBytes(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) != 0)
        return std::nullopt;
    if (!(info.stx_mask & STATX_MNT_ID)) return std::nullopt;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray wanted = QByteArray::number(quint64(info.stx_mnt_id));
    // Each line: mount id, parent id, major:minor, root, mount point, then options.
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 5 && fields[0] == wanted) return QFile::decodeName(decodeMountField(fields[4]));
    }
    return std::nullopt;
}

std::optional<QDateTime> birthTime(const QString &path)
{
    struct statx info {};
    if (statx(AT_FDCWD, absoluteBytes(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) != 0)
        return std::nullopt;
    if (!(info.stx_mask & STATX_BTIME)) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(info.stx_btime.tv_sec) * 1000 + info.stx_btime.tv_nsec / 1'000'000,
                                          Qt::UTC);
}

} // namespace zavik

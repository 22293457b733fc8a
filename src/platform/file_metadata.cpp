#include "platform/file_metadata.h"
#include "platform/mount_table.h"

#include "model/path_components.h"

#include <QDir>
#include <QFile>

#include <QHash>

#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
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

namespace {

// Mount points by mount id, read from /proc/self/mountinfo once and again only when the kernel flags a
// change on the open table (or an id is missing): a lookup per file would otherwise read the table each time.
class MountPointsByID {
public:
    std::optional<QString> mountPoint(quint64 id)
    {
        const std::lock_guard guard(m_lock);
        if (m_table < 0) m_table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        if (m_table < 0) return std::nullopt;
        pollfd changes{m_table, POLLPRI, 0};
        if (!m_isRead || (::poll(&changes, 1, 0) > 0 && (changes.revents & (POLLPRI | POLLERR)))) reread();
        if (!m_points.contains(id)) reread(); // mounted since the last read, before its event reached us
        const auto found = m_points.constFind(id);
        return found == m_points.cend() ? std::nullopt : std::optional<QString>(*found);
    }

private:
    void reread()
    {
        m_points.clear();
        m_isRead = true;
        QByteArray text;
        char buffer[16384];
        ::lseek(m_table, 0, SEEK_SET);
        for (ssize_t got; (got = ::read(m_table, buffer, sizeof buffer)) > 0;)
            text.append(buffer, got);
        // Each line: mount id, parent id, major:minor, root, mount point, then options.
        for (const QByteArray &line : text.split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() >= 5)
                m_points.insert(fields[0].toULongLong(), QFile::decodeName(decodeMountField(fields[4])));
        }
    }

    std::mutex m_lock;
    int m_table = -1;
    bool m_isRead = false;
    QHash<quint64, QString> m_points;
};

} // namespace

std::optional<QString> mountedVolume(const QString &path)
{
    struct statx info {};
    if (statx(AT_FDCWD, absoluteBytes(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) != 0)
        return std::nullopt;
    if (!(info.stx_mask & STATX_MNT_ID)) return std::nullopt;
    static MountPointsByID table;
    return table.mountPoint(quint64(info.stx_mnt_id));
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

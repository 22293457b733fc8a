#include "platform/file_tags.h"

#include <cerrno>
#include <sys/xattr.h>

namespace zavik::filetags {

QStringList decode(const QByteArray &value)
{
    QStringList tags;
    for (const QByteArray &part : value.split(',')) {
        if (!part.isEmpty()) tags.append(QString::fromUtf8(part));
    }
    return tags;
}

QByteArray encode(const QStringList &tags)
{
    return tags.join(QLatin1Char(',')).toUtf8();
}

std::expected<QStringList, int> read(const QByteArray &path)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = getxattr(path.constData(), attributeName, nullptr, 0);
        if (size < 0) return errno == ENODATA ? std::expected<QStringList, int>(QStringList()) : std::unexpected(errno);
        QByteArray value(size, '\0');
        const ssize_t got = getxattr(path.constData(), attributeName, value.data(), value.size());
        if (got >= 0) return decode(value.left(got));
        if (errno == ENODATA) return QStringList();
        if (errno != ERANGE) // ERANGE: it grew in between; ask for its size again
            return std::unexpected(errno);
    }
    return std::unexpected(ERANGE);
}

int write(const QByteArray &path, const QStringList &tags)
{
    if (tags.isEmpty()) {
        if (removexattr(path.constData(), attributeName) == 0 || errno == ENODATA) return 0;
        return errno;
    }
    const QByteArray value = encode(tags);
    return setxattr(path.constData(), attributeName, value.constData(), value.size(), 0) == 0 ? 0 : errno;
}

} // namespace zavik::filetags

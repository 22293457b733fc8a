#include "platform/file_tags.h"

#include "platform/extended_attribute.h"

#include <cerrno>
#include <sys/xattr.h>

namespace zavik::filetags {

QStringList decode(const QByteArray &value)
{
    QStringList tags;
    if (value.isEmpty()) return tags;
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
    const auto value = extendedAttribute(path, attributeName);
    if (value) return decode(*value);
    if (value.error() == ENODATA) return QStringList();
    return std::unexpected(value.error());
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

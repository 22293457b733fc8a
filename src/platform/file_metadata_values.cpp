#include "platform/file_metadata_values.h"

#include "platform/text_decoding.h"

#include <QByteArray>
#include <QFile>

#include <sys/xattr.h>

namespace zavik {

QStringList fileMetadataValues(const QString &path, qint64 maximumBytesPerValue)
{
    static constexpr const char *names[] = {
        "user.dublincore.title",   "user.dublincore.creator", "user.dublincore.description", "user.xdg.comment",
        "user.dublincore.subject", "user.xdg.origin.url",     "user.xdg.referrer.url"};
    const QByteArray file = QFile::encodeName(path);
    QStringList values;
    for (const char *name : names) {
        QByteArray value(64 * 1024, Qt::Uninitialized); // the largest value Linux stores in one attribute
        const ssize_t size = ::getxattr(file.constData(), name, value.data(), static_cast<size_t>(value.size()));
        if (size <= 0) continue;
        value.truncate(std::min<qint64>(size, maximumBytesPerValue));
        values.append(decodeText(value, size > maximumBytesPerValue));
    }
    return values;
}

} // namespace zavik

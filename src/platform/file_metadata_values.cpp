#include "platform/file_metadata_values.h"

#include "platform/extended_attribute.h"
#include "platform/text_decoding.h"

#include <QByteArray>
#include <QFile>

namespace zavik {

QStringList fileMetadataValues(const QString &path, qint64 maximumBytesPerValue)
{
    static constexpr const char *names[] = {
        "user.dublincore.title",   "user.dublincore.creator", "user.dublincore.description", "user.xdg.comment",
        "user.dublincore.subject", "user.xdg.origin.url",     "user.xdg.referrer.url"};
    const QByteArray file = QFile::encodeName(path);
    QStringList values;
    for (const char *name : names) {
        const auto value = extendedAttribute(file, name);
        if (!value || value->isEmpty()) continue;
        const bool cut = value->size() > maximumBytesPerValue;
        values.append(decodeText(cut ? value->left(maximumBytesPerValue) : *value, cut));
    }
    return values;
}

} // namespace zavik

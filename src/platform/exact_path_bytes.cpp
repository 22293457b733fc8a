/*
 * Encodes a path and decodes it again; the bytes count only if the same text returns.
 */
#include "platform/exact_path_bytes.h"

#include <QFile>

namespace zavik {

std::optional<QByteArray> exactPathBytes(const QString &path)
{
    if (path.contains(QChar(u'\0'))) return std::nullopt;
    QByteArray bytes = QFile::encodeName(path);
    if (QFile::decodeName(bytes) != path) return std::nullopt;
    return bytes;
}

} // namespace zavik

#include "platform/file_name.h"

#include "model/path_components.h"

namespace zavik {

QString numberedFileName(const QString &name, int number)
{
    const FileNameParts parts = splitFileName(name);
    QString numbered = parts.base + QLatin1Char('-') + QString::number(number);
    if (!parts.extension.isEmpty()) numbered += QLatin1Char('.') + parts.extension;
    return numbered;
}

} // namespace zavik

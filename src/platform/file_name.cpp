#include "platform/file_name.h"

namespace zavik {

FileNameParts splitFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1) return {name, QString()};
    return {name.left(dot), name.mid(dot + 1)};
}

QString numberedFileName(const QString &name, int number)
{
    const FileNameParts parts = splitFileName(name);
    QString numbered = parts.base + QLatin1Char('-') + QString::number(number);
    if (!parts.extension.isEmpty()) numbered += QLatin1Char('.') + parts.extension;
    return numbered;
}

} // namespace zavik

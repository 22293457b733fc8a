#include "platform/key_file_group.h"

namespace zavik {

QHash<QString, QString> keyFileGroup(const QByteArray &contents, QStringView group)
{
    QHash<QString, QString> entries;
    bool inGroup = false;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inGroup = QStringView(line).sliced(1, line.size() - 2) == group;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals <= 0) continue;
        const QString key = line.first(equals).trimmed();
        if (!entries.contains(key)) entries.insert(key, line.sliced(equals + 1).trimmed());
    }
    return entries;
}

} // namespace zavik

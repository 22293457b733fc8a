/*
 * Parses a key file line by line into nested maps, giving an empty result when the file cannot be
 * opened.
 */
#include "support/desktop_entry_groups.h"

#include <QFile>
#include <QStringList>

DesktopEntryGroups readDesktopEntryGroups(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    DesktopEntryGroups groups;
    QString group;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
        } else if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0) {
            // Splits at the first equals sign, so Exec=a=b keeps a=b as its value; a repeated key
            // keeps its last value.
            groups[group].insert(line.left(equals), line.mid(equals + 1));
        }
    }
    return groups;
}

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace bench {

// A store benchmark's temporary home: HOME and XDG_DATA_HOME lie below it, so neither the store's files nor
// the Trash it writes to are the user's.
struct BenchHome {
    QTemporaryDir temporary;
    QDir root{temporary.path()};

    BenchHome()
    {
        qputenv("HOME", root.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("xdg")).toUtf8());
    }
};

inline void writeFile(const QString &path, const QByteArray &contents = "zavik bench file\n")
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(path));
}

// "file-0042.txt": names that sort in creation order.
inline QString fileName(int i)
{
    return QStringLiteral("file-%1.txt").arg(i, 4, 10, QLatin1Char('0'));
}

} // namespace bench

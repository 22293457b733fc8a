#include "support_tree.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/xattr.h>
#include <unistd.h>

namespace support {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList listing(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = base.relativeFilePath(path);
        if (info.isSymLink()) {
            char target[4096];
            const ssize_t n = readlink(QFile::encodeName(path).constData(), target, sizeof target);
            entries.append(relative + QStringLiteral("->") +
                           QFile::decodeName(QByteArray(target, qMax<ssize_t>(n, 0))));
        } else if (info.isDir())
            entries.append(relative);
        else
            entries.append(relative + QLatin1Char('=') + QString::fromUtf8(readFile(path)));
    }
    entries.sort();
    return entries;
}

bool userAttributesWork(const QString &folder)
{
    const QString probe = folder + QStringLiteral("/.xattr-probe");
    writeFile(probe, "x");
    const QByteArray path = QFile::encodeName(probe);
    const bool works = setxattr(path.constData(), "user.zavik.probe", "1", 1, 0) == 0;
    QFile::remove(probe);
    return works;
}

} // namespace support

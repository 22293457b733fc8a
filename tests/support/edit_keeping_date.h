#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

// Rewrites the file's bytes in place, of the same length, and puts its times back to the nanosecond, as an
// editor that keeps a photo's date does: its size and modification time say nothing changed. False when
// the file cannot be edited so.
inline bool editKeepingDate(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    if (::stat(name.constData(), &before) != 0) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() != bytes.size() || file.write(bytes) != bytes.size())
        return false;
    file.close();
    const timespec times[2]{before.st_atim, before.st_mtim};
    return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
}

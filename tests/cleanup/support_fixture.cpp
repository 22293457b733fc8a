/*
 * Builds small trees of files, folders and links on disk for tests. buildTree picks writeFile,
 * makeFolder or makeLink by how an entry is spelled, and the file and link helpers create the
 * parent folders they need. The checks are QtTest macros: a failure is recorded and leaves that
 * helper, not the calling test.
 */
#include "cleanup/support_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace support {

void writeFile(const QString &path, const QByteArray &content)
{
    makeFolder(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

void makeFolder(const QString &path)
{
    QVERIFY(QDir().mkpath(path));
}

void makeLink(const QString &target, const QString &link)
{
    makeFolder(QFileInfo(link).path());
    // The link's target need not exist.
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

void buildTree(const QString &base, const QStringList &entries)
{
    for (const QString &entry : entries) {
        // The arrow is looked for first, so "a->b/" is a link. Otherwise the first "=" splits:
        // "a=b=c" writes "b=c" to a, and a plain "a" becomes an empty file.
        if (entry.contains("->"))
            makeLink(base + entry.section("->", 1), base + entry.section("->", 0, 0));
        else if (entry.endsWith('/'))
            makeFolder(base + entry);
        else
            writeFile(base + entry.section('=', 0, 0), entry.section('=', 1).toUtf8());
    }
}

void setModified(const QString &path, const QDateTime &date)
{
    const qint64 ms = date.toMSecsSinceEpoch();
    // 1500 ms become 1 s and 500,000,000 ns. The same time is set for last access and last change.
    const timespec time{ms / 1000, (ms % 1000) * 1'000'000};
    const timespec times[2] = {time, time};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace support

#pragma once

#include "bench_report.h"
#include "model/operation_log.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <stdio.h>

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

// The floor of a store benchmark: `count` files renamed between "bare/source" and `folderCount` folders
// "bare/d<n>" (file i in folder i % folderCount), one system call each, in milliseconds. `intoFolders`
// moves them out of source as an execution does; otherwise back into it, as its undo does.
inline double bareRenames(const QDir &root, int count, int folderCount, bool intoFolders)
{
    root.mkpath(QStringLiteral("bare/source"));
    for (int d = 0; d < folderCount; ++d)
        root.mkpath(QStringLiteral("bare/d%1").arg(d));
    const auto inSource = [&root](int i) { return root.filePath(QStringLiteral("bare/source/") + fileName(i)); };
    const auto inFolder = [&root, folderCount](int i) {
        return root.filePath(QStringLiteral("bare/d%1/").arg(i % folderCount) + fileName(i));
    };
    for (int i = 0; i < count; ++i)
        writeFile(intoFolders ? inSource(i) : inFolder(i));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const QByteArray from = QFile::encodeName(intoFolders ? inSource(i) : inFolder(i));
        const QByteArray to = QFile::encodeName(intoFolders ? inFolder(i) : inSource(i));
        if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
            qFatal("bare rename failed");
    }
    return msSince(timer);
}

// A month-old history the store already holds: `count` moves, the last `failed` of them failed.
inline QList<OperationLog> historyLogs(int count, int failed, bool undoable)
{
    QList<OperationLog> logs;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    for (int i = 0; i < count; ++i) {
        OperationLog log;
        log.createdAt = start.addSecs(i);
        log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/history/source/%1.txt").arg(i));
        log.destinationURL = QUrl::fromLocalFile(QStringLiteral("/history/destination/%1.txt").arg(i));
        log.summary = QStringLiteral("history %1").arg(i);
        log.canUndo = undoable;
        if (i >= count - failed) log.outcome = OperationLogOutcome::failed;
        logs.append(log);
    }
    return logs;
}

} // namespace bench

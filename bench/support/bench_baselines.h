#pragma once

// Floors that benchmarks measure beside the service they time: the bare file-system work it cannot avoid.

#include "platform/directory_listing.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QString>

namespace bench {

// Every folder below `root` listed once with its entries' status, links not followed; the number of
// entries that are no folders.
inline qint64 rawWalk(const QByteArray &root)
{
    qint64 files = 0;
    QList<QByteArray> pending{root};
    while (!pending.isEmpty()) {
        const QByteArray folder = pending.takeLast();
        const auto entries = zavik::listDirectory(folder, false, true);
        if (!entries) continue;
        for (const zavik::DirectoryItem &entry : *entries) {
            if (!entry.status) continue;
            if (entry.status->type == zavik::ItemStatus::Type::directory)
                pending.append(folder + '/' + entry.name);
            else
                ++files;
        }
    }
    return files;
}

// Every desktop entry below `applications` found with QDirIterator and read whole; the bytes read.
inline qint64 listAndReadDesktopEntries(const QString &applications)
{
    qint64 bytes = 0;
    QDirIterator files(applications, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) bytes += file.readAll().size();
    }
    return bytes;
}

} // namespace bench

#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

// Small file trees for the platform tests.
namespace support {

void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);
// Every item below `root` as "relative/path" for folders and "relative/path=content" for files,
// "relative/path->target" for links, sorted; hidden items included.
QStringList listing(const QString &root);
// True when user extended attributes can be written in `folder`.
bool userAttributesWork(const QString &folder);

} // namespace support

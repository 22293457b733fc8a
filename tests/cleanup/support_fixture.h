#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Small file trees for the clean-up tests.
namespace support {

void writeFile(const QString &path, const QByteArray &content = {});
void makeFolder(const QString &path);
void makeLink(const QString &target, const QString &link);
// Builds entries below `base` (itself ending in "/"): "folder/", "file" or "file=content", and
// "link->target" with the target relative to `base` too.
void buildTree(const QString &base, const QStringList &entries);
// Sets the content date of the item itself, not of what a link points to.
void setModified(const QString &path, const QDateTime &date);

} // namespace support

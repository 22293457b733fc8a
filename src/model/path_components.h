#pragma once

// Last component, parent and extension of a slash-separated path, by the same rules everywhere:
// - trailing slashes are ignored: "/a/b/" names "b" in "/a", and repeated separators count as one;
// - the root ("/", "//") has no last component ("") and is its own parent;
// - a path without a slash ("b", or "") is relative to the current folder, its parent ".";
// - the extension is the text after the last "." of the last component, and there is none when that
//   dot starts the name (".bashrc"), ends it ("notes.") or is missing: "archive.tar.gz" is "archive.tar"
//   with the extension "gz".
// The byte forms serve paths that are the file system's own bytes.

#include <QByteArray>
#include <QString>

namespace zavik {

QString lastPathComponent(QStringView path);
QByteArray lastPathComponent(QByteArrayView path);

QString parentPath(QStringView path);
QByteArray parentPath(QByteArrayView path);

// The last component for a message, or the path itself where it has none (the root), on one line.
QString displayedName(QStringView path);

struct FileNameParts {
    QString base;      // the last component without its extension
    QString extension; // without the dot; empty when there is none
};

FileNameParts splitFileName(QStringView path);
QString pathExtension(QStringView path);

} // namespace zavik

#pragma once

// The two standard forms of a location used as keys and in comparisons. They are not interchangeable:
// a standardized URL keeps its form (no tilde expansion), a standardized path is a bare path string.

#include <QString>
#include <QUrl>

namespace zavik {

// A leading "~" alone or followed by "/" stands for the home folder, as in a shell; "~user" forms and a "~"
// anywhere else are left as written.
QString expandedTilde(const QString &path);

// Tilde expanded to the home folder, empty and "." components removed, ".." resolved lexically in
// absolute paths (kept in relative ones), no trailing "/" except for the root itself.
QString standardizedPath(const QString &path);

// The standardized path of a file URL's path.
QString standardizedPath(const QUrl &url);

// The real path of what is at a location, links resolved; its standardized path when nothing is there.
QString resolvedPath(const QString &path);
QString resolvedPath(const QUrl &url);

// A file URL with "." and ".." components resolved.
QUrl standardizedFileURL(const QUrl &url);

// The path of a URL as a plain string (local file path for file URLs).
QString urlPath(const QUrl &url);

// True when `path` equals `folder` or begins with `folder` followed by "/"; case-sensitive.
bool isPathUnder(QStringView path, QStringView folder);

} // namespace zavik

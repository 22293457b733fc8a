#pragma once

// Path arithmetic on file URLs as the plans need it: components are appended as written (no
// standardization), so a relative ".." stays visible to the confinement test.

#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace zavik::engine {

// The key of every engine map and comparison: the standardized path in composed form.
QString pathKey(const QUrl &url);
QString pathKey(const QString &path);

// The folder a configured value names on its own: trimmed, it begins with "/", or with "~" alone or "~/" for
// the home folder as in a shell, and holds more than slashes and spaces. None for a value relative to its base.
std::optional<QString> absoluteFolderPath(const QString &value);
bool isAbsoluteFolderValue(const QString &value);

// True when `directoryPath` equals one of `folders` or lies under one: the same answer as a prefix test
// per folder, by one lookup per ancestor.
bool isUnderAny(const QString &directoryPath, const QSet<QString> &folders);

// A configured value trimmed of white space, then of "/" and " " at both ends: the relative folder it names.
QString relativeFolderValue(const QString &value);

// `folder` extended by `relative` (which may hold inner "/").
QUrl appendingPath(const QUrl &folder, const QString &relative);
QUrl parentFolder(const QUrl &url);
// The standardized path of the folder that holds what a file URL names: where a missing folder is made.
QString standardizedParentPath(const QUrl &url);

} // namespace zavik::engine

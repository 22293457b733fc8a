#pragma once

// A reader of our own for the `[Desktop Entry]` group of a desktop entry file: only the keys that say
// whether and under which name an application is listed. A desktop entry is data here: `Exec` and
// `TryExec` are never read, and nothing is launched.

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace zavik {

struct DesktopEntry {
    QString type;
    bool isHidden = false;    // "Hidden=true": the entry counts as deleted
    bool isNoDisplay = false; // "NoDisplay=true": not meant for menus
    QString name;             // the localised name asked for; empty when the entry has none

    bool operator==(const DesktopEntry &) const = default;
};

// The largest part of a desktop entry file that is read; a longer file is read up to its last whole line.
inline constexpr qsizetype desktopEntryReadLimit = 64 * 1024;

// `localeName` as "ll_CC": the name is `Name[ll_CC]`, else `Name[ll]`, else `Name`. None when the
// contents have no `[Desktop Entry]` group.
std::optional<DesktopEntry> readDesktopEntry(QByteArrayView contents, QStringView localeName);
// The same for a file; none when it cannot be read.
std::optional<DesktopEntry> readDesktopEntryFile(const QString &path, QStringView localeName);

// A string value with the escapes undone (\s \n \t \r \\).
QString unescapedDesktopEntryValue(QStringView value);

} // namespace zavik

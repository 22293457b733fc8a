#pragma once

// A reader of our own for the `[Desktop Entry]` group of a desktop entry file: only the keys that say
// whether and under which name an application is listed, and the names it goes by. A desktop entry is
// data here: `Exec` and `TryExec` are read as text to learn the program's name, and nothing is launched.

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace zavik {

struct DesktopEntry {
    QString type;
    bool isHidden = false;    // "Hidden=true": the entry counts as deleted
    bool isNoDisplay = false; // "NoDisplay=true": not meant for menus
    QString name;             // the localised name asked for; empty when the entry has none
    // The command line with the string escapes undone; its quoting is kept for `execProgram()`.
    QString exec;
    QString tryExec;
    QString icon; // a theme icon's name or a file's path
    QString startupWMClass;

    bool operator==(const DesktopEntry &) const = default;

    // The program `exec` starts: its first argument once quoting and escapes are undone and field codes
    // ("%U", "%f", …) dropped; empty when there is none.
    QString execProgram() const;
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

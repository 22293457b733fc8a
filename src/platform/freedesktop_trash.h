#pragma once

#include "platform/platform_error.h"

#include <QDateTime>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace zavik {

// What the .trashinfo file of a trashed item says.
struct TrashInfo {
    std::optional<QString> originalPath;   // "Path=", decoded and made absolute
    std::optional<QDateTime> deletionDate; // "DeletionDate=", local time
};

// The desktop's shared Trash: the home Trash for items on the home Trash's device, a per-volume
// Trash under the mount's top folder for others. Every trashed item gets a .trashinfo file naming its
// original path and deletion date, so any file manager can list and restore it.
class FreedesktopTrash {
public:
    // `homeTrash` is normally defaultHomeTrash(); `now` stamps the deletion date.
    explicit FreedesktopTrash(QString homeTrash = defaultHomeTrash(),
                              std::function<QDateTime()> now = &QDateTime::currentDateTime);

    // $XDG_DATA_HOME/Trash (XDG_DATA_HOME falling back to ~/.local/share when unset or relative).
    static QString defaultHomeTrash();

    // Moves the item into the Trash and returns where it now lies (…/files/<name>).
    std::expected<QString, PlatformError> trashItem(const QString &path) const;

    // The per-volume Trash for a mount's top folder, created when missing: $topdir/.Trash/$uid when
    // $topdir/.Trash is a real folder with the sticky bit, else $topdir/.Trash-$uid, which must be
    // the user's own folder. Never a symbolic link.
    static std::expected<QString, PlatformError> volumeTrash(const QString &topDirectory, uint uid);

    // Whether the item lies directly in a folder named "files", as every trashed item does: a check on
    // the path text alone, so that nearly every path is ruled out before any Trash is looked up.
    static bool liesInFilesFolder(const QString &path);
    // The .trashinfo file describing an item that lies directly in a Trash's files folder, when
    // there is one.
    std::optional<QString> infoFileFor(const QString &trashedPath) const;

    // The .trashinfo of the item `name` in the Trash folder `trash` (the one holding files/ and info/);
    // nothing is known when there is no such regular file.
    static TrashInfo readTrashInfo(const QString &trash, const QString &name);
    // The contents of such a file. A relative "Path=" counts from the folder the Trash lies in (for a
    // volume's $topdir/.Trash/$uid, from $topdir).
    static TrashInfo parseTrashInfo(const QByteArray &contents, const QString &trash);
    // Where an item lying directly in one of the user's Trash folders was before it was trashed.
    std::optional<QString> originalPathOf(const QString &trashedPath) const;

    // "Path=" value: the path's bytes percent-encoded, slashes kept.
    static QByteArray encodedInfoPath(const QByteArray &path);

private:
    QString m_homeTrash;
    std::function<QDateTime()> m_now;
};

} // namespace zavik

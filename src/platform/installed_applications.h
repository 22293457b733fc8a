#pragma once

// The applications a user can start from the desktop's menus: desktop entries under the XDG data
// folders, read as data. Used to suggest source applications for rules.

#include "model/zavik_language.h"

#include <QList>
#include <QString>
#include <QStringList>

struct InstalledApplication {
    QString desktopFileID; // the entry's path below its applications folder, "/" written as "-"
    QString path;
    QString displayName;

    bool operator==(const InstalledApplication &) const = default;
};

class InstalledApplications {
public:
    // The folders searched, most important first: $XDG_DATA_HOME/applications, then each
    // $XDG_DATA_DIRS entry's (default /usr/local/share:/usr/share), then the Flatpak export folders
    // where the list lacks them.
    static QStringList applicationFolders();
    // The first of the system's applications folders that exists, where a chooser starts; empty if none.
    static QString systemApplicationsFolder();

    // The listed applications of `folders` (of `applicationFolders()` without it), named in `language`,
    // in the order a file browser sorts names, cut to `limit`. An id found again in a later folder is
    // the same application overridden: the first file wins, even when it hides the entry. Unreadable
    // files and folders are passed over. Never fails.
    static QList<InstalledApplication> discover(int limit, ZavikLanguage language);
    static QList<InstalledApplication> discover(const QStringList &folders, int limit, ZavikLanguage language);

    // The name of a chosen file: its desktop entry's name, else its file name without extension.
    static QString displayName(const QString &path, ZavikLanguage language);

    // "ll_CC" of the language, as desktop entries key their translations.
    static QString entryLocaleName(ZavikLanguage language);
};

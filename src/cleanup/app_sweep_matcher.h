#pragma once

#include "model/app_residual_record.h"
#include "model/trash_record.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The applications to sweep: a trashed launcher's or AppImage's record under the application's identifier.
using AppSweepCandidateMap = QMap<QString, TrashRecord>;

// What a trashed launcher or AppImage tells about its application. Read as data: nothing it names is run.
struct TrashedApplication {
    std::optional<QString> identifier;     // none: the application cannot be told apart, nothing is swept
    std::optional<QString> name;           // its launcher's name in the asked language
    std::optional<QString> executableName; // the last component of the program its launcher starts
    QString iconName;                      // a theme icon's name; empty when none (file paths are not kept)

    bool operator==(const TrashedApplication &) const = default;
};

// How trashed launchers are read.
struct AppSweepReading {
    QString localeName;                            // "ll_CC", as launchers key their names
    std::optional<QStringList> applicationFolders; // the desktop's applications folders when none
    QString homeTrash;                             // the desktop's home Trash when empty
};

// Turns Trash paths into the applications they hold and those into the leftover scanner's targets.
class AppSweepMatcher {
public:
    using Surroundings = AppSweepReading;

    // The launcher or AppImage lying directly in a Trash's files folder at or above `from`; none for any
    // other path.
    static std::optional<QString> appTrashPath(const QString &from);
    // The record of `identifier` or of the application it is a helper of ("<key>.<more>"); case-sensitive.
    static std::optional<TrashRecord> candidate(const QString &identifier, const AppSweepCandidateMap &candidates);
    // One target per candidate, in the map's order.
    static QList<AppResidualScanTarget> scanTargets(const AppSweepCandidateMap &candidates,
                                                    const Surroundings &surroundings = {});

    static TrashedApplication readTrashedApplication(const QString &path, const Surroundings &surroundings = {});
    // The name shown for a trashed application whose launcher gave none: its file name without the
    // launcher suffix and without the stamp the Trash adds to a second item of the same name.
    static QString fallbackName(const QString &trashedName);
};

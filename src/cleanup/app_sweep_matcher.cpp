/*
 * Works out which application a trashed launcher or AppImage belonged to and turns that into
 * targets for a search for leftovers. appTrashPath reduces a path to the application item in the
 * Trash, scanTargets reads the item of each candidate record through readTrashedApplication, and
 * candidate leads from an identifier back to its record. A launcher is parsed from its own bytes,
 * an AppImage is identified through an installed launcher that starts it. The class holds no
 * state: locale, folders and home Trash come in with each call.
 */
#include "cleanup/app_sweep_matcher.h"

#include "cleanup/launcher_walk.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/trash_duplicate_suffix.h"
#include "platform/data_file.h"
#include "platform/desktop_entry.h"
#include "platform/directory_listing.h"
#include "platform/freedesktop_trash.h"
#include "platform/installed_applications.h"

#include <QFile>

using namespace zavik;

namespace {

constexpr QStringView launcherSuffix = u".desktop";
constexpr QStringView appImageSuffix = u".appimage";

bool isAllDigits(QStringView text)
{
    // all_of accepts an empty text, so without the first test a bare ".Trash-" would pass as a
    // folder with a uid.
    return !text.isEmpty() && std::ranges::all_of(text, [](QChar c) { return c.isDigit(); });
}

// Whether the components before `files` name a Trash: "…/Trash", "…/.Trash-<uid>" or "…/.Trash/<uid>".
bool isTrashFilesFolder(const QStringList &components, qsizetype files)
{
    if (files < 1 || components[files] != u"files") return false;
    const QString &trash = components[files - 1];
    if (trash == u"Trash") return true;
    // ".Trash-" is seven characters long, so ".Trash-1000" leaves "1000" to be checked.
    if (trash.startsWith(u".Trash-") && isAllDigits(QStringView(trash).sliced(7))) return true;
    // In "/mnt/.Trash/1000/files" `files` is 3, the uid sits at index 2 and ".Trash" at index 1;
    // the bound keeps the index from going below zero.
    return files >= 2 && components[files - 2] == u".Trash" && isAllDigits(trash);
}

bool isApplicationName(const QString &name)
{
    return name.endsWith(launcherSuffix, Qt::CaseInsensitive) || name.endsWith(appImageSuffix, Qt::CaseInsensitive);
}

std::optional<DesktopEntry> readLauncher(const QString &path, QStringView localeName)
{
    // One byte beyond the limit is asked for, so that a longer file shows itself by its size and
    // one of exactly the limit is not cut.
    std::optional<QByteArray> contents = readRegularFileAsData(path, desktopEntryReadLimit + 1);
    if (!contents) return std::nullopt;
    if (contents->size() > desktopEntryReadLimit) {
        // Past the limit only whole lines count, so no value is read cut short.
        contents->truncate(desktopEntryReadLimit);
        // Without any line end lastIndexOf gives -1 and the contents become empty, so a single
        // overlong line is dropped rather than read in part.
        contents->truncate(contents->lastIndexOf('\n') + 1);
    }
    return readDesktopEntry(*contents, localeName);
}

// The desktop-file id of a launcher at `path` below one of the folders.
std::optional<QString> desktopFileID(const QString &path, const QStringList &folders)
{
    for (const QString &folder : folders) {
        // The folder itself has to be ruled out, because slicing one past its length would run out
        // of range.
        if (path == folder || !isPathUnder(path, folder)) continue;
        // The slash behind the folder goes too, so the folder must not end in one. Below
        // "/usr/share/applications", "kde/foo.desktop" becomes "kde-foo".
        QString id = path.sliced(folder.size() + 1);
        if (id.endsWith(launcherSuffix)) id.chop(launcherSuffix.size());
        return id.replace(u'/', u'-');
    }
    return std::nullopt;
}

QString programName(const QString &program)
{
    return lastPathComponent(program);
}

// Name and program stay unset when the entry has none, so that callers can fall back. The
// identifier is left to the caller, since it follows from where the launcher lay and not from its
// contents.
TrashedApplication fromLauncher(const DesktopEntry &entry)
{
    TrashedApplication application;
    if (!entry.name.isEmpty()) application.name = entry.name;
    if (const QString program = entry.execProgram(); !program.isEmpty())
        application.executableName = programName(program);
    // An absolute icon path would point the panel at any file; only themed icons are shown.
    if (!entry.icon.contains(u'/')) application.iconName = entry.icon;
    return application;
}

// The installed launcher that starts the AppImage at `program`, with its id; the first in folder order.
std::optional<std::pair<QString, DesktopEntry>> launcherStarting(const QString &program, const QStringList &folders,
                                                                 QStringView localeName)
{
    std::optional<std::pair<QString, DesktopEntry>> found;
    for (const QString &folder : folders) {
        walkLaunchers(folder, [&](const QString &path, const ItemStatus &status) {
            if (status.type != ItemStatus::Type::regularFile) return true;
            const auto entry = readLauncher(path, localeName);
            // Either the started program or TryExec may name the AppImage. The texts must be
            // equal, so a bare program name or another path to the same file does not match.
            if (!entry || (entry->execProgram() != program && entry->tryExec != program)) return true;
            // Only the folder being walked is passed, so the id is relative to it; the dereference
            // relies on the walk reporting paths below that folder.
            found = std::pair{*desktopFileID(path, {folder}), *entry};
            return false;
        });
        if (found) return found;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> AppSweepMatcher::appTrashPath(const QString &from)
{
    const QStringList components = standardizedPath(from).split(u'/', Qt::SkipEmptyParts);
    // The bound leaves room for an item after "files". For
    // "/home/a/.local/share/Trash/files/foo.desktop/x" `files` stops at 5 and the first seven
    // components are joined again.
    for (qsizetype files = 1; files + 1 < components.size(); ++files) {
        if (!isTrashFilesFolder(components, files)) continue;
        // The outermost Trash decides: if its item is no application the search ends, so a
        // launcher deeper inside a trashed folder is not picked up.
        if (!isApplicationName(components[files + 1])) return std::nullopt;
        return u'/' + components.first(files + 2).join(u'/');
    }
    return std::nullopt;
}

std::optional<TrashRecord> AppSweepMatcher::candidate(const QString &identifier, const AppSweepCandidateMap &candidates)
{
    // The added dot keeps "org.foo" from claiming "org.foobar". Keys come in sorted order and a
    // shorter key precedes its extensions, so with "org.a" and "org.a.b" as keys "org.a.b.c" gets
    // the record of "org.a".
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it)
        if (identifier == it.key() || identifier.startsWith(it.key() + u'.')) return it.value();
    return std::nullopt;
}

QList<AppResidualScanTarget> AppSweepMatcher::scanTargets(const AppSweepCandidateMap &candidates,
                                                          const Surroundings &surroundings)
{
    QList<AppResidualScanTarget> targets;
    targets.reserve(candidates.size());
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
        const TrashedApplication application = readTrashedApplication(urlPath(it.value().url), surroundings);
        // The target carries the map's key and not the identifier just read, so a result can be
        // matched to its candidate again.
        targets.append(
            {it.key(), application.name.value_or(fallbackName(it.value().name)), application.executableName});
    }
    return targets;
}

TrashedApplication AppSweepMatcher::readTrashedApplication(const QString &path, const Surroundings &surroundings)
{
    const QString item = standardizedPath(path);
    const QString homeTrash =
        surroundings.homeTrash.isEmpty() ? FreedesktopTrash::defaultHomeTrash() : surroundings.homeTrash;
    QStringList folders;
    for (const QString &folder : surroundings.applicationFolders.value_or(InstalledApplications::applicationFolders()))
        folders.append(standardizedPath(folder));
    // The place the item was trashed from matters more than its present name, since an installed
    // launcher refers to the former path and the desktop-file id depends on the folder.
    const std::optional<QString> original = FreedesktopTrash(homeTrash).originalPathOf(item);

    if (item.endsWith(appImageSuffix, Qt::CaseInsensitive)) {
        // An AppImage carries no readable launcher of its own (reading it would mean running or unpacking
        // it): the launcher installed for it says who it is.
        if (!original) return {};
        const auto launcher = launcherStarting(*original, folders, surroundings.localeName);
        if (!launcher) return {};
        TrashedApplication application = fromLauncher(launcher->second);
        application.identifier = launcher->first;
        return application;
    }

    TrashedApplication application;
    // An unreadable launcher leaves name, program and icon unset, but the identifier can still
    // come from the path below.
    if (const auto entry = readLauncher(item, surroundings.localeName)) application = fromLauncher(*entry);
    const std::optional<QString> id = original ? desktopFileID(*original, folders) : std::nullopt;
    // A launcher from outside the applications folders is identified by its file name alone:
    // "/home/a/Desktop/foo.desktop" gives "foo". Without a known original path the name in the
    // Trash serves instead.
    if (id)
        application.identifier = id;
    else if (const QString name = original ? lastPathComponent(*original) : lastPathComponent(item);
             name.endsWith(launcherSuffix, Qt::CaseInsensitive))
        application.identifier = name.chopped(launcherSuffix.size());
    // A file called just ".desktop" leaves an empty text, which must count as no identifier rather
    // than as a key.
    if (application.identifier && application.identifier->isEmpty()) application.identifier.reset();
    return application;
}

QString AppSweepMatcher::fallbackName(const QString &trashedName)
{
    QString name = trashedName;
    // The suffix goes first, so that a stamp in front of it ends the name when it is removed. The
    // order of the two also matters: "foo.appimage.desktop" becomes "foo", whereas
    // "foo.desktop.appimage" keeps ".desktop".
    for (const QStringView suffix : {launcherSuffix, appImageSuffix})
        if (name.endsWith(suffix, Qt::CaseInsensitive)) name.chop(suffix.size());
    return removingTrashDuplicateSuffix(name);
}

// Installed-application discovery of the leftover scanner: desktop entries, Flatpak and Snap apps, and
// the names their programs go by, kept for a while in one process-wide cache.

#include "cleanup/app_residual_scanner.h"
#include "cleanup/launcher_walk.h"

#include "model/path_components.h"
#include "model/standardized_path.h"
#include "platform/desktop_entry.h"
#include "platform/installed_applications.h"

#include <QFile>

#include <algorithm>

namespace zavik {

namespace {

constexpr QStringView desktopSuffix = u".desktop";

void addGuardName(InstalledApplicationTable &table, QStringView name)
{
    if (const auto token = normalizedMatchToken(name)) table.guardTokens.insert(*token);
}

// A launcher whose program lies at an absolute path that is gone belongs to a removed application (an
// AppImage moved to the Trash leaves its launcher behind).
bool programIsGone(const QString &program)
{
    return program.startsWith(u'/') && !itemStatus(QFile::encodeName(program), true);
}

// The names of one folder, hidden ones left out; nothing when it cannot be read.
QStringList visibleNames(const QString &folder)
{
    QStringList names;
    for (const QByteArray &name : listDirectoryNames(QFile::encodeName(folder), true).value_or(QList<QByteArray>{}))
        if (!name.startsWith('.')) names.append(QFile::decodeName(name));
    return names;
}

} // namespace

AppResidualScanner::InstalledApplicationCacheBox &AppResidualScanner::installedApplicationCache()
{
    static InstalledApplicationCacheBox box;
    return box;
}

QStringList AppResidualScanner::defaultApplicationDirectories()
{
    QStringList folders;
    for (const QString &folder : InstalledApplications::applicationFolders())
        folders.append(standardizedPath(folder));
    folders.removeDuplicates();
    std::ranges::sort(folders, [](const QString &a, const QString &b) { return QStringView(a).compare(b) < 0; });
    return folders;
}

AppResidualScanner::DiscoveryFolders AppResidualScanner::defaultDiscoveryFolders(const QString &dataHome)
{
    QStringList executables;
    for (const QString &folder : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts))
        if (folder.startsWith(u'/')) executables.append(standardizedPath(folder));
    executables.removeDuplicates();
    return {defaultApplicationDirectories(),
            {standardizedPath(dataHome + QStringLiteral("/flatpak/app")), QStringLiteral("/var/lib/flatpak/app")},
            QStringLiteral("/snap"),
            executables};
}

QSet<QString> AppResidualScanner::appGroupIdentifiers(const QString &desktopEntryPath)
{
    Q_UNUSED(desktopEntryPath);
    return {};
}

void AppResidualScanner::discoverDesktopEntries(const QString &folder, InstalledApplicationTable &table,
                                                const CancellationToken &cancellation) const
{
    // Linked entries are read: Flatpak exports its launchers as links.
    walkLaunchers(folder, [&](const QString &path, const ItemStatus &status) {
        if (cancellation.isCancelled()) return false;
        if (status.type == ItemStatus::Type::other) return true;
        // Every entry counts, whatever its type and even when hidden from menus: it is installed.
        const auto entry = readDesktopEntryFile(path, u"");
        if (!entry) return true;
        const QString program = entry->execProgram();
        if (programIsGone(entry->tryExec) || programIsGone(program)) return true;
        QString id = path.sliced(folder.size() + 1).chopped(desktopSuffix.size());
        id.replace(u'/', u'-');
        table.appGroupIdentifiers[id].unite(appGroupIdentifiers(path));
        for (const QString &name :
             {lastPathComponent(program), lastPathComponent(entry->tryExec), entry->startupWMClass, entry->name})
            addGuardName(table, name);
        if (!entry->icon.contains(u'/')) addGuardName(table, entry->icon);
        return true;
    });
}

InstalledApplicationTable AppResidualScanner::installedApplications(bool forceRefresh,
                                                                    const CancellationToken &cancellation) const
{
    InstalledApplicationTable table{m_injected, {}};
    const bool cacheUsable = m_isCacheUsable;
    InstalledApplicationCacheBox &cache = installedApplicationCache();
    if (cacheUsable && !forceRefresh) {
        const std::lock_guard locked(cache.lock);
        // A clock set back since the table was stored gives a negative age, which still counts as fresh.
        if (cache.applicationsByBundleIdentifier && cache.cachedAt.secsTo(m_now()) < installedApplicationCacheSeconds)
            return *cache.applicationsByBundleIdentifier;
    }

    const auto exists = [](const QString &folder) { return itemStatus(QFile::encodeName(folder), true).has_value(); };
    for (const QString &folder : m_discovery.applicationDirectories) {
        if (!exists(folder)) continue;
        if (cancellation.isCancelled()) return table;
        discoverDesktopEntries(folder, table, cancellation);
    }
    // Flatpak apps are installed by id; a Snap is installed by a name that is also its command; the
    // programs on the search path guard their names.
    const auto addNames = [&](const QString &folder, bool installed, bool guarding) {
        if (!exists(folder) || cancellation.isCancelled()) return;
        for (const QString &name : visibleNames(folder)) {
            if (installed) table.appGroupIdentifiers[name];
            if (guarding) addGuardName(table, name);
        }
    };
    for (const QString &folder : m_discovery.flatpakAppDirectories)
        addNames(folder, true, false);
    addNames(m_discovery.snapDirectory, true, true);
    for (const QString &folder : m_discovery.executableDirectories)
        addNames(folder, false, true);
    if (cancellation.isCancelled()) return table;

    if (cacheUsable) {
        const std::lock_guard locked(cache.lock);
        cache.applicationsByBundleIdentifier = table;
        cache.cachedAt = m_now();
    }
    return table;
}

} // namespace zavik

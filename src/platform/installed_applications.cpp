#include "platform/installed_applications.h"

#include "model/localized_standard_compare.h"
#include "model/path_components.h"
#include "platform/desktop_entry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

QString dataHome()
{
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    // Only an absolute path counts; a relative one is ignored as the base-directory rules say.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) return configured;
    return QDir::homePath() + u"/.local/share"_s;
}

QStringList dataDirs()
{
    QStringList dirs;
    for (const QString &dir : qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir)) dirs.append(dir);
    return dirs.isEmpty() ? QStringList{u"/usr/local/share"_s, u"/usr/share"_s} : dirs;
}

QString applicationsIn(const QString &dataDir)
{
    return QDir::cleanPath(dataDir + u"/applications"_s);
}

QString nameWithoutExtension(const QString &path)
{
    return zavik::splitFileName(path).base;
}

} // namespace

QStringList InstalledApplications::applicationFolders()
{
    QStringList folders{applicationsIn(dataHome())};
    for (const QString &dir : dataDirs())
        folders.append(applicationsIn(dir));
    for (const QString &flatpak : {applicationsIn(dataHome() + u"/flatpak/exports/share"_s),
                                   applicationsIn(u"/var/lib/flatpak/exports/share"_s)})
        folders.append(flatpak);
    folders.removeDuplicates();
    return folders;
}

QString InstalledApplications::systemApplicationsFolder()
{
    for (const QString &dir : dataDirs())
        if (QFileInfo(applicationsIn(dir)).isDir()) return applicationsIn(dir);
    return {};
}

QString InstalledApplications::entryLocaleName(ZavikLanguage language)
{
    return QLocale(localeIdentifier(language)).name();
}

QList<InstalledApplication> InstalledApplications::discover(int limit, ZavikLanguage language)
{
    return discover(applicationFolders(), limit, language);
}

QList<InstalledApplication> InstalledApplications::discover(const QStringList &folders, int limit,
                                                            ZavikLanguage language)
{
    const QString localeName = entryLocaleName(language);
    QSet<QString> seenIDs;
    QList<InstalledApplication> found;
    for (const QString &folder : folders) {
        const QString root = QDir::cleanPath(folder);
        // Hidden files and folders are skipped, and linked folders are not entered (no loops).
        QDirIterator entries(root, {u"*.desktop"_s}, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            QString id = path.sliced(root.size() + 1);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seenIDs.contains(id)) continue;
            const std::optional<zavik::DesktopEntry> entry = zavik::readDesktopEntryFile(path, localeName);
            if (!entry) continue; // unreadable: the id stays free for a later folder
            seenIDs.insert(id);
            if (entry->type != u"Application"_s || entry->isHidden || entry->isNoDisplay) continue;
            found.append({id, path, entry->name.isEmpty() ? nameWithoutExtension(path) : entry->name});
        }
    }
    // Sorted before the cut, so the limit keeps the first names a user would see, not those the file
    // system happened to list first. Only the kept part needs its order; equal names keep the order of
    // the folders.
    const qsizetype kept = std::clamp<qsizetype>(limit, 0, found.size());
    QList<qsizetype> order(found.size());
    std::iota(order.begin(), order.end(), 0);
    std::partial_sort(order.begin(), order.begin() + kept, order.end(), [&found](qsizetype a, qsizetype b) {
        const int names = zavik::localizedStandardCompare(found.at(a).displayName, found.at(b).displayName);
        return names != 0 ? names < 0 : a < b;
    });
    QList<InstalledApplication> sorted;
    sorted.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        sorted.append(std::move(found[order.at(i)]));
    return sorted;
}

QString InstalledApplications::displayName(const QString &path, ZavikLanguage language)
{
    const std::optional<zavik::DesktopEntry> entry = zavik::readDesktopEntryFile(path, entryLocaleName(language));
    return entry && !entry->name.isEmpty() ? entry->name : nameWithoutExtension(path);
}

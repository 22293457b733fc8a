#include "scanning/file_scanner.h"

#include "model/standardized_path.h"
#include "platform/directory_listing.h"
#include "platform/file_tags.h"
#include "scanning/scan_skip_rules.h"

#include <QFile>
#include <QScopeGuard>

using namespace zavik;

// The state of one walk of one folder: created by `scan` (or by `records` for each directory it is
// given) and dropped when that call returns.
class FileScanner::Walk {
public:
    Walk(const FileScanner &scanner, const MonitoredFolder &folder, qint64 limit, DirectorySnapshotCache *cache,
         bool prune, const CancellationToken &cancel, QList<UndecodableNames> *undecodable = nullptr)
        : m_scanner(scanner), m_folder(folder), m_rootPath(standardizedPath(folder.url)), m_limit(limit),
          m_cache(cache), m_prune(prune), m_cancel(cancel), m_undecodable(undecodable)
    {
    }

    QList<FileRecord> run() &&
    {
        if (!m_rootPath.isEmpty()) walkDirectory(m_rootPath, std::nullopt);
        return std::move(m_results);
    }

private:
    bool mustStop() const { return m_cancel.isCancelled() || m_results.size() >= m_limit; }

    static QString childPath(const QString &directory, const QString &name)
    {
        return directory.size() == 1 ? directory + name : directory + QLatin1Char('/') + name;
    }

    // `listed` is the directory's status as its parent's listing read it; none for the root and for
    // directories replayed from the cache, which are asked afresh.
    void walkDirectory(const QString &path, std::optional<quint64> parentDevice,
                       const std::optional<ItemStatus> &listed = std::nullopt);
    void replay(const QString &path, const DirectorySnapshotCache::Snapshot &snapshot, quint64 device);
    static bool hasProjectMarker(const QByteArray &bytePath, const QList<DirectoryItem> &items);

    const FileScanner &m_scanner;
    const MonitoredFolder &m_folder;
    const QString m_rootPath;
    const qint64 m_limit;
    DirectorySnapshotCache *const m_cache;
    const bool m_prune;
    const CancellationToken &m_cancel;
    QList<UndecodableNames> *const m_undecodable;
    WalkMaps m_maps;
    QSet<std::pair<quint64, quint64>> m_visitedDirectories; // (device, inode): bind mounts cannot loop the walk
    QList<FileRecord> m_results; // records are relocatable: the list grows by reallocating, not copying
};

QList<FileRecord> FileScanner::scan(const MonitoredFolder &folder, qint64 limit, DirectorySnapshotCache *cache,
                                    bool prune, const CancellationToken &cancel,
                                    QList<UndecodableNames> *undecodable) const
{
    return Walk(*this, folder, limit, cache, prune, cancel, undecodable).run();
}

QList<FileRecord> FileScanner::records(const QList<QUrl> &urls, qint64 limit, const CancellationToken &cancel) const
{
    QList<FileRecord> results;
    for (const QUrl &url : urls) {
        if (cancel.isCancelled() || results.size() >= limit) break;
        const auto status = itemStatus(QFile::encodeName(standardizedPath(url)));
        if (status && status->type == ItemStatus::Type::directory) {
            const MonitoredFolder folder = MonitoredFolder::transient(url);
            results.append(
                Walk(*this, folder, std::max<qint64>(0, limit - results.size()), nullptr, false, cancel).run());
            continue;
        }
        if (auto single = record(url, url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash), true, true))
            results.append(std::move(*single));
    }
    return results;
}

void FileScanner::Walk::walkDirectory(const QString &path, std::optional<quint64> parentDevice,
                                      const std::optional<ItemStatus> &listed)
{
    if (mustStop()) return;
    const QByteArray bytePath = QFile::encodeName(path);
    // The watched folder itself may be a symbolic link to the real one; nothing below it is followed.
    const bool isRoot = !parentDevice.has_value();
    const auto status = listed ? listed : itemStatus(bytePath, isRoot);
    std::optional<QDateTime> modifiedAt;
    if (status) {
        if (status->type != ItemStatus::Type::directory) return;
        if (m_visitedDirectories.contains({status->device, status->inode})) return;
        m_visitedDirectories.insert({status->device, status->inode});
        // Crossing into another file system is rare; only then ask whether it is a kernel one.
        if ((isRoot || status->device != *parentDevice) && isPseudoFileSystem(bytePath)) return;
        modifiedAt = QDateTime::fromMSecsSinceEpoch(status->modifiedNanoseconds / 1'000'000, Qt::UTC);
    }
    const quint64 device = status ? status->device : parentDevice.value_or(0);

    const std::optional<DirectorySnapshotCache::Snapshot> previous = m_cache ? m_cache->snapshot(path) : std::nullopt;
    if (m_prune && modifiedAt && previous && previous->mtime == *modifiedAt) {
        replay(path, *previous, device);
        return;
    }

    const auto items = listDirectory(bytePath, isRoot, false, filetags::attributeName);
    if (!items) return;
    const bool marker = hasProjectMarker(bytePath, *items);
    if (m_cache && previous && previous->hasProjectMarker != marker) m_cache->invalidateDescendants(path);
    if (!m_maps.rootFlags.contains(path)) m_maps.rootFlags.insert(path, marker);
    const quint64 version = m_cache ? m_cache->version(path) : 0;
    const ProjectContext context = m_scanner.projectContext(path, m_rootPath, m_maps);

    QList<DirectorySnapshotEntry> entries;
    entries.reserve(items->size());
    qint64 undecodable = 0;
    const auto noteUndecodable = qScopeGuard([&] {
        if (undecodable > 0 && m_undecodable) m_undecodable->append({path, undecodable});
    });
    for (const DirectoryItem &item : *items) {
        if (mustStop()) return;
        if (item.name.startsWith('.') || !item.status) continue;
        QString name = QFile::decodeName(item.name);
        // Decoding replaces what is not UTF-8, and every later step encodes the text again: such an entry
        // would be recorded under another file's path.
        if (name.contains(QChar::ReplacementCharacter) && QFile::encodeName(name) != item.name) {
            const auto type = item.status->type;
            if (type == ItemStatus::Type::directory || type == ItemStatus::Type::regularFile) ++undecodable;
            continue;
        }
        QString itemPath = childPath(path, name);
        switch (item.status->type) {
        case ItemStatus::Type::directory: {
            const QString lowerName = name.toLower();
            if (ScanSkipRules::isSkippedDirectoryName(lowerName) ||
                ScanSkipRules::hasSkippedPathFragment(itemPath.toLower()) ||
                ScanSkipRules::isPackageDirectoryName(lowerName))
                continue;
            // Below a project root the subdirectory inherits that root; otherwise it can at most be a
            // root itself, and a root is never a build artefact.
            if (context.isInProject && isInsideBuildArtifact(itemPath, *context.projectRootPath)) continue;
            entries.append(DirectorySnapshotEntry::subdirectoryEntry(itemPath));
            walkDirectory(itemPath, item.status->device, item.status);
            if (mustStop()) return;
            break;
        }
        case ItemStatus::Type::regularFile: {
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            QString extension = dot > 0 ? name.mid(dot + 1).toLower() : QString();
            if (context.isBuildArtifact) continue;
            if (context.isInProject ? ScanSkipRules::isSkippedGeneratedFileExtension(extension)
                                    : ScanSkipRules::isSkippedFileExtension(extension))
                continue;
            const std::optional<bool> isGitTracked =
                m_scanner.gitTrackedFileStatus(itemPath, context.projectRootPath, m_maps, m_cancel);
            FileScanner::FoundFile file{std::move(itemPath), std::move(name), std::move(extension), *item.status,
                                        filetags::decode(item.fileAttribute)};
            FileRecord record = m_scanner.makeRecord(std::move(file), m_folder.url, context, isGitTracked, true);
            entries.append(DirectorySnapshotEntry::fileEntry(record));
            m_results.append(std::move(record));
            break;
        }
        default:
            break; // symbolic links, sockets, devices
        }
    }
    // A directory with such entries is listed afresh each time, so every scan counts them again.
    if (!m_cancel.isCancelled() && m_cache && modifiedAt && undecodable == 0)
        m_cache->store({*modifiedAt, std::move(entries), marker}, path, version);
}

void FileScanner::Walk::replay(const QString &path, const DirectorySnapshotCache::Snapshot &snapshot, quint64 device)
{
    // An unchanged directory date means the names in it, and so its marker flag, are as listed then.
    if (!m_maps.rootFlags.contains(path)) m_maps.rootFlags.insert(path, snapshot.hasProjectMarker);
    for (const DirectorySnapshotEntry &entry : snapshot.entries) {
        if (mustStop()) return;
        if (entry.file) {
            FileRecord record = *entry.file;
            record.folderURL = m_folder.url;
            m_results.append(std::move(record));
        } else {
            walkDirectory(entry.subdirectory, device);
        }
    }
}

bool FileScanner::Walk::hasProjectMarker(const QByteArray &bytePath, const QList<DirectoryItem> &items)
{
    static constexpr const char *markerNames[] = {".git",          "package.json", "Cargo.toml",    "Podfile",
                                                  "Package.swift", "go.mod",       "pyproject.toml"};
    static constexpr const char *markerSuffixes[] = {".xcodeproj", ".xcworkspace", ".uproject"};
    for (const DirectoryItem &item : items) {
        for (const char *marker : markerNames) {
            if (item.name != marker) continue;
            // Existence as the file manager sees it: a link counts only when its target exists.
            const QByteArray markerPath = bytePath.size() == 1 ? bytePath + item.name : bytePath + '/' + item.name;
            if (itemStatus(markerPath, true)) return true;
        }
    }
    for (const DirectoryItem &item : items) {
        if (item.name.startsWith('.')) continue;
        for (const char *suffix : markerSuffixes)
            if (item.name.endsWith(suffix)) return true;
    }
    return false;
}

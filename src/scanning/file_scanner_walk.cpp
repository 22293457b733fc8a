#include "scanning/file_scanner.h"

#include "model/standardized_path.h"
#include "platform/directory_listing.h"
#include "platform/file_tags.h"
#include "platform/memory_prefault.h"
#include "scanning/creator_lookups.h"
#include "scanning/listing_read_ahead.h"
#include "scanning/replayed_records.h"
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

    QList<FileRecord> run(qint64 *totalBytes = nullptr) &&
    {
        if (!m_rootPath.isEmpty()) walkDirectory(m_rootPath, std::nullopt);
        joinCreatorLookups();
        if (m_replayed) m_results = m_replayed->merged(std::move(m_results), m_totalBytes);
        if (totalBytes) *totalBytes = m_totalBytes;
        return std::move(m_results);
    }

private:
    qsizetype resultCount() const { return m_results.size() + (m_replayed ? m_replayed->count() : 0); }
    bool mustStop() const { return m_cancel.isCancelled() || resultCount() >= m_limit; }
    void appendResult(FileRecord record)
    {
        m_totalBytes += record.byteSize;
        m_results.append(std::move(record));
        char *const next = reinterpret_cast<char *>(m_results.data() + m_results.size());
        char *const end = reinterpret_cast<char *>(m_results.data() + m_results.capacity());
        // The room ahead is mapped a stretch at a time rather than a page fault at a time as records
        // fill it; a stretch, not all the room, so that the list takes no more memory than it fills.
        if (next < m_mappedFrom || next + sizeof(FileRecord) > m_mappedUpTo || m_mappedUpTo > end) {
            m_mappedFrom = next;
            m_mappedUpTo = std::min(end, next + prefaultStretch);
            prefaultForWriting(next, std::size_t(m_mappedUpTo - next));
        }
        // The next record's place is memory no one has read since it was mapped: asked for now, it is in
        // the cache by the time that record is built, instead of stalling the move of each into the list.
        if (next + sizeof(FileRecord) <= end)
            for (std::size_t offset = 0; offset < sizeof(FileRecord); offset += 64)
                __builtin_prefetch(next + offset, 1);
    }

    static QString childPath(const QString &directory, const QString &name)
    {
        // Built in one allocation: this runs for every item of a walk.
        QString path;
        path.reserve(directory.size() + 1 + name.size());
        path.append(directory);
        if (directory.size() != 1) path.append(QLatin1Char('/'));
        path.append(name);
        return path;
    }

    // `listed` is the directory's status as its parent's listing read it; none for the root and for
    // directories replayed from the cache, which are asked afresh.
    void walkDirectory(const QString &path, std::optional<quint64> parentDevice,
                       const std::optional<ItemStatus> &listed = std::nullopt);
    void replay(const QString &path, const DirectorySnapshotCache::Snapshot &snapshot, quint64 device);
    static bool hasProjectMarker(const QByteArray &bytePath, const QList<DirectoryItem> &items);

    // A listed directory kept back until the walk's creator lookups have their answers.
    struct UnfinishedListing {
        struct Lookup {
            qsizetype entry;   // index into the snapshot's entries
            qsizetype creator; // index into `creators`
            qsizetype ticket;
        };
        QString path;
        DirectorySnapshotCache::Snapshot snapshot;
        quint64 version = 0;
        bool store = false; // whether the listing goes to the cache once complete
        QList<RememberedCreator> creators;
        QList<Lookup> lookups;
    };
    // The creators the directory's files had when it was last listed, by file name.
    struct KnownCreators {
        QList<RememberedCreator> list;
        QHash<QStringView, qsizetype> byName;
        const RememberedCreator *find(const QString &name, const ItemStatus &status);
    };
    static QDateTime dateOf(const ItemStatus &status)
    {
        return QDateTime::fromMSecsSinceEpoch(status.modifiedNanoseconds / 1'000'000, Qt::UTC);
    }
    // The paths of the subdirectories the walk enters, by item; empty for every other item. Starts
    // reading ahead the listings of those that will not be replayed.
    QList<QString> enteredSubdirectories(const QString &path, const QList<DirectoryItem> &items,
                                         const ProjectContext &context, qint64 &undecodable);
    // The name as text, or nothing when decoding is lossy: every later step encodes the text again, so
    // such an entry would be recorded under another item's path.
    static std::optional<QString> exactName(const QByteArray &raw)
    {
        QString name = QFile::decodeName(raw);
        if (name.contains(QChar::ReplacementCharacter) && QFile::encodeName(name) != raw) return std::nullopt;
        return name;
    }
    bool isReplayable(const QString &path, const ItemStatus &status) const;
    // The path of a listed subdirectory that the skip rules let a walk enter, project build output
    // aside; none for any other item. `undecodable` is set for a directory whose name cannot be decoded.
    static std::optional<QString> subdirectoryToEnter(const QString &directory, const DirectoryItem &item,
                                                      bool &undecodable);
    // What the read-ahead threads read on below a listing: the subdirectories the walk will enter
    // unless the project they lie in makes them build output. Thread-safe.
    QList<QByteArray> subdirectoriesToRead(const QByteArray &path, const QList<DirectoryItem> &items) const;
    bool looksUpCreator(const ProjectContext &context, const QString &extension) const;
    qsizetype startCreatorLookup(const QString &path, const FileRecord &record);
    void finishListing(UnfinishedListing listing);
    void joinCreatorLookups();

    CreatorMemory *creatorMemory() const { return m_cache ? &m_cache->creators() : nullptr; }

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
    qint64 m_totalBytes = 0;
    std::optional<ReplayedRecords> m_replayed; // made with the walk's first replayed directory
    static constexpr std::ptrdiff_t prefaultStretch = 2 * 1024 * 1024;
    char *m_mappedFrom = nullptr; // the part of m_results' room last mapped ahead of its records
    char *m_mappedUpTo = nullptr;
    std::optional<CreatorLookups> m_lookups; // started with the first lookup the walk needs
    QList<std::pair<qsizetype, qsizetype>> m_lookedUp; // (index into m_results, ticket)
    QList<UnfinishedListing> m_unfinished;
    ListingReadAhead m_readAhead{
        filetags::attributeName,
        [cache = m_cache](const QByteArray &path) { return cache ? cache->version(QFile::decodeName(path)) : 0; },
        [this](const QByteArray &path, const QList<DirectoryItem> &items) {
            return subdirectoriesToRead(path, items);
        }};
    int m_depth = 0; // of the directory being listed, below the walk's root
};

QList<FileRecord> FileScanner::scan(const MonitoredFolder &folder, qint64 limit, DirectorySnapshotCache *cache,
                                    bool prune, const CancellationToken &cancel, QList<UndecodableNames> *undecodable,
                                    qint64 *totalBytes) const
{
    return Walk(*this, folder, limit, cache, prune, cancel, undecodable).run(totalBytes);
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
        modifiedAt = dateOf(*status);
    }
    const quint64 device = status ? status->device : parentDevice.value_or(0);

    const std::optional<DirectorySnapshotCache::Snapshot> previous = m_cache ? m_cache->snapshot(path) : std::nullopt;
    if (m_prune && modifiedAt && previous && previous->mtime == *modifiedAt) {
        replay(path, *previous, device);
        return;
    }

    // A listing counts from the version read before it: the one read when it was asked for when it
    // was read ahead, otherwise now.
    const quint64 versionNow = m_cache ? m_cache->version(path) : 0;
    const ListingReadAhead::Taken taken =
        isRoot ? ListingReadAhead::Taken{listDirectory(bytePath, true, false, filetags::attributeName), std::nullopt}
               : m_readAhead.take(bytePath);
    quint64 version = taken.stamp.value_or(versionNow);
    const auto &items = taken.listing;
    if (!items) return;
    const bool marker = hasProjectMarker(bytePath, *items);
    if (m_cache && previous && previous->hasProjectMarker != marker) {
        m_cache->invalidateDescendants(path);
        version = m_cache->version(path);
    }
    if (!m_maps.rootFlags.contains(path)) m_maps.rootFlags.insert(path, marker);
    const ProjectContext context = m_scanner.projectContext(path, m_rootPath, m_maps);

    UnfinishedListing listing{
        path, {modifiedAt.value_or(QDateTime()), {}, marker}, version, m_cache && modifiedAt.has_value(), {}, {}};
    QList<DirectorySnapshotEntry> &entries = listing.snapshot.entries;
    entries.reserve(items->size());
    qint64 undecodable = 0;
    const auto noteUndecodable = qScopeGuard([&] {
        if (undecodable > 0 && m_undecodable) m_undecodable->append({path, undecodable});
    });
    KnownCreators known;
    if (!context.isInProject)
        if (CreatorMemory *memory = creatorMemory()) known.list = memory->creatorsOf(path);
    // Which subdirectories are entered is settled before the first of them is, so that the listings of
    // those that will not be replayed can be read meanwhile.
    const QList<QString> entered = enteredSubdirectories(path, *items, context, undecodable);
    for (qsizetype index = 0; index < items->size(); ++index) {
        if (mustStop()) return;
        const DirectoryItem &item = items->at(index);
        if (item.status && item.status->type == ItemStatus::Type::directory) {
            if (entered.at(index).isEmpty()) continue;
            entries.append(DirectorySnapshotEntry::subdirectoryEntry(entered.at(index)));
            ++m_depth;
            walkDirectory(entered.at(index), item.status->device, item.status);
            --m_depth;
            if (mustStop()) return;
            continue;
        }
        if (item.name.startsWith('.') || !item.status) continue;
        std::optional<QString> decoded = exactName(item.name);
        if (!decoded) {
            if (item.status->type == ItemStatus::Type::regularFile) ++undecodable;
            continue;
        }
        QString name = std::move(*decoded);
        QString itemPath = childPath(path, name);
        switch (item.status->type) {
        case ItemStatus::Type::regularFile: {
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            QString extension = dot > 0 ? name.mid(dot + 1).toLower() : QString();
            if (context.isBuildArtifact) continue;
            if (context.isInProject ? ScanSkipRules::isSkippedGeneratedFileExtension(extension)
                                    : ScanSkipRules::isSkippedFileExtension(extension))
                continue;
            const std::optional<bool> isGitTracked =
                m_scanner.gitTrackedFileStatus(itemPath, context.projectRootPath, m_maps, m_cancel);
            const bool looksUp = looksUpCreator(context, extension);
            const QString lookupPath = looksUp ? itemPath : QString();
            FileScanner::FoundFile file{std::move(itemPath), std::move(name), std::move(extension), *item.status,
                                        filetags::decode(item.fileAttribute)};
            FileRecord record = m_scanner.makeRecord(std::move(file), m_folder.url, context, isGitTracked, !looksUp);
            if (looksUp) {
                RememberedCreator creator{record.name, item.status->byteSize,
                                          item.status->modifiedNanoseconds / 1'000'000, std::nullopt};
                if (const RememberedCreator *before = known.find(record.name, *item.status))
                    record.sourceApplication = creator.sourceApplication = before->sourceApplication;
                else
                    listing.lookups.append(
                        {entries.size(), listing.creators.size(), startCreatorLookup(lookupPath, record)});
                listing.creators.append(std::move(creator));
            }
            entries.append(DirectorySnapshotEntry::fileEntry(record));
            appendResult(std::move(record));
            break;
        }
        default:
            break; // symbolic links, sockets, devices
        }
    }
    if (m_cancel.isCancelled()) return;
    // A directory with entries the walk cannot name is listed afresh each time, so every scan counts them again.
    if (undecodable > 0) listing.store = false;
    // Once lookups run, every listing waits for them: a walk cancelled during the lookups hands
    // nothing more to the cache.
    if (m_lookups)
        m_unfinished.append(std::move(listing));
    else
        finishListing(std::move(listing));
}

QList<QString> FileScanner::Walk::enteredSubdirectories(const QString &path, const QList<DirectoryItem> &items,
                                                        const ProjectContext &context, qint64 &undecodable)
{
    QList<QString> entered(items.size());
    QList<QByteArray> toRead;
    for (qsizetype index = 0; index < items.size(); ++index) {
        const DirectoryItem &item = items.at(index);
        bool lossy = false;
        std::optional<QString> itemPath = subdirectoryToEnter(path, item, lossy);
        if (lossy) ++undecodable;
        if (!itemPath) continue;
        // Below a project root the subdirectory inherits that root; otherwise it can at most be a root
        // itself, and a root is never a build artefact.
        if (context.isInProject && isInsideBuildArtifact(*itemPath, *context.projectRootPath)) continue;
        if (!isReplayable(*itemPath, *item.status)) toRead.append(QFile::encodeName(*itemPath));
        entered[index] = std::move(*itemPath);
    }
    m_readAhead.request(toRead, m_depth + 1);
    return entered;
}

std::optional<QString> FileScanner::Walk::subdirectoryToEnter(const QString &directory, const DirectoryItem &item,
                                                              bool &undecodable)
{
    if (item.name.startsWith('.') || !item.status || item.status->type != ItemStatus::Type::directory) return {};
    std::optional<QString> name = exactName(item.name);
    if (!name) {
        undecodable = true;
        return {};
    }
    QString itemPath = childPath(directory, *name);
    const QString lowerName = name->toLower();
    if (ScanSkipRules::isSkippedDirectoryName(lowerName) || ScanSkipRules::hasSkippedPathFragment(itemPath.toLower()) ||
        ScanSkipRules::isPackageDirectoryName(lowerName))
        return {};
    return itemPath;
}

QList<QByteArray> FileScanner::Walk::subdirectoriesToRead(const QByteArray &path,
                                                          const QList<DirectoryItem> &items) const
{
    QList<QByteArray> below;
    const QString directory = QFile::decodeName(path);
    for (const DirectoryItem &item : items) {
        bool undecodable = false;
        const std::optional<QString> itemPath = subdirectoryToEnter(directory, item, undecodable);
        if (itemPath && !isReplayable(*itemPath, *item.status))
            below.append(path.size() == 1 ? path + item.name : path + '/' + item.name);
    }
    return below;
}

bool FileScanner::Walk::isReplayable(const QString &path, const ItemStatus &status) const
{
    if (!m_prune || !m_cache) return false;
    const auto snapshot = m_cache->snapshot(path);
    return snapshot && snapshot->mtime == dateOf(status);
}

bool FileScanner::Walk::looksUpCreator(const ProjectContext &context, const QString &extension) const
{
    // Only a PDF's answer needs its content read; every other file's comes from its name on the spot.
    return !context.isInProject && m_scanner.m_sourceApplications && extension == u"pdf";
}

qsizetype FileScanner::Walk::startCreatorLookup(const QString &path, const FileRecord &record)
{
    if (!m_lookups) {
        SourceApplicationCache *const answers = m_scanner.m_sourceApplications;
        m_lookups.emplace(
            [answers](const QString &path, const QDateTime &modifiedAt, qint64 byteSize) {
                return answers->cachedSourceApplication(path, modifiedAt, byteSize);
            },
            m_cancel);
    }
    const qsizetype ticket = m_lookups->add(path, record.modifiedAt, record.byteSize);
    m_lookedUp.append({m_results.size(), ticket});
    return ticket;
}

void FileScanner::Walk::finishListing(UnfinishedListing listing)
{
    if (!listing.store) return;
    if (CreatorMemory *memory = creatorMemory()) memory->remember(listing.path, std::move(listing.creators));
    m_cache->store(listing.snapshot, listing.path, listing.version);
}

void FileScanner::Walk::joinCreatorLookups()
{
    if (!m_lookups) return;
    // A cancelled walk publishes nothing it has not already handed over.
    if (!m_lookups->finish()) return;
    for (const auto &[result, ticket] : std::as_const(m_lookedUp))
        m_results[result].sourceApplication = m_lookups->answer(ticket);
    for (UnfinishedListing &listing : m_unfinished) {
        for (const UnfinishedListing::Lookup &lookup : std::as_const(listing.lookups)) {
            const std::optional<QString> &answer = m_lookups->answer(lookup.ticket);
            listing.snapshot.entries[lookup.entry].file->sourceApplication = answer;
            listing.creators[lookup.creator].sourceApplication = answer;
        }
        finishListing(std::move(listing));
    }
}

const RememberedCreator *FileScanner::Walk::KnownCreators::find(const QString &name, const ItemStatus &status)
{
    if (list.isEmpty()) return nullptr;
    if (byName.isEmpty()) {
        byName.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i)
            byName.insert(list.at(i).name, i);
    }
    const auto it = byName.constFind(QStringView(name));
    if (it == byName.constEnd()) return nullptr;
    const RememberedCreator &creator = list.at(*it);
    // The answer holds while the file keeps its size and date; a changed file is asked again.
    const bool unchanged =
        creator.byteSize == status.byteSize && creator.modifiedAtMilliseconds == status.modifiedNanoseconds / 1'000'000;
    return unchanged ? &creator : nullptr;
}

void FileScanner::Walk::replay(const QString &path, const DirectorySnapshotCache::Snapshot &snapshot, quint64 device)
{
    // An unchanged directory date means the names in it, and so its marker flag, are as listed then.
    if (!m_maps.rootFlags.contains(path)) m_maps.rootFlags.insert(path, snapshot.hasProjectMarker);
    if (!m_replayed) m_replayed.emplace(m_folder.url);
    // The files between two subdirectories join the results together, after what the walk has found
    // so far; the subdirectory's records come after them.
    const QList<DirectorySnapshotEntry> &entries = snapshot.entries;
    qsizetype room = m_limit - resultCount();
    qsizetype from = 0;
    qsizetype files = 0; // in [from, index)
    for (qsizetype index = 0; index < entries.size(); ++index) {
        if (entries.at(index).file) {
            if (files < room) {
                ++files;
                continue;
            }
            m_replayed->add(entries, from, index, files, m_results.size());
            return;
        }
        m_replayed->add(entries, from, index, files, m_results.size());
        from = index + 1;
        files = 0;
        if (mustStop()) return;
        walkDirectory(entries.at(index).subdirectory, device);
        room = m_limit - resultCount();
    }
    m_replayed->add(entries, from, entries.size(), files, m_results.size());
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

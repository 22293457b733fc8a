/*
 * Walks the folders where applications leave data and gathers the entries that belong to none
 * installed into one record per application. The full scan takes entries shaped like an identifier
 * and then drops those the matching rules refuse; the targeted scan starts from given removed
 * applications and also accepts resembling names, in more folders. Both load the table of
 * installed applications first, measure an entry once its name is attributed, and hand their finds
 * to assembledRecords for grouping and sorting. The constructor settles all folders, so the scans
 * themselves change no member.
 */
#include "cleanup/app_residual_scanner.h"

#include "cleanup/tree_size.h"
#include "model/path_components.h"
#include "model/standardized_path.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace zavik {

namespace {

using Kind = AppResidualItem::LocationKind;

// An XDG base folder: the environment's when absolute, else its usual place below the home folder.
QString baseFolder(const QString &given, const char *variable, const QString &home, QStringView fallback)
{
    // A given folder is taken without the absolute-path test that the environment's value has to
    // pass.
    if (!given.isEmpty()) return standardizedPath(given);
    const QString configured = qEnvironmentVariable(variable);
    return standardizedPath(QDir::isAbsolutePath(configured) ? configured : home + u'/' + fallback.toString());
}

bool isOwnedByUser(const QByteArray &path)
{
    struct stat status {};
    // lstat looks at a link itself, not its target, so a user's link to a foreign file counts as
    // the user's. An entry that cannot be examined, for instance because it has just vanished,
    // counts as not owned.
    return ::lstat(path.constData(), &status) == 0 && status.st_uid == ::getuid();
}

QDateTime dateOf(qint64 nanoseconds)
{
    // The division drops anything below a millisecond: 1'999'999 ns becomes 1 ms.
    return QDateTime::fromMSecsSinceEpoch(nanoseconds / 1'000'000, Qt::UTC);
}

AppResidualLocation location(const QString &path, Kind kind, const QString &requiredSuffix = {})
{
    return {QUrl::fromLocalFile(standardizedPath(path)), kind, requiredSuffix};
}

// The display name of an identifier without a target: its last part, hyphens as spaces.
QString fallbackDisplayName(const QString &identifier)
{
    const QStringList parts = identifier.split(u'.', Qt::SkipEmptyParts);
    // "org.x.photo-editor" shows as "photo editor". An identifier of dots alone has no parts and
    // is shown unchanged.
    return parts.isEmpty() ? identifier : QString(parts.last()).replace(u'-', u' ');
}

} // namespace

// Members are initialised in the order the class declares them, so m_home has to stay declared
// before the four folders built from it. Some fields of `environment` are moved from here; the
// body may read only the others.
AppResidualScanner::AppResidualScanner(Environment environment)
    : m_home(standardizedPath(environment.homeDirectory.isEmpty() ? QDir::homePath() : environment.homeDirectory)),
      m_dataHome(baseFolder(environment.dataHome, "XDG_DATA_HOME", m_home, u".local/share")),
      m_configHome(baseFolder(environment.configHome, "XDG_CONFIG_HOME", m_home, u".config")),
      m_cacheHome(baseFolder(environment.cacheHome, "XDG_CACHE_HOME", m_home, u".cache")),
      m_stateHome(baseFolder(environment.stateHome, "XDG_STATE_HOME", m_home, u".local/state")),
      m_injected(std::move(environment.injectedInstalledAppGroupIdentifiers)),
      m_isOwnEntry(environment.isOwnEntry ? std::move(environment.isOwnEntry) : isOwnedByUser),
      m_now(environment.now ? std::move(environment.now) : [] { return QDateTime::currentDateTimeUtc(); })
{
    // An empty string given explicitly switches the runtime folder off, whereas leaving it unset
    // falls back to the variable. Whatever is not absolute leaves m_runtimeDirectory empty, and
    // the location is then not listed.
    const QString runtime = environment.runtimeDirectory.value_or(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime)) m_runtimeDirectory = standardizedPath(runtime);
    for (const QString &folder :
         environment.temporaryDirectories.value_or(QStringList{QDir::tempPath(), QStringLiteral("/var/tmp")}))
        m_temporaryDirectories.append(standardizedPath(folder));
    // Runs after standardizing, so that two spellings of one folder compare equal. With the
    // temporary folder set to /var/tmp, the list would otherwise hold it twice and each leftover
    // there would be reported twice.
    m_temporaryDirectories.removeDuplicates();

    const DiscoveryFolders defaults = defaultDiscoveryFolders(m_dataHome);
    m_discovery = {environment.applicationDirectories.value_or(defaults.applicationDirectories),
                   environment.flatpakAppDirectories.value_or(defaults.flatpakAppDirectories),
                   environment.snapDirectory.value_or(defaults.snapDirectory),
                   environment.executableDirectories.value_or(defaults.executableDirectories)};
    // The cache is shared by the whole process, so only a scanner that looks at the process's own
    // default folders may use it. The comparison builds those defaults from the real environment,
    // not from m_dataHome, so a scanner given another data home does not pass for a default one
    // unless its folders come out the same.
    m_isCacheUsable =
        m_injected.isEmpty() &&
        m_discovery == defaultDiscoveryFolders(baseFolder({}, "XDG_DATA_HOME", QDir::homePath(), u".local/share"));
}

QList<AppResidualLocation> AppResidualScanner::residualLocations(bool includingAppSweepOnlyLocations) const
{
    // The autostart and systemd folders lie inside the configuration folder and are searched for
    // their own entries. Their parents "autostart" and "systemd" are denied names, so the
    // configuration folder's listing does not offer them whole.
    QList<AppResidualLocation> locations{
        location(m_dataHome, Kind::applicationSupport),
        location(m_cacheHome, Kind::caches),
        location(m_configHome, Kind::preferences),
        location(m_stateHome, Kind::logs),
        location(m_home + QStringLiteral("/.var/app"), Kind::containers),
        location(m_home + QStringLiteral("/snap"), Kind::containers),
        location(m_configHome + QStringLiteral("/autostart"), Kind::launchAgents, QStringLiteral(".desktop")),
        location(m_configHome + QStringLiteral("/systemd/user"), Kind::launchAgents, QStringLiteral(".service")),
    };
    if (includingAppSweepOnlyLocations) locations.append(appSweepOnlyResidualLocations());
    return locations;
}

QList<AppResidualLocation> AppResidualScanner::appSweepOnlyResidualLocations() const
{
    // Each kind listed here is one that isLowConfidenceLocationKind names, so finds from these
    // folders are of low confidence however well the name fits.
    QList<AppResidualLocation> locations{
        location(m_dataHome + QStringLiteral("/nautilus/scripts"), Kind::services),
        location(m_dataHome + QStringLiteral("/kio/servicemenus"), Kind::services, QStringLiteral(".desktop")),
        location(m_dataHome + QStringLiteral("/file-manager/actions"), Kind::services, QStringLiteral(".desktop")),
    };
    if (!m_runtimeDirectory.isEmpty()) locations.append(location(m_runtimeDirectory, Kind::temporaryItems));
    for (const QString &folder : m_temporaryDirectories)
        locations.append(location(folder, Kind::transientCaches));
    return locations;
}

// A null `status` means nothing is known of the entry itself: it is measured as a tree, and the
// date comes from the files found, if any.
AppResidualFileSummary AppResidualScanner::summary(const QByteArray &path, const std::optional<ItemStatus> &status,
                                                   const CancellationToken &cancellation) const
{
    std::optional<QDateTime> ownDate;
    if (status) {
        ownDate = dateOf(status->modifiedNanoseconds);
        // A regular file or a link is answered from its status without a walk. A link counts as 0
        // bytes and 0 files, since removing it frees nothing of its target.
        if (status->type == ItemStatus::Type::regularFile) return {status->byteSize, 1, ownDate};
        if (status->type == ItemStatus::Type::symbolicLink) return {0, 0, ownDate};
    }
    const TreeSize size = measureTree(path, false, cancellation);
    std::optional<QDateTime> latest = ownDate;
    if (size.latestModifiedNanoseconds) {
        // A folder's own date does not change when a file deeper down is rewritten, so the later
        // of the two is reported.
        const QDateTime inner = dateOf(*size.latestModifiedNanoseconds);
        if (!latest || inner >= *latest) latest = inner;
    }
    return {size.bytes, size.files, latest};
}

AppResidualFileSummary AppResidualScanner::fileSummary(const QUrl &entry, const CancellationToken &cancellation) const
{
    const QByteArray path = QFile::encodeName(standardizedPath(entry));
    return summary(path, itemStatus(path), cancellation);
}

// Attributes entries by name alone and does not ask whether the application is installed; scan
// does that with isResidualCandidate. The order inside the loop matters for cost: the tree is
// measured only after the name has been classified.
QList<std::pair<AppResidualMatch, AppResidualItem>>
AppResidualScanner::residualCandidates(const AppResidualLocation &location, const CancellationToken &cancellation) const
{
    const QString folder = standardizedPath(location.url);
    const QByteArray folderBytes = QFile::encodeName(folder);
    const auto entries = listDirectory(folderBytes, true, true);
    // A folder that cannot be listed gives no candidates, which is the normal case for one that
    // does not exist.
    if (!entries) return {};
    QList<std::pair<AppResidualMatch, AppResidualItem>> candidates;
    for (const DirectoryItem &entry : *entries) {
        if (cancellation.isCancelled()) return {};
        const auto name = reducedResidualName(QFile::decodeName(entry.name), location.requiredSuffix);
        if (!name) continue;
        const auto match = classifiedResidualName(*name, location.kind);
        if (!match) continue;
        const QString path = folder + u'/' + QFile::decodeName(entry.name);
        // The path is built from the raw bytes of the name. Decoding and encoding again could
        // alter a name that is not valid in the file system's encoding and so miss the entry.
        const AppResidualFileSummary size = summary(folderBytes + '/' + entry.name, entry.status, cancellation);
        candidates.append({*match,
                           {QUrl::fromLocalFile(path), location.kind, size.byteSize, size.fileCount, size.modifiedAt,
                            residualItemConfidence(location.kind, *match), match->reason}});
    }
    return candidates;
}

QList<AppResidualRecord> AppResidualScanner::scan(const CancellationToken &cancellation) const
{
    if (cancellation.isCancelled()) return {};
    // Accepts a cached table, up to 300 seconds old.
    const InstalledApplicationTable installed = installedApplications(false, cancellation);
    QList<std::pair<QString, AppResidualItem>> found;
    for (const AppResidualLocation &location : residualLocations(false)) {
        // A cancelled discovery may have left the table incomplete, which would make installed
        // applications look removed. This check ends the scan before such a table is used.
        if (cancellation.isCancelled()) return {};
        for (const auto &[match, item] : residualCandidates(location, cancellation)) {
            if (cancellation.isCancelled()) return {};
            // The name is worked out again from the URL because the match holds the bare
            // identifier: for "group.com.x.Editor" it says "com.x.Editor", and isResidualCandidate
            // needs both.
            const QString name =
                reducedResidualName(lastPathComponent(urlPath(item.url)), location.requiredSuffix).value_or(QString());
            if (isResidualCandidate(match, name, installed)) found.append({match.bundleIdentifier, item});
        }
    }
    return assembledRecords(found, {});
}

QList<AppResidualRecord> AppResidualScanner::scan(const QList<AppResidualScanTarget> &targets,
                                                  const CancellationToken &cancellation) const
{
    if (cancellation.isCancelled()) return {};
    // Asks for a fresh table: a cached one could still list an application removed a minute ago,
    // and its target would be skipped below as installed.
    const InstalledApplicationTable installed = installedApplications(true, cancellation);
    QList<AppResidualScanTarget> kept;
    QSet<QString> keptIdentifiers;
    for (const AppResidualScanTarget &target : targets) {
        // Of several targets with the same identifier the first is kept, with its names. Unique
        // identifiers also let `remembered` map each one to a single target.
        if (installed.appGroupIdentifiers.contains(target.bundleIdentifier) ||
            keptIdentifiers.contains(target.bundleIdentifier))
            continue;
        keptIdentifiers.insert(target.bundleIdentifier);
        kept.append(target);
    }
    if (kept.isEmpty()) return {};
    // Runs parallel to `kept`: the tokens at index t belong to the target at index t.
    QList<QSet<QString>> keptTokens;
    for (const AppResidualScanTarget &target : kept)
        keptTokens.append(matchTokens(target));

    QList<std::pair<QString, AppResidualItem>> found;
    QHash<QString, AppResidualScanTarget> remembered;
    for (const AppResidualLocation &location : residualLocations(true)) {
        if (cancellation.isCancelled()) return {};
        const QString folder = standardizedPath(location.url);
        // Names alone: only the few entries attributed are looked at further.
        const QByteArray folderBytes = QFile::encodeName(folder);
        const auto names = listDirectoryNames(folderBytes, true);
        // A folder that cannot be listed counts as empty, and the scan goes on with the next.
        for (const QByteArray &entryBytes : names.value_or(QList<QByteArray>{})) {
            if (cancellation.isCancelled()) return {};
            const QString entryName = QFile::decodeName(entryBytes);
            const auto reduced = reducedResidualName(entryName, location.requiredSuffix);
            if (!reduced) continue;
            // The first target that claims the entry has it.
            struct Claim {
                AppResidualMatch match;
                // The form of the name that matched, which may be the one without outer dots; the
                // later checks use this form.
                QString name;
                // Points into `kept`, which must not change while the loops run.
                const AppResidualScanTarget *target;
            };
            std::optional<Claim> first;
            // Each target tries all forms of the name before the next target gets its turn, so the
            // order of `targets` settles who wins an entry that several resemble.
            for (qsizetype t = 0; t < kept.size() && !first; ++t) {
                for (const QString &name : residualNamesToTry(*reduced)) {
                    if (const auto match = residualMatchCandidate(name, kept.at(t), keptTokens.at(t))) {
                        first = Claim{*match, name, &kept.at(t)};
                        break;
                    }
                }
            }
            if (!first) continue;
            // Bound by reference, so the confidence set next is written into the claim itself.
            auto &[match, name, target] = *first;
            match.confidence = residualItemConfidence(location.kind, match);
            // A refused claim ends the matter for this entry; it is not passed on to a later
            // target. Testing the name first also spares the file system calls below for refused
            // entries.
            if (!isResidualCandidate(match, name, installed)) continue;
            const QString path = folder + u'/' + entryName;
            const QByteArray pathBytes = folderBytes + '/' + entryBytes;
            // Runtime and temporary folders are shared: only what the user owns may be theirs to remove.
            const bool shared = location.kind == Kind::temporaryItems || location.kind == Kind::transientCaches;
            if (shared && !m_isOwnEntry(pathBytes)) continue;
            // The names-only listing brings no status, so it is fetched here, for the entries that
            // passed every check.
            const AppResidualFileSummary size = summary(pathBytes, itemStatus(pathBytes), cancellation);
            found.append({match.bundleIdentifier,
                          {QUrl::fromLocalFile(path), location.kind, size.byteSize, size.fileCount, size.modifiedAt,
                           match.confidence, match.reason}});
            remembered.insert(match.bundleIdentifier, *target);
        }
    }
    return assembledRecords(found, remembered);
}

QList<AppResidualRecord>
AppResidualScanner::assembledRecords(const QList<std::pair<QString, AppResidualItem>> &found,
                                     const QHash<QString, AppResidualScanTarget> &targets) const
{
    QList<AppResidualRecord> records;
    QHash<QString, qsizetype> recordIndex;
    // Finds sharing an identifier go into one record, wherever they lie. For finds A, B, A the
    // records are A at 0 with two items and B at 1 with one.
    for (const auto &[identifier, item] : found) {
        auto index = recordIndex.constFind(identifier);
        if (index == recordIndex.constEnd()) {
            const auto target = targets.constFind(identifier);
            // The full scan passes no targets, so its records take their names from the
            // identifier.
            const QString displayName =
                target != targets.constEnd() ? target->displayName : fallbackDisplayName(identifier);
            // The size is read before the append, when it equals the position the new record will
            // get. Positions are kept rather than pointers because growing the list can move its
            // records.
            index = recordIndex.insert(identifier, records.size());
            records.append({identifier, displayName, {}});
        }
        records[*index].items.append(item);
    }
    for (AppResidualRecord &record : records)
        sortInItemOrder(record.items);
    // Sorting moves the records and makes recordIndex stale, so it has to wait until the last item
    // is in place.
    sortInRecordOrder(records);
    return records;
}

} // namespace zavik

#pragma once

#include "cleanup/app_residual_matching.h"
#include "model/app_residual_record.h"
#include "model/cancellation_token.h"
#include "platform/directory_listing.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace zavik {

// One folder whose top-level entries may be leftovers.
struct AppResidualLocation {
    QUrl url; // standardized
    AppResidualItem::LocationKind kind = AppResidualItem::LocationKind::applicationSupport;
    QString requiredSuffix; // an entry without it is no leftover of this folder

    bool operator==(const AppResidualLocation &) const = default;
};

struct AppResidualFileSummary {
    qint64 byteSize = 0;
    qint64 fileCount = 0;
    std::optional<QDateTime> modifiedAt; // the latest of the entry's own and its files'
};

// Finds the leftovers of applications that are no longer installed in the user's data, settings, cache
// and state folders, and for given removed applications also in the runtime and temporary folders.
// Reads only; never follows a link below a location.
class AppResidualScanner {
public:
    struct Environment {
        QString homeDirectory; // the user's home when empty
        // The XDG base folders; from the environment when empty (a relative value there counts as unset),
        // else their usual places below the home folder.
        QString dataHome, configHome, cacheHome, stateHome;
        std::optional<QString> runtimeDirectory;           // $XDG_RUNTIME_DIR; none when that is unset
        std::optional<QStringList> temporaryDirectories;   // the process's temporary folder and /var/tmp
        std::optional<QStringList> applicationDirectories; // defaultApplicationDirectories()
        // Applications that count as installed whatever the folders hold, with their app groups.
        QHash<QString, QSet<QString>> injectedInstalledAppGroupIdentifiers;
        std::optional<QStringList> flatpakAppDirectories; // the data home's flatpak/app, /var/lib/flatpak/app
        std::optional<QString> snapDirectory;             // /snap
        std::optional<QStringList> executableDirectories; // the absolute folders of $PATH
        // Whether the entry at a path is the user's own, without following a link; the process's real
        // user owns it when not given.
        std::function<bool(const QByteArray &path)> isOwnEntry;
        std::function<QDateTime()> now; // the current time when not given
    };

    // The one process-wide table of installed applications, kept for `installedApplicationCacheSeconds`.
    struct InstalledApplicationCacheBox {
        std::mutex lock;
        std::optional<InstalledApplicationTable> applicationsByBundleIdentifier;
        QDateTime cachedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    };
    static constexpr qint64 installedApplicationCacheSeconds = 300;
    static InstalledApplicationCacheBox &installedApplicationCache();

    explicit AppResidualScanner(Environment environment = {});

    // The desktop's applications folders, standardized, each once, in code-point order.
    static QStringList defaultApplicationDirectories();

    // Every installed application by desktop-file id, Flatpak app id and Snap name, with the names its
    // programs go by. Served from the cache within its lifetime unless `forceRefresh`, and only when the
    // folders are the defaults and nothing is injected. A cancelled discovery answers what it found so far.
    InstalledApplicationTable installedApplications(bool forceRefresh,
                                                    const CancellationToken &cancellation = {}) const;
    // Applications here sign no app groups: always empty.
    static QSet<QString> appGroupIdentifiers(const QString &desktopEntryPath);

    // The locations both scans search, then, when asked, those only a targeted scan searches.
    QList<AppResidualLocation> residualLocations(bool includingAppSweepOnlyLocations) const;
    QList<AppResidualLocation> appSweepOnlyResidualLocations() const;

    // The entries of one location that are named as an application's, summarised, in listing order.
    QList<std::pair<AppResidualMatch, AppResidualItem>>
    residualCandidates(const AppResidualLocation &location, const CancellationToken &cancellation = {}) const;
    // Hidden files are not counted and links count nothing; a cancelled summary holds the sums so far.
    AppResidualFileSummary fileSummary(const QUrl &entry, const CancellationToken &cancellation = {}) const;

    // The leftovers of every application that is not installed, by identifier only. Empty when cancelled.
    QList<AppResidualRecord> scan(const CancellationToken &cancellation = {}) const;
    // The leftovers of the given removed applications, also by name. Empty when cancelled.
    QList<AppResidualRecord> scan(const QList<AppResidualScanTarget> &targets,
                                  const CancellationToken &cancellation = {}) const;

private:
    struct DiscoveryFolders {
        QStringList applicationDirectories;
        QStringList flatpakAppDirectories;
        QString snapDirectory;
        QStringList executableDirectories;

        bool operator==(const DiscoveryFolders &) const = default;
    };
    static DiscoveryFolders defaultDiscoveryFolders(const QString &dataHome);
    void discoverDesktopEntries(const QString &folder, InstalledApplicationTable &table,
                                const CancellationToken &cancellation) const;

    AppResidualFileSummary summary(const QByteArray &path, const std::optional<ItemStatus> &status,
                                   const CancellationToken &cancellation) const;
    QList<AppResidualRecord> assembledRecords(const QList<std::pair<QString, AppResidualItem>> &found,
                                              const QHash<QString, AppResidualScanTarget> &targets) const;

    QString m_home, m_dataHome, m_configHome, m_cacheHome, m_stateHome, m_runtimeDirectory;
    QStringList m_temporaryDirectories;
    QHash<QString, QSet<QString>> m_injected;
    DiscoveryFolders m_discovery;
    bool m_isCacheUsable = false; // the default folders and nothing injected
    std::function<bool(const QByteArray &)> m_isOwnEntry;
    std::function<QDateTime()> m_now;
};

} // namespace zavik

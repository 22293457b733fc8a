#pragma once

#include "updates/appcast_feed_check.h"
#include "updates/updater.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>

// What the update service is built on; tests hand in a fake updater, a local feed and a manual scheduler.
struct ZavikUpdateServiceDependencies {
    Updater *updater = nullptr;
    // The badge's own look at the feed; the standard one reads the configured feed over the network.
    std::function<void(QObject *context, std::function<void(AppcastFeedResult)>)> fetchFeed;
    qint64 currentBuildNumber = 0;
    std::function<ZavikLanguage()> language;
    // Runs `work` once after `delay` on the service's thread.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> work)> schedule;
    std::chrono::milliseconds badgeDownloadRetryDelay{1500};
};

class UpdatePanelModel;

// Keeps the program current and holds everything the views show of updates: the badge's advertised version,
// the status line, the check and download flags and the download's progress. Only the service writes them.
class ZavikUpdateService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString availableVersion READ availableVersionText NOTIFY availableVersionChanged)
    Q_PROPERTY(QString updateStatusMessage READ updateStatusMessageText NOTIFY updateStatusMessageChanged)
    Q_PROPERTY(bool isCheckingForUpdates READ isCheckingForUpdates NOTIFY isCheckingForUpdatesChanged)
    Q_PROPERTY(bool isDownloadingUpdate READ isDownloadingUpdate NOTIFY isDownloadingUpdateChanged)
    Q_PROPERTY(QVariant updateDownloadProgress READ updateDownloadProgressValue NOTIFY updateDownloadProgressChanged)
    Q_PROPERTY(bool isUpdateReadyToInstall READ isUpdateReadyToInstall NOTIFY isUpdateReadyToInstallChanged)
    Q_PROPERTY(bool canStartUpdateCheck READ canStartUpdateCheck)

public:
    explicit ZavikUpdateService(ZavikUpdateServiceDependencies dependencies, QObject *parent = nullptr);
    ~ZavikUpdateService() override;

    // The program's one instance, on the signed updater with the build's feed and key.
    static ZavikUpdateService &shared();
    // The shared updater's panel, and the program's way out that it leaves by once the updated program has
    // started.
    static UpdatePanelModel &sharedPanel();
    static void setSharedQuitForRestart(std::function<void()> quit);

    std::optional<QString> availableVersion() const { return m_availableVersion; }
    std::optional<QString> updateStatusMessage() const { return m_updateStatusMessage; }
    bool isCheckingForUpdates() const { return m_isCheckingForUpdates; }
    bool isDownloadingUpdate() const { return m_isDownloadingUpdate; }
    std::optional<double> updateDownloadProgress() const { return m_updateDownloadProgress; }
    bool isUpdateReadyToInstall() const { return m_isUpdateReadyToInstall; }
    bool canStartUpdateCheck() const;
    // False in a build made without a feed or a key: no control may offer a check then.
    bool isUpdateCheckingConfigured() const;
    qint64 currentBuildNumber() const { return m_dependencies.currentBuildNumber; }

    Q_INVOKABLE void refreshUpdateBadgeOnLaunch();
    Q_INVOKABLE void checkForUpdatesWithPanel();
    Q_INVOKABLE void downloadVisibleUpdateInBackground();
    Q_INVOKABLE void installDownloadedUpdateAndRelaunch();

    void fetchNewestAppcastUpdate(std::function<void(AppcastFeedResult)> done);

Q_SIGNALS:
    void availableVersionChanged();
    void updateStatusMessageChanged();
    void isCheckingForUpdatesChanged();
    void isDownloadingUpdateChanged();
    void updateDownloadProgressChanged();
    void isUpdateReadyToInstallChanged();

private:
    QString availableVersionText() const { return m_availableVersion.value_or(QString()); }
    QString updateStatusMessageText() const { return m_updateStatusMessage.value_or(QString()); }
    QVariant updateDownloadProgressValue() const;

    template <typename T> void assign(T &field, T value, void (ZavikUpdateService::*changed)())
    {
        if (field == value) return;
        field = std::move(value);
        Q_EMIT(this->*changed)();
    }
    void setStatusPhrase(const QString &sourcePhrase, const QVariantList &arguments = {});
    void setStatusError(const UpdateError &error);

    void refreshUpdateBadgeFromAppcast(const AppcastFeedResult &result);
    void retryBadgeDownloadWhenUpdaterIsReady();
    void restoreAutomaticDownloadsIfNeeded();
    void resetDownloadState();
    void connectUpdater();

    // The updater's callbacks.
    void foundValidUpdate(const UpdateItem &item);
    void willDownloadUpdate(const UpdateItem &item);
    void didDownloadUpdate(const UpdateItem &item);
    void failedToDownloadUpdate(const UpdateError &error);
    void userCancelledDownload();
    void willExtractUpdate();
    void didExtractUpdate();
    bool installOnQuitOffered(const UpdateItem &item, const std::function<void()> &installNow);
    void noUpdateFound();
    void updateCycleAborted(const UpdateError &error);
    void updateCycleFinished();
    void updateSessionWillEnd();

    ZavikUpdateServiceDependencies m_dependencies;
    bool m_shouldRestoreAutomaticDownloads = false;
    bool m_previousAutomaticDownloadsValue = false;
    quint64 m_updateBadgeRefreshGeneration = 0; // a newer launch refresh cancels the one before
    bool m_holdsBadgeDownloadRetry = false;
    quint64 m_badgeDownloadRetryGeneration = 0;
    std::optional<QString> m_availableVersion;
    std::optional<QString> m_updateStatusMessage;
    bool m_isCheckingForUpdates = false;
    bool m_isDownloadingUpdate = false;
    std::optional<double> m_updateDownloadProgress;
    bool m_isUpdateReadyToInstall = false;
    bool m_badgeDrivenDownload = false;
    std::function<void()> m_pendingInstallHandler;
};

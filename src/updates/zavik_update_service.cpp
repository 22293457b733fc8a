/*
 * Drives the update badge, the status line and the downloads started from the badge. A look at the
 * feed sets the advertised version and then hands over to the updater's silent probe, while
 * downloadVisibleUpdateInBackground picks the next step from the current state. The fields shown
 * to views are written through assign, which signals only a real change. A badge download borrows
 * the updater's automatic-download setting, and the callbacks that end it must give the setting
 * back through restoreAutomaticDownloadsIfNeeded.
 */
#include "updates/zavik_update_service.h"

#include "model/zavik_localizer.h"

#include "updates/update_phrases.h"

#include <QThread>

using namespace zavik;

ZavikUpdateService::ZavikUpdateService(ZavikUpdateServiceDependencies dependencies, QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies))
{
    // The updater is used without a null check from here on, so it must be set before the service
    // is built.
    connectUpdater();
}

ZavikUpdateService::~ZavikUpdateService() = default;

QVariant ZavikUpdateService::updateDownloadProgressValue() const
{
    // An invalid QVariant means no download progress at all, which views can tell apart from 0.0.
    return m_updateDownloadProgress ? QVariant(*m_updateDownloadProgress) : QVariant();
}

bool ZavikUpdateService::canStartUpdateCheck() const
{
    // Asked of the updater on each read. The property has no notify signal, so a view has to read
    // it again to see a change.
    return m_dependencies.updater->canCheckForUpdates();
}

bool ZavikUpdateService::isUpdateCheckingConfigured() const
{
    return m_dependencies.updater->isConfigured();
}

void ZavikUpdateService::setStatusPhrase(const QString &sourcePhrase, const QVariantList &arguments)
{
    // The text is fixed in the language of this moment; a later language change does not alter a
    // stored message.
    const ZavikLanguage language = m_dependencies.language();
    assign(m_updateStatusMessage,
           std::optional(arguments.isEmpty() ? ZavikLocalizer::phrase(sourcePhrase, language)
                                             : ZavikLocalizer::phrase(sourcePhrase, language, arguments)),
           &ZavikUpdateService::updateStatusMessageChanged);
}

void ZavikUpdateService::setStatusError(const UpdateError &error)
{
    assign(m_updateStatusMessage, std::optional(error.localizedDescription(m_dependencies.language())),
           &ZavikUpdateService::updateStatusMessageChanged);
}

void ZavikUpdateService::fetchNewestAppcastUpdate(std::function<void(AppcastFeedResult)> done)
{
    m_dependencies.fetchFeed(this, std::move(done));
}

void ZavikUpdateService::refreshUpdateBadgeOnLaunch()
{
    assign(m_isCheckingForUpdates, true, &ZavikUpdateService::isCheckingForUpdatesChanged);
    // With two refreshes under way, the first holds 1 and the counter stands at 2. The first
    // answer still updates the badge, but only the second may start the probe or clear the
    // checking flag.
    const quint64 generation = ++m_updateBadgeRefreshGeneration;
    fetchNewestAppcastUpdate([self = QPointer(this), generation](AppcastFeedResult result) {
        if (!self) return;
        self->refreshUpdateBadgeFromAppcast(result);
        if (generation != self->m_updateBadgeRefreshGeneration) return; // a newer refresh took over
        if (self->m_dependencies.updater->canCheckForUpdates())
            self->m_dependencies.updater->probeForUpdateInformation(); // its callbacks end the check
        else
            self->assign(self->m_isCheckingForUpdates, false, &ZavikUpdateService::isCheckingForUpdatesChanged);
    });
}

void ZavikUpdateService::refreshUpdateBadgeFromAppcast(const AppcastFeedResult &result)
{
    if (!result) {
        // A failed look at the feed is reported only while no version is advertised, so it does
        // not cover the notice of a known update.
        if (!m_availableVersion) setStatusError(result.error());
        return;
    }
    if (!*result) return;
    const ZavikAppcastUpdateCandidate &candidate = **result;
    // Running build 120, a feed offering 120 or 119 clears the badge and 121 is advertised. A
    // version being downloaded or waiting to be installed stays shown.
    if (candidate.buildNumber <= m_dependencies.currentBuildNumber) {
        if (!m_isDownloadingUpdate && !m_isUpdateReadyToInstall)
            assign(m_availableVersion, std::optional<QString>(), &ZavikUpdateService::availableVersionChanged);
        return;
    }
    assign(m_availableVersion, std::optional(candidate.displayVersion), &ZavikUpdateService::availableVersionChanged);
    setStatusPhrase(updatePhrases::newVersion, {candidate.displayVersion});
}

void ZavikUpdateService::checkForUpdatesWithPanel()
{
    if (!m_dependencies.updater->canCheckForUpdates()) {
        setStatusPhrase(QStringLiteral("更新检查正在进行中。"));
        return;
    }
    // Cleared before the check starts, so the download callbacks do not treat this check's reports
    // as a badge download.
    m_badgeDrivenDownload = false;
    assign(m_isCheckingForUpdates, true, &ZavikUpdateService::isCheckingForUpdatesChanged);
    m_dependencies.updater->checkForUpdatesWithPanel();
}

void ZavikUpdateService::downloadVisibleUpdateInBackground()
{
    // The order matters: a prepared update is installed rather than fetched again, an unknown
    // version sends the request back to the feed, and a busy updater leads to one delayed retry.
    if (m_isUpdateReadyToInstall) return installDownloadedUpdateAndRelaunch();
    if (!m_availableVersion) return refreshUpdateBadgeOnLaunch();
    Updater &updater = *m_dependencies.updater;
    if (!updater.canCheckForUpdates()) {
        setStatusPhrase(updatePhrases::preparingDownload);
        return retryBadgeDownloadWhenUpdaterIsReady();
    }
    ++m_badgeDownloadRetryGeneration; // cancels a pending retry
    // Released here so that a later request that meets a busy updater can wait again.
    m_holdsBadgeDownloadRetry = false;
    m_badgeDrivenDownload = true;
    assign(m_isUpdateReadyToInstall, false, &ZavikUpdateService::isUpdateReadyToInstallChanged);
    assign(m_isDownloadingUpdate, true, &ZavikUpdateService::isDownloadingUpdateChanged);
    assign(m_isCheckingForUpdates, true, &ZavikUpdateService::isCheckingForUpdatesChanged);
    assign(m_updateDownloadProgress, std::optional(0.0), &ZavikUpdateService::updateDownloadProgressChanged);
    setStatusPhrase(updatePhrases::downloading);
    // Read before it is overwritten below, and switched on before the check, because the
    // background check downloads only with automatic downloads on.
    m_previousAutomaticDownloadsValue = updater.automaticallyDownloadsUpdates();
    m_shouldRestoreAutomaticDownloads = true;
    updater.setAutomaticallyDownloadsUpdates(true);
    updater.checkForUpdatesInBackground();
}

void ZavikUpdateService::retryBadgeDownloadWhenUpdaterIsReady()
{
    if (m_holdsBadgeDownloadRetry) return;
    // The handle stays held after the retry has run: the download is retried once, not repeatedly.
    m_holdsBadgeDownloadRetry = true;
    const quint64 generation = ++m_badgeDownloadRetryGeneration;
    m_dependencies.schedule(m_dependencies.badgeDownloadRetryDelay, [self = QPointer(this), generation] {
        // A download started directly in the meantime has raised the counter, so this timer then
        // does nothing.
        if (self && generation == self->m_badgeDownloadRetryGeneration) self->downloadVisibleUpdateInBackground();
    });
}

void ZavikUpdateService::installDownloadedUpdateAndRelaunch()
{
    // Without a handler from installOnQuitOffered there is nothing to run, so only the status line
    // changes.
    if (!m_pendingInstallHandler) return setStatusPhrase(updatePhrases::preparingDownload);
    setStatusPhrase(QStringLiteral("正在重启完成更新..."));
    m_pendingInstallHandler(); // stays held: a failed installation can be asked for again
}

void ZavikUpdateService::restoreAutomaticDownloadsIfNeeded()
{
    // Several callbacks may end the same download. Only the first writes the setting back, so
    // later ones cannot overwrite a choice made since.
    if (!m_shouldRestoreAutomaticDownloads) return;
    m_shouldRestoreAutomaticDownloads = false;
    m_dependencies.updater->setAutomaticallyDownloadsUpdates(m_previousAutomaticDownloadsValue);
}

void ZavikUpdateService::resetDownloadState()
{
    assign(m_isDownloadingUpdate, false, &ZavikUpdateService::isDownloadingUpdateChanged);
    assign(m_updateDownloadProgress, std::optional<double>(), &ZavikUpdateService::updateDownloadProgressChanged);
    // From here the progress callbacks ignore the updater until the next badge download. The ready
    // flag and the install handler are left to the callers.
    m_badgeDrivenDownload = false;
}

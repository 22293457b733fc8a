// What the update service does with each report of its updater.

#include "updates/zavik_update_service.h"

#include "updates/update_phrases.h"

#include <QThread>

using namespace zavik;

// Called once, from the constructor; a second call would make every report arrive twice. With the
// service as receiver or context, the connections end when it is destroyed.
void ZavikUpdateService::connectUpdater()
{
    Updater *updater = m_dependencies.updater;
    connect(updater, &Updater::foundValidUpdate, this, &ZavikUpdateService::foundValidUpdate);
    connect(updater, &Updater::willDownloadUpdate, this, &ZavikUpdateService::willDownloadUpdate);
    connect(updater, &Updater::didDownloadUpdate, this, &ZavikUpdateService::didDownloadUpdate);
    connect(updater, &Updater::failedToDownloadUpdate, this,
            [this](const UpdateItem &, const UpdateError &error) { failedToDownloadUpdate(error); });
    connect(updater, &Updater::userCancelledDownload, this, &ZavikUpdateService::userCancelledDownload);
    connect(updater, &Updater::willExtractUpdate, this, &ZavikUpdateService::willExtractUpdate);
    connect(updater, &Updater::didExtractUpdate, this, &ZavikUpdateService::didExtractUpdate);
    // The answer must be written before the emit returns, which holds because a default connection
    // within one thread calls the slot directly. A queued one would set it too late.
    connect(updater, &Updater::installOnQuitOffered, this,
            [this](const UpdateItem &item, const std::function<void()> &installNow, bool *accepted) {
                *accepted = installOnQuitOffered(item, installNow);
            });
    connect(updater, &Updater::noUpdateFound, this, &ZavikUpdateService::noUpdateFound);
    connect(updater, &Updater::updateCycleAborted, this, &ZavikUpdateService::updateCycleAborted);
    connect(updater, &Updater::updateCycleFinished, this, &ZavikUpdateService::updateCycleFinished);
    // Only the status line changes on a failed installation; the ready flag and the handler stay,
    // so the user can ask again.
    connect(updater, &Updater::installationFailed, this, &ZavikUpdateService::setStatusError);
    // The panel's button takes the same path as the badge, so it too may install, refresh or wait,
    // depending on the state.
    connect(updater, &Updater::downloadRequested, this, &ZavikUpdateService::downloadVisibleUpdateInBackground);
    // The panel's notices are acted on after they have returned, on a later turn of the event loop.
    connect(updater, &Updater::willShowUpdate, this, [this](const UpdateItem &item) {
        QMetaObject::invokeMethod(
            this,
            [this, version = item.displayVersion] {
                assign(m_availableVersion, std::optional(version), &ZavikUpdateService::availableVersionChanged);
            },
            Qt::QueuedConnection);
    });
    connect(updater, &Updater::userAttendedToUpdate, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Tested when the queued call runs, not when the notice came, so a download begun
                // in between keeps its version on show.
                if (!m_isDownloadingUpdate && !m_isUpdateReadyToInstall)
                    assign(m_availableVersion, std::optional<QString>(), &ZavikUpdateService::availableVersionChanged);
            },
            Qt::QueuedConnection);
    });
    connect(updater, &Updater::updateSessionWillEnd, this, [this] {
        QMetaObject::invokeMethod(this, &ZavikUpdateService::updateSessionWillEnd, Qt::QueuedConnection);
    });
}

void ZavikUpdateService::foundValidUpdate(const UpdateItem &item)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // This runs for every kind of check, not just the badge's. The checking flag stays set; the
    // end of the cycle clears it.
    assign(m_availableVersion, std::optional(item.displayVersion), &ZavikUpdateService::availableVersionChanged);
    // A badge download has set this flag before its check began, so its status line stays on
    // downloading instead of announcing the version again.
    if (m_isDownloadingUpdate)
        setStatusPhrase(updatePhrases::downloading);
    else
        setStatusPhrase(updatePhrases::newVersion, {item.displayVersion});
}

void ZavikUpdateService::willDownloadUpdate(const UpdateItem &item)
{
    // Downloads the badge did not start leave the flags and progress alone; the same test guards
    // the later steps.
    if (!m_badgeDrivenDownload) return;
    assign(m_availableVersion, std::optional(item.displayVersion), &ZavikUpdateService::availableVersionChanged);
    assign(m_isDownloadingUpdate, true, &ZavikUpdateService::isDownloadingUpdateChanged);
    // Lifts the starting 0.0 to 0.08 but never lowers the value: a report arriving at 0.78 leaves
    // it there.
    assign(m_updateDownloadProgress, std::optional(std::max(m_updateDownloadProgress.value_or(0.0), 0.08)),
           &ZavikUpdateService::updateDownloadProgressChanged);
    setStatusPhrase(updatePhrases::downloading);
}

void ZavikUpdateService::didDownloadUpdate(const UpdateItem &item)
{
    if (!m_badgeDrivenDownload) return;
    assign(m_availableVersion, std::optional(item.displayVersion), &ZavikUpdateService::availableVersionChanged);
    assign(m_isDownloadingUpdate, true, &ZavikUpdateService::isDownloadingUpdateChanged);
    // Progress moves by fixed marks, one for each stage reached, and not by bytes received: 0.08,
    // 0.78, 0.88, 0.96, then 1.0.
    assign(m_updateDownloadProgress, std::optional(0.78), &ZavikUpdateService::updateDownloadProgressChanged);
    setStatusPhrase(QStringLiteral("正在准备更新..."));
}

void ZavikUpdateService::failedToDownloadUpdate(const UpdateError &error)
{
    // Not limited to badge downloads. The advertised version is kept, so the badge can be used to
    // try again, and the checking flag is left for the end of the cycle.
    resetDownloadState();
    assign(m_isUpdateReadyToInstall, false, &ZavikUpdateService::isUpdateReadyToInstallChanged);
    restoreAutomaticDownloadsIfNeeded();
    setStatusError(error);
}

void ZavikUpdateService::userCancelledDownload()
{
    // The same clean-up as after a failure, but without an error message; the version stays
    // advertised.
    resetDownloadState();
    assign(m_isUpdateReadyToInstall, false, &ZavikUpdateService::isUpdateReadyToInstallChanged);
    restoreAutomaticDownloadsIfNeeded();
}

void ZavikUpdateService::willExtractUpdate()
{
    if (!m_badgeDrivenDownload) return;
    assign(m_updateDownloadProgress, std::optional(0.88), &ZavikUpdateService::updateDownloadProgressChanged);
    setStatusPhrase(QStringLiteral("正在解压更新..."));
}

void ZavikUpdateService::didExtractUpdate()
{
    if (!m_badgeDrivenDownload) return;
    assign(m_updateDownloadProgress, std::optional(0.96), &ZavikUpdateService::updateDownloadProgressChanged);
    // The ready flag is not set yet: installing needs the handler, which arrives with
    // installOnQuitOffered.
    setStatusPhrase(updatePhrases::readyToRestart);
}

bool ZavikUpdateService::installOnQuitOffered(const UpdateItem &item, const std::function<void()> &installNow)
{
    // Refusing leaves the handler unstored, so an update the badge did not ask for never becomes
    // ready to install here.
    if (!m_badgeDrivenDownload) return false;
    assign(m_availableVersion, std::optional(item.displayVersion), &ZavikUpdateService::availableVersionChanged);
    // Stored before the ready flag is signalled, so a listener that installs at once finds the
    // handler in place.
    m_pendingInstallHandler = installNow;
    assign(m_isDownloadingUpdate, false, &ZavikUpdateService::isDownloadingUpdateChanged);
    assign(m_updateDownloadProgress, std::optional(1.0), &ZavikUpdateService::updateDownloadProgressChanged);
    assign(m_isUpdateReadyToInstall, true, &ZavikUpdateService::isUpdateReadyToInstallChanged);
    setStatusPhrase(updatePhrases::readyToRestart);
    // The download is over, so the borrowed setting can go back now rather than at the end of the
    // cycle, which returns early for a ready update.
    restoreAutomaticDownloadsIfNeeded();
    return true;
}

void ZavikUpdateService::noUpdateFound()
{
    // Cleared without the test for a running download or a ready update that the feed's answer
    // goes through, because the state of both is reset below as well.
    assign(m_availableVersion, std::optional<QString>(), &ZavikUpdateService::availableVersionChanged);
    assign(m_isCheckingForUpdates, false, &ZavikUpdateService::isCheckingForUpdatesChanged);
    resetDownloadState();
    assign(m_isUpdateReadyToInstall, false, &ZavikUpdateService::isUpdateReadyToInstallChanged);
    // Dropped together with the ready flag, so a later install request finds no outdated handler
    // to run.
    m_pendingInstallHandler = nullptr;
    restoreAutomaticDownloadsIfNeeded();
}

void ZavikUpdateService::updateCycleAborted(const UpdateError &error)
{
    assign(m_isCheckingForUpdates, false, &ZavikUpdateService::isCheckingForUpdatesChanged);
    // Unlike noUpdateFound, an abort keeps the advertised version and puts the error in the status
    // line.
    resetDownloadState();
    assign(m_isUpdateReadyToInstall, false, &ZavikUpdateService::isUpdateReadyToInstallChanged);
    m_pendingInstallHandler = nullptr;
    restoreAutomaticDownloadsIfNeeded();
    setStatusError(error);
}

// The signal's error argument is not taken; an abort reports its error through updateCycleAborted.
void ZavikUpdateService::updateCycleFinished()
{
    assign(m_isCheckingForUpdates, false, &ZavikUpdateService::isCheckingForUpdatesChanged);
    // A prepared update outlives its cycle: progress stays at 1.0 and the handler is kept. The
    // automatic-download setting was already given back when the update was accepted.
    if (m_isUpdateReadyToInstall) return;
    resetDownloadState();
    restoreAutomaticDownloadsIfNeeded();
}

void ZavikUpdateService::updateSessionWillEnd()
{
    // If the cycle's end was already handled and nothing has started since, this changes nothing:
    // the fields hold these values and the restore flag is off.
    updateCycleFinished(); // the same clean-up, whatever ended the session
}

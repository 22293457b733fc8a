/*
 * Runs one update cycle at a time: fetch the feed, compare build numbers, and for a background
 * check with automatic downloads also download, verify and offer the file. Each step reports
 * through the signals of Updater, and finishCycle closes the cycle on success and failure alike. A
 * verified file outlives its cycle as the staged path, until it is installed by a restart or at
 * quit, replaced by a newer download, or discarded.
 */
#include "updates/signed_updater.h"

#include "platform/update_signature.h"
#include "updates/restart_handover.h"
#include "updates/update_download.h"
#include "updates/update_installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcUpdater, "cc.vessam.zavik.Updater")

namespace {

// Deletes through the event loop, because the download is released from inside its own callback:
// an immediate delete would destroy the object, and the callback with its captured item, while
// both are still in use.
void deleteLaterDownload(UpdateDownload *download)
{
    if (download) download->deleteLater();
}

} // namespace

SignedUpdaterEnvironment SignedUpdaterEnvironment::standard(std::function<ZavikLanguage()> language)
{
    SignedUpdaterEnvironment environment;
    environment.cacheFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Zavik/Updates");
    environment.executablePath = QCoreApplication::applicationFilePath();
    // The first argument is the program's own name, which QProcess supplies itself: "zavik --x" is
    // handed on as "--x".
    environment.arguments = QCoreApplication::arguments().mid(1);
    environment.mayReplace = mayReplaceExecutable;
    environment.start = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessEnvironment(RestartHandover::environmentReplacing(QCoreApplication::applicationPid()));
        return process.startDetached();
    };
    environment.language = std::move(language);
    return environment;
}

SignedUpdater::SignedUpdater(QNetworkAccessManager &network, UpdateConfiguration configuration,
                             SignedUpdaterEnvironment environment, QObject *parent)
    : Updater(parent), m_network(network), m_configuration(std::move(configuration)),
      m_environment(std::move(environment)), m_panel(m_environment.language), m_download(nullptr, deleteLaterDownload)
{
    connect(&m_panel, &UpdatePanelModel::downloadRequested, this, &Updater::downloadRequested);
    connect(&m_panel, &UpdatePanelModel::closed, this, &Updater::updateSessionWillEnd);
    // Without an application object there is no quit signal to follow, and
    // installStagedUpdateAtQuit must be called directly.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &SignedUpdater::installStagedUpdateAtQuit);
}

SignedUpdater::~SignedUpdater() = default;

bool SignedUpdater::canCheckForUpdates() const
{
    return isConfigured() && !m_inCycle;
}

void SignedUpdater::checkForUpdatesWithPanel()
{
    check(CheckKind::panel);
}

void SignedUpdater::probeForUpdateInformation()
{
    check(CheckKind::probe);
}

void SignedUpdater::checkForUpdatesInBackground()
{
    check(CheckKind::background);
}

// A request made during a cycle, or without a usable configuration, is dropped without a signal.
// The kind decides what follows: only a panel check shows anything in the panel, and only a
// background check may download.
void SignedUpdater::check(CheckKind kind)
{
    if (!canCheckForUpdates()) return;
    m_inCycle = true;
    if (kind == CheckKind::panel) m_panel.showChecking();
    fetchUpdateFeed(m_network, m_configuration.feedUrl, m_configuration.transfer, this,
                    [this, kind](std::expected<QByteArray, UpdateError> body) {
                        if (!body) return feedArrived(kind, std::unexpected(body.error()));
                        feedArrived(kind, ZavikAppcastUpdateParser::parseReleases(*body));
                    });
}

void SignedUpdater::feedArrived(CheckKind kind, std::expected<std::optional<AppcastRelease>, UpdateError> result)
{
    if (!result) {
        if (kind == CheckKind::panel) m_panel.showError(result.error());
        Q_EMIT updateCycleAborted(result.error());
        return finishCycle(result.error());
    }
    // Only a build above the running one is an update: an older or equal one is never installed.
    if (!*result || (*result)->candidate.buildNumber <= m_configuration.currentBuildNumber) {
        // With build 120 running, a feed that offers 120 or 119 ends here just as one without a
        // release does; 121 goes on.
        if (kind == CheckKind::panel) m_panel.showCurrentVersion(m_configuration.shortVersion);
        Q_EMIT noUpdateFound();
        return finishCycle(std::nullopt);
    }
    const UpdateItem item{(*result)->candidate.displayVersion, (*result)->candidate.buildNumber, (*result)->enclosure};
    Q_EMIT foundValidUpdate(item);
    if (kind == CheckKind::panel) {
        Q_EMIT willShowUpdate(item);
        m_panel.showNewVersion(item.displayVersion);
    }
    // The cycle stays open during the download, which keeps further checks out; downloaded()
    // finishes it.
    if (kind == CheckKind::background && m_automaticallyDownloads) return download(item);
    finishCycle(std::nullopt);
}

void SignedUpdater::download(const UpdateItem &item)
{
    // There is one staged path, so the earlier file goes before a new one can take its place.
    discardStagedUpdate();
    Q_EMIT willDownloadUpdate(item);
    const std::expected<QString, UpdateError> folder = updateCacheFolder(m_environment.cacheFolder);
    if (!folder) return downloaded(item, std::unexpected(folder.error()));
    // The download never calls back from within its constructor. If it did, downloaded() would
    // reset m_download before this assignment had stored the object.
    m_download.reset(
        new UpdateDownload(m_network, item.enclosure, *folder, m_environment.sizeLimit, m_configuration.transfer,
                           [this, item](UpdateDownload::Result result) { downloaded(item, std::move(result)); }));
}

// Reached from the download's callback, or straight from download() when the cache folder cannot
// be prepared; m_download is then empty and the reset does nothing.
void SignedUpdater::downloaded(const UpdateItem &item, std::expected<QString, UpdateError> result)
{
    m_download.reset();
    if (!result) {
        Q_EMIT failedToDownloadUpdate(item, result.error());
        return finishCycle(result.error());
    }
    Q_EMIT didDownloadUpdate(item);
    // The signature is checked before the file is opened, moved or made executable in any other way.
    Q_EMIT willExtractUpdate(item);
    if (!zavik::verifyFileSignature(*result, item.enclosure.signature, m_configuration.publicKey)) {
        // Removed by its own path, since m_stagedPath does not name this file yet and
        // discardStagedUpdate would miss it.
        QFile::remove(*result);
        const UpdateError error{UpdateError::Kind::badSignature, {}};
        Q_EMIT failedToDownloadUpdate(item, error);
        return finishCycle(error);
    }
    Q_EMIT didExtractUpdate(item);
    m_stagedPath = *result;
    bool accepted = false;
    // The answer is read as soon as the signal returns, so a receiver must be connected directly
    // and set the flag before it returns. It may also call the install function right there, which
    // leaves the staged path empty.
    Q_EMIT installOnQuitOffered(
        item, [this] { installAndRestart(); }, &accepted);
    m_installAtQuit = accepted;
    // A refused offer deletes the file. Calling the install function later then finds an empty
    // path and does nothing.
    if (!accepted) discardStagedUpdate();
    finishCycle(std::nullopt);
}

void SignedUpdater::installAndRestart()
{
    if (m_stagedPath.isEmpty()) return;
    // On failure the staged file and the quit flag are kept, so an accepted update can still be
    // tried again.
    if (const auto installed = replaceExecutable(m_stagedPath, m_environment.executablePath, m_environment.mayReplace);
        !installed) {
        Q_EMIT installationFailed(installed.error());
        return;
    }
    // The file has been copied into place by now. Forgetting it before quitting keeps
    // installStagedUpdateAtQuit from installing it a second time.
    discardStagedUpdate();
    // Started while this program still runs, so that one that does not start is said and this one goes on;
    // it becomes Zavik only once this one has stopped its runs, written what they did and ended.
    if (!m_environment.start(m_environment.executablePath, m_environment.arguments)) {
        qCWarning(lcUpdater, "The updated program did not start");
        const UpdateError error{UpdateError::Kind::cannotStart, m_environment.executablePath};
        m_panel.showError(error); // the user asked for a restart that is not coming
        Q_EMIT installationFailed(error);
        return;
    }
    m_environment.quit();
}

void SignedUpdater::installStagedUpdateAtQuit()
{
    // Both are needed: the flag can be set with the path already empty, when the install function
    // ran during the offer.
    if (!m_installAtQuit || m_stagedPath.isEmpty()) return;
    if (replaceExecutable(m_stagedPath, m_environment.executablePath, m_environment.mayReplace)) discardStagedUpdate();
}

void SignedUpdater::discardStagedUpdate()
{
    if (!m_stagedPath.isEmpty()) QFile::remove(m_stagedPath);
    m_stagedPath.clear();
    m_installAtQuit = false;
}

void SignedUpdater::finishCycle(const std::optional<UpdateError> &error)
{
    // Cleared before the signal, so that a receiver can start the next check from its handler.
    m_inCycle = false;
    Q_EMIT updateCycleFinished(error);
}

#pragma once

#include "updates/update_configuration.h"
#include "updates/update_panel_model.h"
#include "updates/updater.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class UpdateDownload;

// What the updater touches outside itself, so tests can give it a temporary install folder and starter.
struct SignedUpdaterEnvironment {
    QString cacheFolder;    // where downloads are staged
    QString executablePath; // the running executable, replaced by an installed update
    QStringList arguments;  // handed to the restarted program
    qint64 sizeLimit = 512ll * 1024 * 1024;
    std::function<bool(const QString &target)> mayReplace;
    // Starts the updated program; false when it does not start.
    std::function<bool(const QString &program, const QStringList &arguments)> start;
    // The program's way out: its runs stop after their files under way and what it holds is written.
    std::function<void()> quit;
    std::function<ZavikLanguage()> language;

    // $XDG_CACHE_HOME/Zavik/Updates, this executable and its arguments, a detached start of a program that
    // waits for this one to end (see RestartHandover); no way out, which the program gives.
    static SignedUpdaterEnvironment standard(std::function<ZavikLanguage()> language);
};

// The program's own updater: reads the feed, downloads the newest release's file over https, accepts it only
// with a valid Ed25519 signature under the built-in key, and installs it in place of the running executable.
// It never checks by itself.
class SignedUpdater : public Updater {
    Q_OBJECT

public:
    SignedUpdater(QNetworkAccessManager &network, UpdateConfiguration configuration,
                  SignedUpdaterEnvironment environment, QObject *parent = nullptr);
    ~SignedUpdater() override;

    bool isConfigured() const override { return m_configuration.canCheck(); }
    bool canCheckForUpdates() const override;
    void checkForUpdatesWithPanel() override;
    void probeForUpdateInformation() override;
    void checkForUpdatesInBackground() override;
    bool automaticallyDownloadsUpdates() const override { return m_automaticallyDownloads; }
    void setAutomaticallyDownloadsUpdates(bool on) override { m_automaticallyDownloads = on; }

    UpdatePanelModel &panel() { return m_panel; }
    // Puts an accepted update in place without restarting, when the user quits before restarting into it.
    void installStagedUpdateAtQuit();

private:
    enum class CheckKind { panel, probe, background };

    void check(CheckKind kind);
    void feedArrived(CheckKind kind, std::expected<std::optional<AppcastRelease>, UpdateError> result);
    void download(const UpdateItem &item);
    void downloaded(const UpdateItem &item, std::expected<QString, UpdateError> result);
    void installAndRestart();
    void discardStagedUpdate();
    void finishCycle(const std::optional<UpdateError> &error);

    QNetworkAccessManager &m_network;
    UpdateConfiguration m_configuration;
    SignedUpdaterEnvironment m_environment;
    UpdatePanelModel m_panel;
    bool m_automaticallyDownloads = false;
    bool m_inCycle = false;
    std::unique_ptr<UpdateDownload, void (*)(UpdateDownload *)> m_download;
    QString m_stagedPath; // verified, waiting to be installed
    bool m_installAtQuit = false;
};

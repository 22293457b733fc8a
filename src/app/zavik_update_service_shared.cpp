// The program's one update service, on the signed updater with the build's feed and key.

#include "store/zavik_store.h"
#include "updates/signed_updater.h"
#include "updates/zavik_update_service.h"

#include <QNetworkAccessManager>
#include <QTimer>

namespace {

// Kept outside SharedUpdating, so setting it does not create the updater.
std::function<void()> quitForRestart;

// Created on first use on the GUI thread and kept until the process ends, like the store.
struct SharedUpdating {
    QNetworkAccessManager *network = new QNetworkAccessManager;
    UpdateConfiguration configuration = UpdateConfiguration::fromBuildInfo();
    std::function<ZavikLanguage()> language = [] { return ZavikStore::shared().appLanguage(); };
    // Must stay below network, configuration and language: members are initialized in declaration
    // order, and this initializer reads all three.
    SignedUpdater *updater = new SignedUpdater(*network, configuration, environment(language));

    static SignedUpdaterEnvironment environment(std::function<ZavikLanguage()> language)
    {
        SignedUpdaterEnvironment standard = SignedUpdaterEnvironment::standard(std::move(language));
        standard.quit = [] {
            // Reads the variable when the updater quits, not when the environment is built, so a
            // handler set later still counts; with none set, nothing happens.
            if (quitForRestart) quitForRestart();
        };
        return standard;
    }
    static SharedUpdating &instance()
    {
        // Never deleted, so the references handed out, including the one the fetch lambda below
        // captures, hold until the process ends.
        static SharedUpdating *const shared = new SharedUpdating;
        return *shared;
    }
};

} // namespace

ZavikUpdateService &ZavikUpdateService::shared()
{
    static ZavikUpdateService *const service = [] {
        SharedUpdating &updating = SharedUpdating::instance();
        // Takes the same updater whose panel sharedPanel returns, whichever of the two is called
        // first.
        return new ZavikUpdateService(ZavikUpdateServiceDependencies{
            updating.updater,
            [&updating](QObject *context, std::function<void(AppcastFeedResult)> done) {
                ::fetchNewestAppcastUpdate(*updating.network, updating.configuration, context, std::move(done));
            },
            updating.configuration.currentBuildNumber, updating.language,
            [](std::chrono::milliseconds delay, std::function<void()> work) {
                // Needs an event loop on the calling thread. No context object is given, so
                // destroying the caller does not cancel the work.
                QTimer::singleShot(delay, std::move(work));
            }});
    }();
    return *service;
}

UpdatePanelModel &ZavikUpdateService::sharedPanel()
{
    return SharedUpdating::instance().updater->panel();
}

void ZavikUpdateService::setSharedQuitForRestart(std::function<void()> quit)
{
    quitForRestart = std::move(quit);
}

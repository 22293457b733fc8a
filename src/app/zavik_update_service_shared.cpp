// The program's one update service, on the signed updater with the build's feed and key.

#include "app/signed_updater.h"
#include "app/zavik_update_service.h"
#include "store/zavik_store.h"

#include <QNetworkAccessManager>
#include <QTimer>

ZavikUpdateService &ZavikUpdateService::shared()
{
    // Created on first use on the GUI thread and kept until the process ends, like the store.
    static QNetworkAccessManager *const network = new QNetworkAccessManager;
    static const UpdateConfiguration configuration = UpdateConfiguration::fromBuildInfo();
    static const std::function<ZavikLanguage()> language = [] { return ZavikStore::shared().appLanguage(); };
    static SignedUpdater *const updater =
        new SignedUpdater(*network, configuration, SignedUpdaterEnvironment::standard(language));
    static ZavikUpdateService *const service = new ZavikUpdateService(ZavikUpdateServiceDependencies{
        updater,
        [](QObject *context, std::function<void(AppcastFeedResult)> done) {
            ::fetchNewestAppcastUpdate(*network, configuration, context, std::move(done));
        },
        configuration.currentBuildNumber, language,
        [](std::chrono::milliseconds delay, std::function<void()> work) {
            QTimer::singleShot(delay, std::move(work));
        }});
    return *service;
}

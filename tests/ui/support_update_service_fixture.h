#pragma once

#include "updates/zavik_update_service.h"

#include <memory>

// An updater that does nothing by itself: the test says whether it is free and emits its reports.
class IdleUpdater : public Updater {
public:
    bool configured = true;
    bool canCheck = true;
    bool automaticDownloads = false;
    int panelChecks = 0;
    int backgroundChecks = 0;

    bool isConfigured() const override { return configured; }
    bool canCheckForUpdates() const override { return configured && canCheck; }
    void checkForUpdatesWithPanel() override { ++panelChecks; }
    void probeForUpdateInformation() override {}
    void checkForUpdatesInBackground() override { ++backgroundChecks; }
    bool automaticallyDownloadsUpdates() const override { return automaticDownloads; }
    void setAutomaticallyDownloadsUpdates(bool on) override { automaticDownloads = on; }
};

// An update service on an idle updater, no feed and no timers, driven into the badge's states.
struct UpdateServiceFixture {
    IdleUpdater updater;
    std::unique_ptr<ZavikUpdateService> service;
    const UpdateItem item{QStringLiteral("1.2"), 20, {}};

    explicit UpdateServiceFixture(ZavikLanguage language = ZavikLanguage::english)
        : service(std::make_unique<ZavikUpdateService>(ZavikUpdateServiceDependencies{
              &updater, [](QObject *, std::function<void(AppcastFeedResult)>) {}, 10,
              [language] { return language; }, [](std::chrono::milliseconds, std::function<void()>) {}}))
    {
    }

    void offer() { Q_EMIT updater.foundValidUpdate(item); }
    // Offered, then the badge's download started and the updater began downloading (progress 0.08).
    void download()
    {
        offer();
        service->downloadVisibleUpdateInBackground();
        Q_EMIT updater.willDownloadUpdate(item);
    }
    void readyToRestart()
    {
        download();
        Q_EMIT updater.didDownloadUpdate(item);
        bool accepted = false;
        Q_EMIT updater.installOnQuitOffered(item, [] {}, &accepted);
    }
};

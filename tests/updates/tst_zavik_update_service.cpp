/*
 * Checks how ZavikUpdateService turns updater signals and feed results into what the badge shows:
 * version, progress, status text and readiness to restart. FakeUpdater counts the calls it gets
 * and lets a test emit the reports, while Fixture keeps feed callbacks and delayed work in lists,
 * so a test decides when each one completes and no real time passes. A badge download runs from
 * advertise() through downloadVisibleUpdateInBackground() to the install offer, and that order
 * matters, because the same signals without a badge click must leave the download state alone. The
 * feed comparison replaces the held callbacks with the real fetch from a loopback server.
 */
#include "model/zavik_localizer.h"
#include "support_loopback_http_server.h"
#include "updates/zavik_update_service.h"

#include <QNetworkAccessManager>
#include <QtTest>

namespace {

// An updater that does nothing by itself: the test says whether it is free and emits its reports.
class FakeUpdater : public Updater {
public:
    // Only the tests change this. Starting a check does not make the fake busy, so a test that
    // needs a busy updater has to say so.
    bool canCheck = true;
    bool automaticDownloads = false;
    int panelChecks = 0, probes = 0, backgroundChecks = 0;

    bool isConfigured() const override { return true; }
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdatesWithPanel() override { ++panelChecks; }
    void probeForUpdateInformation() override { ++probes; }
    void checkForUpdatesInBackground() override { ++backgroundChecks; }
    bool automaticallyDownloadsUpdates() const override { return automaticDownloads; }
    void setAutomaticallyDownloadsUpdates(bool on) override { automaticDownloads = on; }

    // The service is connected directly, so its answer is already in the local variable when the
    // emit returns. It starts as false, and an offer that no one takes counts as declined.
    bool offerInstall(const std::function<void()> &installNow)
    {
        bool accepted = false;
        Q_EMIT installOnQuitOffered(item, installNow, &accepted);
        return accepted;
    }

    // Build 20 is above the 10 that Fixture gives the service as the current build.
    const UpdateItem item{QStringLiteral("2.0"), 20, {}};
};

// The member order matters: the service is destroyed first, while the updater and the lists it
// refers to still exist. The callbacks hold this fixture's address, so it has to stay where it was
// made.
struct Fixture {
    FakeUpdater updater;
    QList<std::function<void(AppcastFeedResult)>> pendingFeeds;
    QList<std::function<void()>> scheduled;
    std::unique_ptr<ZavikUpdateService> service;

    explicit Fixture(std::function<void(QObject *, std::function<void(AppcastFeedResult)>)> fetch = {})
    {
        // Unless a test brings its own fetch, the callback is only stored, and the test answers it
        // when and in whatever order it likes.
        if (!fetch) fetch = [this](QObject *, std::function<void(AppcastFeedResult)> done) { pendingFeeds << done; };
        service = std::make_unique<ZavikUpdateService>(
            ZavikUpdateServiceDependencies{&updater, std::move(fetch), 10, [] { return ZavikLanguage::english; },
                                           [this](std::chrono::milliseconds delay, std::function<void()> work) {
                                               // On a wrong delay the check returns before the work
                                               // is stored, so a retry with another delay would
                                               // never run.
                                               QCOMPARE(delay, std::chrono::milliseconds(1500));
                                               scheduled << std::move(work);
                                           }});
    }

    void advertise() { Q_EMIT updater.foundValidUpdate(updater.item); }

    // A badge download that has reached the offer to install on quit.
    void reachReadyToRestart(const std::function<void()> &installNow)
    {
        advertise();
        service->downloadVisibleUpdateInBackground();
        Q_EMIT updater.willDownloadUpdate(updater.item);
        Q_EMIT updater.didDownloadUpdate(updater.item);
        // The extraction signals are left out: the offer alone is enough to make the update ready.
        // A failure here ends only this helper, not the calling test.
        QVERIFY(updater.offerInstall(installNow));
    }

    // A missing message reads as an empty string.
    QString status() const { return service->updateStatusMessage().value_or(QString()); }
};

// Looks the English text up by the phrase that serves as its key, so the tests name the message
// and do not repeat its wording.
QString english(const char16_t *phrase)
{
    return ZavikLocalizer::phrase(QString::fromUtf16(phrase), ZavikLanguage::english);
}

} // namespace

class TestZavikUpdateService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void busyUpdaterGetsOneRetry()
    {
        Fixture f;
        f.advertise();
        f.updater.canCheck = false;
        f.service->downloadVisibleUpdateInBackground();
        QCOMPARE(f.status(), english(u"更新下载正在准备中。"));
        QCOMPARE(f.scheduled.size(), 1);

        f.service->downloadVisibleUpdateInBackground(); // a second tap while the retry is pending
        QCOMPARE(f.scheduled.size(), 1);
        // Taken out of the list before it runs, so a retry that schedules another one would leave
        // the list non-empty.
        f.scheduled.takeFirst()(); // the retry finds the updater still busy
        QVERIFY(f.scheduled.isEmpty());
        QCOMPARE(f.updater.backgroundChecks, 0);

        // The failed retry must not block the badge: the next tap starts afresh and, with the
        // updater free, goes straight to the download.
        f.updater.canCheck = true;
        f.service->downloadVisibleUpdateInBackground();
        QCOMPARE(f.updater.backgroundChecks, 1);
        // The background check downloads by itself only with this setting on, so the service turns
        // it on for the time of the badge download.
        QVERIFY(f.updater.automaticDownloads);
        QVERIFY(f.service->isDownloadingUpdate());
        QCOMPARE(f.service->updateDownloadProgress(), std::optional(0.0));
        QCOMPARE(f.status(), english(u"正在下载更新..."));
    }

    void retryStartsTheDownloadOnceTheUpdaterIsFree()
    {
        Fixture f;
        f.advertise();
        f.updater.canCheck = false;
        f.service->downloadVisibleUpdateInBackground();
        f.updater.canCheck = true;
        f.scheduled.takeFirst()();
        QCOMPARE(f.updater.backgroundChecks, 1);
    }

    // Sends the full series of download signals after a check from the panel. The version and its
    // message appear on the badge, but there is no progress and the install offer is declined,
    // because the service takes part only in downloads that the badge started.
    void panelCheckIsNotBadgeDriven()
    {
        Fixture f;
        f.service->checkForUpdatesWithPanel();
        QCOMPARE(f.updater.panelChecks, 1);
        QVERIFY(f.service->isCheckingForUpdates());
        Q_EMIT f.updater.foundValidUpdate(f.updater.item);
        Q_EMIT f.updater.willDownloadUpdate(f.updater.item);
        Q_EMIT f.updater.didDownloadUpdate(f.updater.item);
        Q_EMIT f.updater.willExtractUpdate(f.updater.item);
        Q_EMIT f.updater.didExtractUpdate(f.updater.item);
        QVERIFY(!f.updater.offerInstall([] {}));
        QCOMPARE(f.service->availableVersion(), std::optional(QStringLiteral("2.0")));
        QVERIFY(!f.service->isDownloadingUpdate());
        QCOMPARE(f.service->updateDownloadProgress(), std::optional<double>());
        QVERIFY(!f.service->isUpdateReadyToInstall());
        QCOMPARE(f.status(), QStringLiteral("New version 2.0 available"));

        // A busy updater is not asked again, and the user is told that a check is running; unlike
        // the badge download, the counter shows no second call.
        f.updater.canCheck = false;
        f.service->checkForUpdatesWithPanel();
        QCOMPARE(f.updater.panelChecks, 1);
        QCOMPARE(f.status(), english(u"更新检查正在进行中。"));
    }

    void automaticDownloadsAreRestored_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<QString>("ending");
        // Two settings times six endings make twelve rows, since each way out of a download must
        // put the user's setting back.
        for (const bool before : {true, false})
            for (const char *ending : {"failed", "cancelled", "no update", "aborted", "finished", "ready"})
                QTest::addRow("%s, %s", before ? "on" : "off", ending) << before << QString::fromLatin1(ending);
    }

    void automaticDownloadsAreRestored()
    {
        QFETCH(bool, before);
        QFETCH(QString, ending);
        Fixture f;
        // The value the service has to remember and restore.
        f.updater.automaticDownloads = before;
        f.advertise();
        f.service->downloadVisibleUpdateInBackground();
        QVERIFY(f.updater.automaticDownloads);
        const UpdateError error{UpdateError::Kind::badSignature, {}};
        if (ending == u"failed") Q_EMIT f.updater.failedToDownloadUpdate(f.updater.item, error);
        if (ending == u"cancelled") Q_EMIT f.updater.userCancelledDownload();
        if (ending == u"no update") Q_EMIT f.updater.noUpdateFound();
        if (ending == u"aborted") Q_EMIT f.updater.updateCycleAborted(error);
        if (ending == u"finished") Q_EMIT f.updater.updateCycleFinished(std::nullopt);
        if (ending == u"ready") QVERIFY(f.updater.offerInstall([] {}));
        QCOMPARE(f.updater.automaticDownloads, before);
        // Plays a user who changes the setting after the download has ended. The later end of the
        // cycle must not overwrite it with the remembered value.
        f.updater.automaticDownloads = !before; // put back once, not again
        Q_EMIT f.updater.updateCycleFinished(std::nullopt);
        QCOMPARE(f.updater.automaticDownloads, !before);
        if (ending == u"failed" || ending == u"aborted")
            QCOMPARE(f.status(), error.localizedDescription(ZavikLanguage::english));
        // Failing or cancelling keeps the update on the badge, so that it can be tried again; only
        // the report of no update may remove it.
        if (ending != u"no update") QCOMPARE(f.service->availableVersion(), std::optional(QStringLiteral("2.0")));
    }

    void progressFollowsTheStages()
    {
        Fixture f;
        f.advertise();
        f.service->downloadVisibleUpdateInBackground();
        QList<std::optional<double>> seen;
        // Connected after the download began, so the first value, 0.0, is not in the list.
        connect(f.service.get(), &ZavikUpdateService::updateDownloadProgressChanged, this,
                [&] { seen << f.service->updateDownloadProgress(); });
        Q_EMIT f.updater.willDownloadUpdate(f.updater.item);
        Q_EMIT f.updater.didDownloadUpdate(f.updater.item);
        Q_EMIT f.updater.willDownloadUpdate(f.updater.item); // never back below what was reached
        Q_EMIT f.updater.willExtractUpdate(f.updater.item);
        Q_EMIT f.updater.didExtractUpdate(f.updater.item);
        QCOMPARE(f.status(), english(u"更新已下载，等待重启。"));
        int installs = 0;
        QVERIFY(f.updater.offerInstall([&] { ++installs; }));
        Q_EMIT f.updater.updateCycleFinished(std::nullopt);
        // The stages give 0.08 and 0.78 for the download and 0.88 and 0.96 for the extraction. The
        // repeated start would mean 0.08 again, but that is below 0.78, so it adds no entry. The
        // last value is 1.0 for the accepted offer.
        QCOMPARE(seen, (QList<std::optional<double>>{0.08, 0.78, 0.88, 0.96, 1.0}));
        // The end of the cycle comes after the offer and must not take the readiness away.
        QVERIFY(f.service->isUpdateReadyToInstall());
        QVERIFY(!f.service->isDownloadingUpdate());

        f.service->downloadVisibleUpdateInBackground(); // the badge of a ready update restarts into it
        QCOMPARE(installs, 1);
        QCOMPARE(f.status(), english(u"正在重启完成更新..."));
    }

    void onlyTheNewestLaunchRefreshProbes()
    {
        Fixture f;
        f.service->refreshUpdateBadgeOnLaunch();
        f.service->refreshUpdateBadgeOnLaunch();
        QCOMPARE(f.pendingFeeds.size(), 2);
        // The answer to the first refresh is out of date, as a second one has begun, so it neither
        // probes nor ends the check.
        f.pendingFeeds[0](std::nullopt);
        QCOMPARE(f.updater.probes, 0);
        QVERIFY(f.service->isCheckingForUpdates());
        f.pendingFeeds[1](std::nullopt);
        QCOMPARE(f.updater.probes, 1);

        // With a busy updater the probe is left out, and the refresh must still end, or the badge
        // would show a check for good.
        f.updater.canCheck = false;
        f.service->refreshUpdateBadgeOnLaunch();
        // Answered callbacks stay in the list, so the third refresh has index 2.
        f.pendingFeeds[2](std::nullopt);
        QCOMPARE(f.updater.probes, 1);
        QVERIFY(!f.service->isCheckingForUpdates());
    }

    void noUpdateClearsTheInstallRoutine()
    {
        Fixture f;
        int installs = 0;
        f.reachReadyToRestart([&] { ++installs; });
        // The updater takes back an update that was ready. The kept install routine has to go with
        // it, or a later click would install something no longer offered.
        Q_EMIT f.updater.noUpdateFound();
        QCOMPARE(f.service->availableVersion(), std::optional<QString>());
        QVERIFY(!f.service->isUpdateReadyToInstall());
        f.service->installDownloadedUpdateAndRelaunch();
        QCOMPARE(installs, 0);
        // With nothing to install, the click ends in the message that the download is being
        // prepared.
        QCOMPARE(f.status(), english(u"更新下载正在准备中。"));
    }

    // The badge's feed comparison against a local server.
    void feedComparison_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("before"); // "", "advertised", "downloading"
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("message");

        const QString badResponse =
            UpdateError{UpdateError::Kind::badServerResponse, {}}.localizedDescription(ZavikLanguage::english);
        // 11 is above the service's current build 10, and the shown 1.1 comes from the feed's
        // short version.
        QTest::newRow("newer") << 200 << 11 << ""
                               << "1.1"
                               << "New version 1.1 available";
        QTest::newRow("404 shown") << 404 << 11 << ""
                                   << "" << badResponse;
        QTest::newRow("304 shown") << 304 << 11 << ""
                                   << "" << badResponse;
        // A failed feed does not hide an update that is already known, nor replace its message
        // with the error.
        QTest::newRow("404 while advertised") << 404 << 11 << "advertised"
                                              << "2.0"
                                              << "New version 2.0 available";
        // The feed's build 10 is not newer than the current one, so the version goes, but the last
        // status text stays.
        QTest::newRow("equal clears") << 200 << 10 << "advertised"
                                      << ""
                                      << "New version 2.0 available";
        // The same feed during a download must not remove the version that is being fetched.
        QTest::newRow("equal while downloading") << 200 << 10 << "downloading"
                                                 << "2.0"
                                                 << "Downloading update…";
    }

    void feedComparison()
    {
        QFETCH(int, status);
        QFETCH(int, build);
        QFETCH(QString, before);
        QFETCH(QString, version);
        QFETCH(QString, message);

        LoopbackHttpServer server;
        const QByteArray body = "<rss><item><version>" + QByteArray::number(build) +
                                "</version><shortVersionString>1.1</shortVersionString></item></rss>";
        // A 304 answer has no body, and the service must report it like another bad status.
        server.answer(QStringLiteral("/feed.xml"), {status, status == 304 ? QByteArray() : body});
        QNetworkAccessManager network;
        // The 0 does not take part in the comparison: the rows are judged against the 10 that
        // Fixture hands to the service.
        UpdateConfiguration configuration{server.url(QStringLiteral("/feed.xml")),
                                          QByteArray(32, 'k'),
                                          0,
                                          {},
                                          {std::chrono::milliseconds(2000), true}};
        // The fetch refers to the network and configuration above, which are declared first and so
        // outlive the fixture.
        Fixture f([&](QObject *context, std::function<void(AppcastFeedResult)> done) {
            fetchNewestAppcastUpdate(network, configuration, context, std::move(done));
        });
        if (!before.isEmpty()) f.advertise();
        if (before == u"downloading") f.service->downloadVisibleUpdateInBackground();

        // Set only now, because the download in the line above needs a free updater. While it is
        // busy, the refresh ends with the feed's answer and does not go on to a probe, whose end
        // the fake would not report.
        f.updater.canCheck = false;
        f.service->refreshUpdateBadgeOnLaunch();
        QTRY_VERIFY(!f.service->isCheckingForUpdates());
        QCOMPARE(f.service->availableVersion().value_or(QString()), version);
        QCOMPARE(f.status(), message);
    }
};

QTEST_GUILESS_MAIN(TestZavikUpdateService)
#include "tst_zavik_update_service.moc"

/*
 * Checks when the store takes its scanned files as too old for a Dry Run and how it renews them:
 * on request, through a scheduled request, or by a periodic look. Each test builds its own
 * ScanningFixture, whose clock, timers and workers it moves by hand with advance(), fireTimers(),
 * runWorkers() or drain(). A queued timer or worker can therefore be counted before it runs, and
 * an empty queue shows that nothing was started.
 */
#include "store/support_scanning_fixture.h"

#include <QTest>

namespace {

OrganizationRule enabledRule(bool enabled = true)
{
    return ruleFor(RuleConditionKind::fileExtension, QStringLiteral("pdf"), RuleActionKind::moveToFolder,
                   QStringLiteral("Docs"), enabled);
}

// One watched folder with one file, and one enabled rule.
void watchOneFile(ScanningFixture &f)
{
    const MonitoredFolder folder = f.folder(QStringLiteral("watched"));
    f.write(QStringLiteral("watched/report.pdf"), "%PDF-1.4");
    f.store.setFolders({folder});
    f.store.setRules({enabledRule()});
}

const QString refreshingLine = QStringLiteral("Refreshing folder snapshots for Dry Run…");

} // namespace

class TestStoreDryRunCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The limit of 900 s is inclusive, and one folder over it is enough: ages 10 and 901 ask for a
    // refresh, 899 and 10 do not.
    void needsRefresh_data()
    {
        QTest::addColumn<QList<int>>("ages"); // seconds since each folder's scan; −1: never scanned
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("withFiles");
        QTest::addColumn<bool>("needsRefresh");

        QTest::newRow("899 s") << QList<int>{899, 10} << true << true << false;
        QTest::newRow("900 s is still fresh") << QList<int>{900} << true << true << false;
        QTest::newRow("901 s") << QList<int>{10, 901} << true << true << true;
        // A disabled folder does not count: neither its missing scan nor the empty file list asks
        // for a refresh, though each does in the two rows below.
        QTest::newRow("no enabled folder") << QList<int>{-1} << false << false << false;
        QTest::newRow("empty file list") << QList<int>{10} << true << false << true;
        QTest::newRow("a folder never scanned") << QList<int>{10, -1} << true << true << true;
    }

    void needsRefresh()
    {
        QFETCH(QList<int>, ages);
        QFETCH(bool, enabled);
        QFETCH(bool, withFiles);
        QFETCH(bool, needsRefresh);

        ScanningFixture f;
        QList<MonitoredFolder> folders;
        for (const int age : ages) {
            MonitoredFolder folder;
            folder.url = QUrl::fromLocalFile(QStringLiteral("/watched/%1").arg(folders.size()));
            folder.isEnabled = enabled;
            // The age counts back from the fixture's clock, so 900 s is exact however slowly the
            // test runs.
            if (age >= 0) folder.lastScannedAt = f.fixture.time.now().addSecs(-age);
            folders.append(folder);
        }
        f.store.setFolders(folders);
        if (withFiles) {
            FileRecord file;
            file.url = QUrl::fromLocalFile(QStringLiteral("/watched/0/a.pdf"));
            f.store.setFiles({file});
        }
        QCOMPARE(f.store.dryRunScanCacheNeedsRefresh(), needsRefresh);
    }

    void aRefreshScansAsAStateRefresh()
    {
        ScanningFixture f;
        watchOneFile(f);
        // The group is planted only to see that a refresh throws away the old duplicate results.
        DuplicateFileGroup group;
        group.hash = QStringLiteral("ab");
        f.store.setDuplicateGroups({group});

        // The scan counts as running as soon as the call returns, though its work still waits for
        // drain().
        QFuture<void> done = f.store.refreshScannedFilesForRuleDryRunIfNeeded(false);
        QVERIFY(f.store.isScanning());
        QCOMPARE(f.statusLines.last(), refreshingLine);
        f.scheduling.drain();

        QVERIFY(done.isFinished());
        QVERIFY(!f.store.isScanning());
        QCOMPARE(f.store.files().size(), 1);
        QCOMPARE(f.store.lastScanTrigger(), ScanTrigger::stateRefresh);
        QVERIFY(f.store.duplicateGroups().isEmpty());
        QCOMPARE(f.statusLines.last(), QStringLiteral("State Refresh complete · scanned 1 file · ") + f.time());
        QVERIFY(!f.store.dryRunScanCacheNeedsRefresh());

        // Fresh now: nothing to do, unless forced.
        QVERIFY(f.store.refreshScannedFilesForRuleDryRunIfNeeded(false).isFinished());
        QVERIFY(f.scheduling.workers.isEmpty());
        f.store.refreshScannedFilesForRuleDryRunIfNeeded(true);
        QCOMPARE(f.scheduling.workers.size(), 1);
    }

    void withoutAnEnabledFolderNothingScans()
    {
        ScanningFixture f;
        f.store.setFolders({f.folder(QStringLiteral("off"), false)});
        f.store.setRules({enabledRule()});
        // Even a forced refresh comes back finished here, so a caller that waits on the future is
        // not held up.
        QVERIFY(f.store.refreshScannedFilesForRuleDryRunIfNeeded(true).isFinished());
        QVERIFY(!f.store.isScanning());
        QVERIFY(f.scheduling.workers.isEmpty());
    }

    void aForcedRefreshDuringAScanWaitsForIt()
    {
        ScanningFixture f;
        watchOneFile(f);
        f.markIndexed(f.store.folders());
        // The scan must start first, so that the refresh's timer fires while it is still running.
        f.store.scanAll(ScanTrigger::manual);
        f.store.scheduleDryRunScanCacheRefreshIfNeeded(true);
        f.scheduling.fireTimers();
        QCOMPARE(f.scheduling.workers.size(), 1); // the scan's, no second one

        // A second request finds the first one's task and does nothing, also when forced.
        f.store.scheduleDryRunScanCacheRefreshIfNeeded(true);
        QVERIFY(f.scheduling.timers.isEmpty());

        QFuture<void> staged = f.store.refreshScannedFilesForRuleDryRunIfNeeded(true);
        f.fixture.time.advance(360);
        QVERIFY(!staged.isFinished());
        f.scheduling.runWorkers();
        QVERIFY(!f.store.isScanning());
        f.fixture.time.advance(120);
        // No event loop runs by itself in a test function, so posted events are delivered by hand
        // before the future is checked.
        QCoreApplication::sendPostedEvents();
        QVERIFY(staged.isFinished());
        f.scheduling.drain();
        // The manual scan served both requests: no refresh was announced, and the last trigger is
        // still manual.
        QVERIFY(!f.statusLines.contains(refreshingLine));
        QCOMPARE(f.store.lastScanTrigger(), ScanTrigger::manual);

        // Its task is gone with it, so the next request is heard.
        f.store.scheduleDryRunScanCacheRefreshIfNeeded(true);
        QCOMPARE(f.scheduling.timers.size(), 1);
    }

    void noEnabledRuleNoScheduledRefresh()
    {
        ScanningFixture f;
        watchOneFile(f);
        // This replaces the enabled rule from watchOneFile(), so the switched-off rule alone holds
        // back even a forced request.
        f.store.setRules({enabledRule(false)});
        f.store.scheduleDryRunScanCacheRefreshIfNeeded(true);
        QVERIFY(f.scheduling.timers.isEmpty());
        QVERIFY(!f.store.isScanning());
    }

    void theWarmUpLooksEveryTenMinutes()
    {
        ScanningFixture f;
        watchOneFile(f);
        f.store.startDryRunScanCacheWarmup();
        // A second start must not double the request seen at the ten-minute mark.
        f.store.startDryRunScanCacheWarmup();
        f.fixture.time.advance(599'999);
        QVERIFY(f.scheduling.timers.isEmpty()); // never at start-up
        f.fixture.time.advance(1);
        QCOMPARE(f.scheduling.timers.size(), 1);
        f.scheduling.drain();
        QCOMPARE(f.store.lastScanTrigger(), ScanTrigger::stateRefresh);

        f.fixture.time.advance(600'000); // scanned 600 s ago: fresh
        QVERIFY(f.scheduling.timers.isEmpty());
        // By the end of this step the last scan is 1,200 s old, over the limit of 900 s, so this
        // look schedules a refresh.
        f.fixture.time.advance(600'000);
        QCOMPARE(f.scheduling.timers.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStoreDryRunCache)
#include "tst_store_dry_run_cache.moc"

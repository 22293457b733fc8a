/*
 * Drives a store through switching background automation on and off, adding folders, editing the
 * whitelist, scheduled scans and disk image ejection. Each test builds its own AutomationFixture,
 * calls the store directly, then checks its state and the status lines it announced. Where
 * persistence matters, the test also reads the state file back through a reopened store; this ends
 * the running store, so it comes last in a test. Time moves when a test advances the fixture's
 * clock, and a started scan stays in progress until the test drains the workers.
 */
#include "model/standardized_path.h"
#include "store/support_manual_scheduling.h"
#include "store/support_store_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

using namespace zavik;

namespace {

// A store in English with a folder "w" in a canonical temporary tree, scans and workers held by the test.
struct AutomationFixture {
    // Declared before the store because members are built in order: the lambda below calls
    // install() on it while the store is being made. It is also destroyed after the store.
    ManualScheduling scheduling;
    StoreFixture f{[this](ZavikStoreDependencies &dependencies) { scheduling.install(dependencies); }};
    ZavikStore &store = *f.store;
    // The canonical path resolves links in the temporary directory's own path, so that paths built
    // here compare equal to the ones the store reports. It needs the root to exist, hence its
    // place after the fixture.
    QDir tree{QFileInfo(f.root.path()).canonicalFilePath() + QStringLiteral("/tree")};
    QStringList statusLines;

    AutomationFixture()
    {
        tree.mkpath(QStringLiteral("w"));
        store.setAppLanguage(ZavikLanguage::english);
        // Starts from no folders, so that a test can count exactly the ones it adds.
        store.setFolders({});
        QVERIFY(store.stateStore().load(false).has_value()); // this store may write the state file
        // Writes a baseline. A test can then change a setting in memory and see from the file
        // whether a later call saved.
        store.saveState();
        // Connected last, so that lines shown during the setup are not recorded.
        QObject::connect(&store, &ZavikStore::statusMessageChanged,
                         [this] { statusLines.append(store.statusMessage()); });
    }
    // The body runs before the members are destroyed, so the store still exists when the
    // scheduling is dropped.
    ~AutomationFixture() { scheduling.drop(); }

    QUrl url(const QString &relative) const { return QUrl::fromLocalFile(tree.filePath(relative)); }
    // What the next launch would read.
    PersistedAppState saved()
    {
        store.prepareForTermination();
        const auto loaded = f.reopen().stateStore().load(false);
        // A failed load and an empty result both give the default state.
        return loaded && *loaded ? **loaded : PersistedAppState();
    }
};

// Each call makes a fresh id, so two rules with the same value are still separate entries, and a
// test must keep the rule to remove it by id.
ExclusionRule exclusion(ExclusionKind kind, const QString &value, bool enabled = true)
{
    return ExclusionRule{QUuid::createUuid(), enabled, kind, value};
}

} // namespace

class TestStoreAutomation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A start repeats every step while running; a stop while stopped does nothing at all.
    void theSwitchStartsAndStops()
    {
        AutomationFixture a;
        QSignalSpy announced(&a.store, &ZavikStore::backgroundAutomationStateDidChange);
        a.store.startBackgroundAutomation();
        // Hidden between the two starts, so that the second start can be seen to show it again.
        a.store.setKeepMenuBarItemVisible(false);
        a.store.startBackgroundAutomation();
        QCOMPARE(announced.count(), 2);
        QCOMPARE(a.store.statusMessage(), QStringLiteral("Zavik background run started"));
        QVERIFY(a.store.keepMenuBarItemVisible());

        // Leaves a candidate waiting, as the clock is not advanced past the delay, so that the
        // stop has something to clear.
        a.store.backgroundRuleCoordinator().schedule(a.url("w/a.txt"), a.url("w"), MonitorEventKind::created,
                                                     BackgroundRuleCoordinator::eventDelay);
        a.store.stopBackgroundAutomation();
        QCOMPARE(announced.count(), 3);
        QVERIFY(a.store.pendingBackgroundCandidates().isEmpty());
        QCOMPARE(a.store.statusMessage(), QStringLiteral("Zavik background run stopped"));

        a.store.setLaunchScanOnStart(true); // not saved by itself
        const qsizetype lines = a.statusLines.size();
        a.store.stopBackgroundAutomation();
        QCOMPARE(announced.count(), 3);
        QCOMPARE(a.statusLines.size(), lines);
        const PersistedAppState saved = a.saved();
        QVERIFY(!saved.isBackgroundAutomationRunning);
        // Still false: had the second stop saved, the change made just before it would be in the
        // file.
        QVERIFY(!saved.launchScanOnStart);
    }

    // A rule the user took out of the background stays out however often automation stops and starts:
    // only a state file's first loading repairs the switch.
    void restartingKeepsTheUsersBackgroundChoice()
    {
        AutomationFixture a;
        OrganizationRule rule;
        rule.name = QStringLiteral("Sort");
        rule.actionKind = RuleActionKind::moveToFolder;
        rule.actionValue = QStringLiteral("Sorted");
        // The rule is otherwise complete, a move with a destination, so the switch alone keeps it
        // out of the background.
        rule.allowsBackgroundExecution = false;
        a.store.setRules({rule});
        a.store.startBackgroundAutomation();
        a.store.stopBackgroundAutomation();
        a.store.startBackgroundAutomation();
        QVERIFY(!a.store.rules().first().allowsBackgroundExecution);
        QCOMPARE(a.store.statusMessage(), QStringLiteral("Zavik background run started"));
        QVERIFY(!a.saved().rules.first().allowsBackgroundExecution);
    }

    void aFolderIsAddedOnce()
    {
        AutomationFixture a;
        // Both spellings name the folder "w", one through "..", one with a trailing slash. The
        // second call must find the first entry and show no status line.
        a.store.addFolder(a.url("w/../w"));
        a.store.addFolder(a.url("w/"));
        QCOMPARE(a.store.folders().size(), 1);
        const MonitoredFolder folder = a.store.folders().first();
        QCOMPARE(standardizedPath(folder.url), a.tree.filePath("w"));
        QVERIFY(folder.isEnabled && !folder.id.isNull() && !folder.lastScannedAt);
        QCOMPARE(a.statusLines, QStringList{"Added monitored folder: w"});
        QCOMPARE(a.saved().folders.size(), 1);
    }

    // Three folders: one an enabled entry already (named through a link), one a disabled entry, one new.
    void theWhitelistGrowsByNewFoldersOnly()
    {
        AutomationFixture a;
        for (const char *folder : {"keep", "old", "new"}) a.tree.mkpath(QString::fromLatin1(folder));
        // The link points to the tree itself, so "link/keep" and "keep" are the same folder.
        QVERIFY(QFile::link(a.tree.path(), a.tree.filePath("link")));
        const ExclusionRule extension = exclusion(ExclusionKind::fileExtension, "zip");
        a.store.setExclusions({exclusion(ExclusionKind::folderPath, a.tree.filePath("keep")),
                               exclusion(ExclusionKind::folderPath, a.tree.filePath("old/"), false), extension});
        // "keep" is there already, "old" counts as added but reuses its entry, and "new" counts
        // once although given twice. That makes 2 added, and 3 entries + 1 = 4.
        a.store.addFolderWhitelist({a.url("link/keep"), a.url("old"), a.url("new"), a.url("new")});
        QCOMPARE(a.statusLines, QStringList{"Added 2 whitelisted folders"});
        QCOMPARE(a.store.exclusions().size(), 4);
        QCOMPARE(a.store.exclusions().last().value, a.tree.filePath("new"));
        // The three folders; the file extension rule is an exclusion but no part of the whitelist.
        QCOMPARE(a.store.folderWhitelist().size(), 3);

        a.store.setLaunchScanOnStart(true); // not saved by itself
        // None of the next three calls has anything to change: known folders, an empty list, and
        // the id of a rule that is not a folder. They must neither show a line nor save.
        a.store.addFolderWhitelist({a.url("new"), a.url("keep")});
        a.store.addFolderWhitelist({});
        a.store.removeFolderWhitelist(extension.id);
        QCOMPARE(a.statusLines.size(), 1);
        QCOMPARE(a.store.exclusions().size(), 4);
        QVERIFY(!a.saved().launchScanOnStart);
    }

    void aWhitelistEntryIsRemoved()
    {
        AutomationFixture a;
        const ExclusionRule entry = exclusion(ExclusionKind::folderPath, a.tree.filePath("w"));
        a.store.setExclusions({entry});
        a.store.removeFolderWhitelist(entry.id);
        QVERIFY(a.store.exclusions().isEmpty());
        QVERIFY(a.statusLines.isEmpty());
        // The test saves nothing itself, so the removal has to reach the file on its own.
        QVERIFY(a.saved().exclusions.isEmpty());
    }

    // Scheduled scans on the boot clock: a whole interval first, re-read before each wait.
    void scheduledScansFollowTheInterval()
    {
        AutomationFixture a;
        a.store.setFolders({MonitoredFolder::transient(a.url("w"))});
        a.store.setScheduledScanInterval(ScheduledScanInterval::everyThirtyMinutes);
        // The tests call this after each change of the interval to put the new one into effect.
        a.store.updateScheduledScanTimer();
        // Thirty minutes are 1,800,000 ms: one short of it nothing runs, and the next millisecond
        // starts the scan.
        a.f.time.advance(1'799'999);
        QVERIFY(!a.store.isScanning());
        a.f.time.advance(1);
        QVERIFY(a.store.isScanning());
        a.scheduling.drainWorkers();
        QVERIFY(!a.store.isScanning());

        // A tick during a scan is lost; the next one scans.
        a.store.setIsScanning(true);
        // The flag set above stands for a scan without queuing a worker, so an empty queue shows
        // that the tick started none.
        a.f.time.advance(1'800'000);
        QVERIFY(a.scheduling.workers.isEmpty());
        a.store.setIsScanning(false);
        a.f.time.advance(1'800'000);
        QVERIFY(a.store.isScanning());
        a.scheduling.drainWorkers();

        // Changing to hourly restarts the wait.
        a.f.time.advance(1'000'000);
        a.store.setScheduledScanInterval(ScheduledScanInterval::hourly);
        a.store.updateScheduledScanTimer();
        // The 1,000,000 ms waited before the change do not count: the scan comes a full 3,600,000
        // ms after it.
        a.f.time.advance(3'599'999);
        QVERIFY(!a.store.isScanning());
        a.f.time.advance(1);
        QVERIFY(a.store.isScanning());
        a.scheduling.drainWorkers();

        a.store.setScheduledScanInterval(ScheduledScanInterval::off);
        a.store.updateScheduledScanTimer();
        // More than two hourly intervals, so a timer left armed would show.
        a.f.time.advance(10'000'000);
        QVERIFY(!a.store.isScanning());
    }

    // Ejection runs while both the policy and automation are on; only an ejection shows a status line.
    void diskImagesAreEjectedWhileAutomationRuns()
    {
        AutomationFixture a;
        a.store.setIsBackgroundAutomationRunning(false);
        CleanupPolicy policy = a.store.cleanupPolicy();
        policy.diskImageAutoEjectEnabled = true;
        a.store.setCleanupPolicy(policy);
        // The policy is on but automation is off, so the service must stay stopped.
        a.store.updateDiskImageAutoEjectMonitoring();
        QVERIFY(!a.store.diskImageAutoEjectService().isRunning());
        // Starting and stopping move the service along by themselves, with no further update call.
        a.store.startBackgroundAutomation();
        QVERIFY(a.store.diskImageAutoEjectService().isRunning());
        QCOMPARE(a.store.diskImageAutoEjectService().ejectionDelay(), std::chrono::seconds(300));
        a.store.stopBackgroundAutomation();
        QVERIFY(!a.store.diskImageAutoEjectService().isRunning());

        const MountedDiskImage image{"/dev/loop3", "/media/u/Installer", "/home/u/Installer.img", false};
        const int lines = int(a.statusLines.size());
        // Events are handed over directly, so no real device is needed.
        a.store.handleDiskImageAutoEjectEvent(DiskImageAutoEjectService::Skipped{image, "busy"});
        a.store.handleDiskImageAutoEjectEvent(DiskImageAutoEjectService::ScanFailed{"no loop devices"});
        QCOMPARE(a.statusLines.size(), lines);
        a.store.handleDiskImageAutoEjectEvent(DiskImageAutoEjectService::Ejected{image});
        QCOMPARE(a.store.statusMessage(), QStringLiteral("Automatically ejected disk image: Installer"));
    }
};

// Runs on QCoreApplication, so no display is needed. The moc include below is required because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestStoreAutomation)
#include "tst_store_automation.moc"

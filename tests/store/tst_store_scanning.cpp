/*
 * Runs store scans over small real files and checks what each trigger leaves behind: status lines,
 * file and folder records, project caches and duplicate groups. scanAll only starts a scan; the
 * fixture's scheduling keeps the queued work until a test runs workers, fires timers or drains
 * everything. That gap between request and result is where tests change folders, change files or
 * ask for another scan. Folders, and the marks that say which roots are already indexed, have to
 * be in place before scanAll, because they decide which trigger the scan resolves to.
 */
#include "store/support_scanning_fixture.h"

#include <QTest>

// Lets the trigger travel as a QVariant through the addColumn and QFETCH tables; the macro has to
// stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(ScanTrigger)

namespace {

// Two copies and one other file in one watched folder.
MonitoredFolder treeWithCopies(ScanningFixture &f)
{
    // The two "hello" files make exactly one duplicate group, and the third differs in both length
    // and content, so a finished scan has 3 files and, if analysed, 1 group. The status lines in
    // the tables depend on these numbers.
    const MonitoredFolder folder = f.folder(QStringLiteral("watched"));
    f.write(QStringLiteral("watched/a.txt"), "hello");
    f.write(QStringLiteral("watched/b.txt"), "hello");
    f.write(QStringLiteral("watched/c.txt"), "other text");
    f.store.setFolders({folder});
    return folder;
}

// A stale entry whose path lies outside the watched folder. A scan that refreshes the cache list
// drops it, and one that leaves the list alone keeps it, so its survival tells the two apart.
ProjectCacheRecord someProjectCache()
{
    ProjectCacheRecord record;
    record.cacheURL = QUrl::fromLocalFile(QStringLiteral("/nowhere/node_modules"));
    record.cacheName = QStringLiteral("node_modules");
    return record;
}

} // namespace

class TestStoreScanning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scanRoad_data()
    {
        QTest::addColumn<ScanTrigger>("trigger");
        QTest::addColumn<bool>("indexedBefore");
        // The trigger the scan ends up running as. It differs from the requested one only in the
        // last row, where a manual scan meets a root that was never indexed.
        QTest::addColumn<ScanTrigger>("resolved");
        QTest::addColumn<QStringList>("lines"); // "T" stands for the time
        // Compared with the snapshot cache's didHydrate after the scan; false is expected only for
        // the folder change.
        QTest::addColumn<bool>("pruned");
        // True where the seeded stale project cache must be gone afterwards. State refresh and
        // folder change both keep it.
        QTest::addColumn<bool>("cleanup");
        QTest::addColumn<int>("duplicateGroups");

        // Triggers that go on to look for duplicates show three lines: the start, the interim
        // result while the report is computed, and the final count of groups.
        const auto analysed = [](const QString &title) {
            return QStringList{title + QStringLiteral("…"),
                               title + QStringLiteral(" complete · scanned 3 files · analysing report · T"),
                               title + QStringLiteral(" complete · scanned 3 files · found 1 duplicate group · T")};
        };
        // Triggers without that analysis end after two lines, and their rows expect 0 groups
        // although the folder does hold two equal files.
        const auto plain = [](const QString &title) {
            return QStringList{title + QStringLiteral("…"),
                               title + QStringLiteral(" complete · scanned 3 files · T")};
        };
        QTest::newRow("manual") << ScanTrigger::manual << true << ScanTrigger::manual
                                << analysed(QStringLiteral("Manual Scan")) << true << true << 1;
        QTest::newRow("launch") << ScanTrigger::launch << true << ScanTrigger::launch
                                << plain(QStringLiteral("Launch Scan")) << true << true << 0;
        QTest::newRow("scheduled") << ScanTrigger::scheduled << true << ScanTrigger::scheduled
                                   << plain(QStringLiteral("Background Review")) << true << true << 0;
        QTest::newRow("finder") << ScanTrigger::finder << true << ScanTrigger::finder
                                << analysed(QStringLiteral("File Manager Trigger")) << true << true << 1;
        // Runs on a root not marked as indexed and still keeps its own trigger: unlike a manual
        // scan, a folder change is not turned into the initial indexing.
        QTest::newRow("folder change") << ScanTrigger::folderChange << false << ScanTrigger::folderChange
                                       << plain(QStringLiteral("Folder Change Review")) << false << false << 0;
        QTest::newRow("shortcuts") << ScanTrigger::shortcuts << true << ScanTrigger::shortcuts
                                   << analysed(QStringLiteral("Shortcuts")) << true << true << 1;
        // The one row where the two flags part: the snapshot cache is used, yet the project cache
        // list stays as it was.
        QTest::newRow("state refresh") << ScanTrigger::stateRefresh << true << ScanTrigger::stateRefresh
                                       << plain(QStringLiteral("State Refresh")) << true << false << 0;
        // A root never indexed: the plain line under the indexing title, and still the analysis.
        QTest::newRow("first manual scan indexes")
            << ScanTrigger::manual << false << ScanTrigger::initialIndex
            << QStringList{QStringLiteral("Indexing…"), QStringLiteral("Indexing complete · scanned 3 files · T"),
                           QStringLiteral("Indexing complete · scanned 3 files · found 1 duplicate group · T")}
            << true << true << 1;
    }

    void scanRoad()
    {
        QFETCH(ScanTrigger, trigger);
        QFETCH(bool, indexedBefore);
        QFETCH(ScanTrigger, resolved);
        QFETCH(QStringList, lines);
        QFETCH(bool, pruned);
        QFETCH(bool, cleanup);
        QFETCH(int, duplicateGroups);

        ScanningFixture f;
        const MonitoredFolder folder = treeWithCopies(f);
        // Must come before scanAll, since the trigger is resolved against the indexed roots;
        // without it the manual row would run as initialIndex.
        if (indexedBefore) f.markIndexed({folder});
        f.store.setProjectCacheRecords({someProjectCache()});
        // Drops whatever the setup put on the status line, so the comparison below starts with the
        // scan's first line.
        f.statusLines.clear();

        f.store.scanAll(trigger);
        // The walk is still queued here, so the flag has to be raised by the request itself and
        // not by the worker.
        QVERIFY(f.store.isScanning());
        f.scheduling.drain();

        // Swaps the placeholder for the fixture's clock: a line ending in "3 files · T" then ends
        // in the current fixture time. The search text includes the separator, so the capital T of
        // "File Manager Trigger" is left alone.
        QCOMPARE(f.statusLines, lines.replaceInStrings(QStringLiteral(" · T"), QStringLiteral(" · ") + f.time()));
        QVERIFY(!f.store.isScanning());
        QCOMPARE(f.store.files().size(), 3);
        QCOMPARE(f.store.lastScanTrigger(), resolved);
        QVERIFY(f.store.hasCompletedInitialScan());
        QVERIFY(f.store.latestCompletedScanID().has_value());
        QCOMPARE(f.store.folders().size(), 1);
        QCOMPARE(f.store.folders().first().fileCount, 3);
        // An exact comparison works because the time comes from the fixture's clock and not from
        // the system's.
        QCOMPARE(f.store.folders().first().lastScannedAt, f.fixture.time.now());
        QCOMPARE(f.store.directorySnapshotCache().didHydrate(), pruned);
        QCOMPARE(f.store.projectCacheRecords().isEmpty(), cleanup);
        QCOMPARE(f.store.duplicateGroups().size(), duplicateGroups);
        // The next scan of the same root is no first indexing any more.
        QCOMPARE(f.store.resolvedScanTrigger(ScanTrigger::manual, ZavikStore::activeScanRootPaths({folder})),
                 ScanTrigger::manual);
    }

    // Full scans list the caches of the watched projects; a folder-change scan leaves the list alone.
    void projectCachesFollowFullScans_data()
    {
        QTest::addColumn<ScanTrigger>("trigger");
        QTest::addColumn<bool>("listed");
        QTest::newRow("manual") << ScanTrigger::manual << true;
        QTest::newRow("scheduled") << ScanTrigger::scheduled << true;
        QTest::newRow("folder change") << ScanTrigger::folderChange << false;
    }

    // The project holds one cached file of 4 bytes, so a listing scan must replace the seeded
    // record with one for node_modules, naming app as the project root and counting 1 file and 4
    // bytes.
    void projectCachesFollowFullScans()
    {
        QFETCH(ScanTrigger, trigger);
        QFETCH(bool, listed);
        ScanningFixture f;
        const MonitoredFolder folder = f.folder(QStringLiteral("watched"));
        f.write(QStringLiteral("watched/app/package.json"), "{}");
        f.write(QStringLiteral("watched/app/node_modules/pkg/index.js"), "1234");
        f.store.setFolders({folder});
        f.markIndexed({folder});
        f.store.setProjectCacheRecords({someProjectCache()});

        f.store.scanAll(trigger);
        f.scheduling.drain();

        const QList<ProjectCacheRecord> records = f.store.projectCacheRecords();
        // Both outcomes leave one record, so the size alone proves nothing; the comparisons below
        // tell the seeded record from the found one.
        QCOMPARE(records.size(), 1);
        if (!listed) {
            QCOMPARE(records.first(), someProjectCache());
            return;
        }
        QCOMPARE(records.first().cacheURL.toLocalFile(), f.path(QStringLiteral("watched/app/node_modules")));
        QCOMPARE(records.first().projectRootURL.toLocalFile(), f.path(QStringLiteral("watched/app")));
        QCOMPARE(records.first().fileCount, qint64(1));
        QCOMPARE(records.first().totalBytes, qint64(4));
    }

    void noDuplicateRuleTakesEveryCopy()
    {
        ScanningFixture f;
        f.markIndexed({treeWithCopies(f)});
        QFile older(f.path(QStringLiteral("watched/a.txt")));
        // setFileTime needs an open file, and ReadWrite opens it without truncating. WriteOnly
        // would empty a.txt, and it would no longer be a copy of b.txt.
        QVERIFY(older.open(QIODevice::ReadWrite));
        QVERIFY(
            older.setFileTime(QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC), QFileDevice::FileModificationTime));
        older.close();
        // The date is changed before this scan, so what the scan reads of a.txt is already the old
        // time, while b.txt keeps the time of its writing.
        f.store.scanAll(ScanTrigger::manual);
        f.scheduling.drain();
        QCOMPARE(f.store.duplicateGroups().size(), 1);

        const OrganizationRule rule = ruleFor(RuleConditionKind::isDuplicateFile, {}, RuleActionKind::moveToTrash, {});
        f.store.setRules({rule});
        f.store.refreshPlans();
        f.scheduling.drain();
        // The older copy stays.
        QList<QUrl> taken;
        // Other plans may be in the list, and a plan may carry no rule, so the rule is tested
        // before its id is compared.
        for (const OrganizationPlan &plan : f.store.plans())
            if (plan.rule && plan.rule->id == rule.id) taken.append(plan.file.url);
        QCOMPARE(taken, QList<QUrl>{QUrl::fromLocalFile(f.path(QStringLiteral("watched/b.txt")))});
    }

    // No worker runs between the three requests, so the first scan is still under way. The later
    // two must add neither a status line nor a second queued walk.
    void aRequestDuringAScanChangesNothing()
    {
        ScanningFixture f;
        f.markIndexed({treeWithCopies(f)});
        f.store.scanAll(ScanTrigger::manual);
        const QStringList lines = f.statusLines;
        f.store.scanAll(ScanTrigger::shortcuts);
        f.store.scanAll(ScanTrigger::folderChange);
        QCOMPARE(f.statusLines, lines);
        QCOMPARE(f.scheduling.workers.size(), 1);
    }

    void anAnalysisOutlivedByAnotherScanPublishesNothing()
    {
        ScanningFixture f;
        f.markIndexed({treeWithCopies(f)});
        f.store.scanAll(ScanTrigger::manual);
        f.scheduling.runWorkers(); // the scan
        f.scheduling.fireTimers(); // the analysis starts computing, among the other refreshes
        // New work is appended, so this count is also the index of the next scan: with 3 workers
        // waiting, the state refresh becomes number 3 and can be run ahead of them.
        const qsizetype pending = f.scheduling.workers.size();
        f.store.scanAll(ScanTrigger::stateRefresh);
        QCOMPARE(f.scheduling.workers.size(), pending + 1);
        f.scheduling.runWorker(pending); // the second scan lands before the analysis
        f.scheduling.drain();

        // The drain has run the older analysis too. Its one group must be dropped, because a newer
        // scan has landed since, and a state refresh looks for none itself.
        QVERIFY(f.store.duplicateGroups().isEmpty());
        QCOMPARE(f.store.lastScanTrigger(), ScanTrigger::stateRefresh);
        QCOMPARE(f.statusLines.last(), QStringLiteral("State Refresh complete · scanned 3 files · ") + f.time());
    }

    void foldersChangedDuringAScanSurviveIt()
    {
        ScanningFixture f;
        MonitoredFolder kept = f.folder(QStringLiteral("kept"));
        MonitoredFolder switchedOff = f.folder(QStringLiteral("switched"));
        const MonitoredFolder added = f.folder(QStringLiteral("added"));
        f.write(QStringLiteral("kept/1.txt"), "1");
        f.write(QStringLiteral("switched/2.txt"), "22");
        f.write(QStringLiteral("added/3.txt"), "333");
        // The third folder is marked although it is not yet watched; otherwise the follow-up scan
        // could count as a first indexing and its last line would not read "Manual Scan".
        f.markIndexed({kept, switchedOff, added});
        f.store.setFolders({kept, switchedOff});

        f.store.scanAll(ScanTrigger::manual);
        switchedOff.isEnabled = false;
        f.store.setFolders({kept, switchedOff, added}); // while the walk is held back
        f.scheduling.runWorkers();

        // The scan's result must be merged into the folder list as it is now: storing the list the
        // walk began with would lose the added folder and switch the second one on again.
        QCOMPARE(f.store.folders().size(), 3);
        QCOMPARE(f.store.folders().at(0).fileCount, 1);
        QVERIFY(f.store.folders().at(0).lastScannedAt.has_value());
        QVERIFY(!f.store.folders().at(1).isEnabled);
        QCOMPARE(f.store.folders().at(2).id, added.id);
        // Saves may still be pending, so they are forced out before the state is read back from
        // disk.
        f.store.stateStore().flushPendingSaves();
        const auto saved = f.store.stateStore().load(false);
        // Two layers are checked: that loading succeeded, and that it found a state.
        QVERIFY(saved && *saved);
        QCOMPARE((*saved)->folders.size(), 3);
        QVERIFY(!(*saved)->folders.at(1).isEnabled);
        QCOMPARE((*saved)->folders.at(2).id, added.id);

        // One more scan covers what the first one could not see.
        QVERIFY(f.store.isScanning());
        QVERIFY(!f.scheduling.workers.isEmpty()); // the second walk, beside the Trash refresh the first one queued
        f.scheduling.drain();
        QCOMPARE(f.store.folders().at(2).fileCount, 1);
        QVERIFY(f.store.folders().at(2).lastScannedAt.has_value());
        // The files of kept and added; the one in the folder switched off is no longer listed.
        QCOMPARE(f.store.files().size(), 2);
        QCOMPARE(f.statusLines.last(),
                 QStringLiteral("Manual Scan complete · scanned 2 files · found 0 duplicate groups · ") + f.time());
    }

    // A walk lists each folder once: a file that arrives after its folder was listed, or goes, is still
    // listed and counted as it is once the scan lands, in whichever order the two came.
    void filesChangedWhileTheScanWalksStayAsTheyAre()
    {
        ScanningFixture f;
        const MonitoredFolder downloads = f.folder(QStringLiteral("Downloads"));
        for (const char *name : {"a.pdf", "b.pdf", "c.pdf"})
            f.write(QStringLiteral("Downloads/") + QLatin1String(name), name);
        f.markIndexed({downloads});
        f.store.setFolders({downloads});
        f.store.scanAll(ScanTrigger::manual);
        // The queue is moved out first, so work that a walk queues in turn lands in the new list
        // and neither runs now nor disturbs the loop.
        for (const auto &work : std::exchange(f.scheduling.workers, {}))
            work(); // the walk; its result waits to be delivered

        const auto url = [&f](const char *name) {
            return QUrl::fromLocalFile(f.path(QStringLiteral("Downloads/") + QLatin1String(name)));
        };
        f.write(QStringLiteral("Downloads/d.pdf"), "d");
        f.write(QStringLiteral("Downloads/e.pdf"), "e");
        QVERIFY(QFile::remove(url("b.pdf").toLocalFile()));
        // The new files are on disk by now, which the scanner needs to build the records
        // dereferenced here.
        f.store.applyIncrementalMonitoredFileChanges({*f.store.scanner().record(url("d.pdf"), downloads.url, false, false),
                                                      *f.store.scanner().record(url("e.pdf"), downloads.url, false, false)},
                                                     {url("b.pdf")}, {});
        // Only now does the walk's older view of a, b and c reach the store, after the change has
        // been applied. It must not bring b back or drop d and e: 3 − 1 + 2 gives the 4 expected
        // below.
        deliverPostedEvents();
        f.scheduling.drain();

        QStringList names;
        for (const FileRecord &file : f.store.files())
            names.append(file.name);
        names.sort();
        QCOMPARE(names, (QStringList{"a.pdf", "c.pdf", "d.pdf", "e.pdf"}));
        QCOMPARE(f.store.folders().first().fileCount, 4);
    }

    // Paths come out cleaned, so "/c/d/../e" becomes "/c/e" and a trailing slash goes. Disabled
    // folders are left out, but a folder given twice stays twice: this function removes no
    // duplicates.
    void activeRootsAreTheEnabledFoldersInOrder()
    {
        MonitoredFolder first, off, second, again;
        first.url = QUrl::fromLocalFile(QStringLiteral("/a/./b/"));
        off.url = QUrl::fromLocalFile(QStringLiteral("/off"));
        off.isEnabled = false;
        second.url = QUrl::fromLocalFile(QStringLiteral("/c/d/../e"));
        again.url = first.url;
        QCOMPARE(ZavikStore::activeScanRootPaths({first, off, second, again}),
                 QStringList({QStringLiteral("/a/b"), QStringLiteral("/c/e"), QStringLiteral("/a/b")}));
    }
};

// These tests need an event loop but no windows, so a core application is enough.
QTEST_GUILESS_MAIN(TestStoreScanning)
#include "tst_store_scanning.moc"

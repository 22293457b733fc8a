#include "store/support_run_fixture.h"

#include "persistence/operation_ledger_store.h"

#include <QDir>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <utility>

namespace {

const QString quittingStatus = QStringLiteral("Quitting Zavik after the current file…");
// With no file in flight there is no current file to wait for.
const QString quittingWithNoFileStatus = QStringLiteral("Quitting Zavik…");

// Moves the store's clock on until the quit's wait has ended, letting the runs' results in between.
bool waitForQuitWait(RunFixture &r, const QFuture<void> &stopped)
{
    return QTest::qWaitFor([&] {
        r.f.time.advance(50);
        return stopped.isFinished();
    });
}

// Each plan's outcome as its file's log records it, in the history and in the ledger alike; none for a
// file without a log in both.
QList<std::optional<OperationLogOutcome>> recordedOutcomes(RunFixture &r, const QList<OrganizationPlan> &plans)
{
    const QList<OperationLog> ledger = r.store.operationLedgerStore().loadLogs();
    QList<std::optional<OperationLogOutcome>> outcomes;
    for (const OrganizationPlan &plan : plans) {
        const auto inHistory = std::ranges::find(r.store.logs(), plan.sourceURL, &OperationLog::sourceURL);
        const bool recorded = inHistory != r.store.logs().cend() &&
                              std::ranges::find(ledger, inHistory->id, &OperationLog::id) != ledger.cend();
        outcomes.append(recorded ? std::optional(inHistory->outcome) : std::nullopt);
    }
    return outcomes;
}

// The store's one rule: text files moved into Sorted.
OrganizationRule sortTextFilesOnly(RunFixture &r)
{
    OrganizationRule rule = r.rule;
    rule.id = QUuid::createUuid();
    rule.conditionKind = RuleConditionKind::fileExtension;
    rule.conditionValue = QStringLiteral("txt");
    rule.actionKind = RuleActionKind::moveToFolder;
    rule.actionValue = QStringLiteral("Sorted");
    r.store.setRules({rule});
    return rule;
}

} // namespace

class TestStoreQuit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Quitting while the second of five files is under way, on each road a user's files take: that file is
    // done and recorded, in the history and the ledger, the other three are left where they are with
    // interrupted logs, and the batch says Zavik interrupted it as it quit. A copy or a move to the Trash
    // under way would otherwise end without a log, and no launch recovers those.
    void quittingStopsRunsAfterTheFileUnderWay_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("kinds"); // see RunFixture::plansOfKinds
        QTest::newRow("rule session, moves") << "session"
                                             << "mmmmm";
        QTest::newRow("rule session, moves to the Trash") << "session"
                                                          << "xxxxx";
        QTest::newRow("staged copies, side by side") << "staged"
                                                     << "ccccc";
        QTest::newRow("staged moves to the Trash, one after another") << "staged"
                                                                      << "xxxxx";
        QTest::newRow("background moves, side by side") << "background"
                                                        << "mmmmm";
        QTest::newRow("background copies and a deletion, one after another") << "background"
                                                                             << "ccccd";
    }

    void quittingStopsRunsAfterTheFileUnderWay()
    {
        QFETCH(QString, road);
        QFETCH(QString, kinds);
        RunFixture r;
        const QList<OrganizationPlan> plans = r.plansOfKinds(kinds);
        const QString second = plans.at(1).sourceURL.toLocalFile();
        QFuture<void> stopped;
        QString statusAtQuit;
        std::atomic<bool> asked = false;
        r.faults = [&](Step, const QString &path) {
            if (path == second && !asked.exchange(true))
                QMetaObject::invokeMethod(
                    &r.store,
                    [&] {
                        stopped = r.store.stopRunsForQuit();
                        statusAtQuit = r.store.statusMessage();
                    },
                    Qt::BlockingQueuedConnection);
            return 0;
        };

        r.runOnRoad(road, plans);
        QVERIFY(asked);
        QCOMPARE(statusAtQuit, quittingStatus);
        QVERIFY(!stopped.isFinished()); // it looks again only once the clock moves on
        QVERIFY(waitForQuitWait(r, stopped));
        r.store.prepareForTermination(); // as the program's end does

        using Outcome = OperationLogOutcome;
        QCOMPARE(recordedOutcomes(r, plans), (QList<std::optional<Outcome>>{Outcome::completed, Outcome::completed,
                                                                            Outcome::interrupted, Outcome::interrupted,
                                                                            Outcome::interrupted}));
        for (qsizetype i = 0; i < plans.size(); ++i) {
            const bool leftSource = i < 2 && kinds.at(i) != u'c';
            QCOMPARE(QFile::exists(plans.at(i).sourceURL.toLocalFile()), !leftSource);
        }
        const OperationBatchRecord &batch = r.store.operationBatches().first();
        QCOMPARE(batch.status, OperationBatchStatus::interrupted);
        QCOMPARE(batch.completedCount, 2);
        QCOMPARE(batch.errorMessage, std::optional(QStringLiteral("Zavik interrupted this batch as it quit.")));
    }

    // Quitting while a run still prepares its plans: no file is in flight, and the status line claims none;
    // each file stays where it is.
    void quittingBeforeTheFirstFileWaitsForNoFile_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("rule session") << "session";
        QTest::newRow("staged plans") << "staged";
    }

    void quittingBeforeTheFirstFileWaitsForNoFile()
    {
        QFETCH(QString, road);
        RunFixture r;
        const QList<OrganizationPlan> plans = r.moves(3);
        const std::function<bool()> hasEnded = r.startOnRoad(road, plans);
        const QFuture<void> stopped = r.store.stopRunsForQuit();
        QCOMPARE(r.store.statusMessage(), quittingWithNoFileStatus);
        QVERIFY(waitForQuitWait(r, stopped));
        QVERIFY(QTest::qWaitFor(hasEnded));
        for (const OrganizationPlan &plan : plans)
            QVERIFY(QFile::exists(plan.sourceURL.toLocalFile()));
        QVERIFY(std::ranges::none_of(r.store.logs(), [](const OperationLog &log) {
            return log.outcome == OperationLogOutcome::completed;
        }));
    }

    // A run that stops after more files than the history keeps logs of (ten thousand completed ones) tells
    // how many files it organized, all of them: its count comes from the run, not from the history.
    void aStoppedRunCountsEveryFileItOrganized_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("status"); // %1: the files the run organized
        QTest::newRow("staged, failing at its next file") << "staged"
                                                          << "Organizing stopped · organized %1 files";
        QTest::newRow("background, failing at its next file") << "background"
                                                              << "Organizing stopped · organized %1 files";
        QTest::newRow("rule session, cancelled before its next file") << "session"
                                                                       << "Rule run interrupted · %1 files done";
    }

    void aStoppedRunCountsEveryFileItOrganized()
    {
        QFETCH(QString, road);
        QFETCH(QString, status);
        RunFixture r;
        const int organized = int(OperationLog::completedCapacity) + 40;
        const OperationSnapshot snapshot;
        const QUuid batch = QUuid::createUuid();
        r.store.beginOperationBatch(batch, snapshot.id, OperationExecutionOrigin::manual, organized + 1, {});
        QList<OperationLog> moved;
        moved.reserve(organized);
        for (int n = 1; n <= organized; ++n) {
            OperationLog log;
            log.sourceURL = QUrl::fromLocalFile(r.home(QStringLiteral("Downloads/m%1.txt").arg(n)));
            log.destinationURL = QUrl::fromLocalFile(r.home(QStringLiteral("Sorted/m%1.txt").arg(n)));
            log.snapshotID = snapshot.id;
            log.executionBatchID = batch;
            moved.append(log);
        }
        r.store.recordOperationLogs(moved, OperationExecutionOrigin::manual, batch);
        const OrganizationPlan next = r.refusedMove();

        QFuture<void> ended;
        if (road == u"staged") ended = r.store.finishCurrentPlanApply({next}, snapshot, batch);
        if (road == u"background") ended = r.store.finishBackgroundPlanApply({next}, snapshot, batch);
        if (road == u"session") r.store.completeCancelledRuleExecution(snapshot.id, batch, {next});
        QVERIFY(QTest::qWaitFor([&] { return ended.isFinished(); }, 20'000));
        QCOMPARE(r.store.statusMessage(), status.arg(organized));
    }

    // Nothing to wait for: the program may end at once, and the status line is left alone.
    void withNothingRunningQuittingWaitsForNothing()
    {
        RunFixture r;
        r.store.setStatusMessage(QStringLiteral("Ready"));
        const QFuture<void> stopped = r.store.stopRunsForQuit();
        QVERIFY(stopped.isFinished());
        QCOMPARE(r.store.statusMessage(), QStringLiteral("Ready"));
        QVERIFY(r.store.stopRunsForQuit().isFinished());
    }

    // A copy still under way when the wait has lasted its five seconds (a large file across volumes) is
    // given up: what it wrote is removed, its file stays where it was and is recorded as interrupted, in
    // the history and the ledger, and the program ends only once that record is made. Before, the program
    // ended with the file half-copied and no log of it, since its log waited for a GUI thread that was gone.
    void aCopyOutlastingTheWaitIsGivenUp_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("kinds"); // see RunFixture::plansOfKinds
        QTest::newRow("rule session, copies") << "session"
                                              << "ccc";
        QTest::newRow("rule session, moves across volumes") << "session"
                                                            << "mmm";
        QTest::newRow("staged copies, side by side") << "staged"
                                                     << "ccc";
        QTest::newRow("staged copies and a deletion, one after another") << "staged"
                                                                         << "ccd";
        QTest::newRow("background moves across volumes, side by side") << "background"
                                                                       << "mmm";
    }

    void aCopyOutlastingTheWaitIsGivenUp()
    {
        QFETCH(QString, road);
        QFETCH(QString, kinds);
        RunFixture r;
        const QList<OrganizationPlan> plans = r.plansOfKinds(kinds);
        const QString second = plans.at(1).sourceURL.toLocalFile();
        QSemaphore copying;
        QSemaphore release;
        r.faults = [&](Step step, const QString &path) {
            if (path != second) return 0;
            if (step == Step::rename) return EXDEV; // a move across volumes copies
            if (step == Step::copyItem) {
                copying.release();
                if (!release.tryAcquire(1, 20'000)) qFatal("the test never let the copy go on");
            }
            return 0;
        };

        const std::function<bool()> hasEnded = r.startOnRoad(road, plans);
        QVERIFY(QTest::qWaitFor([&] { return copying.available() > 0; }));
        const QFuture<void> stopped = r.store.stopRunsForQuit();
        r.f.time.advance(5'000);
        QVERIFY(!stopped.isFinished()); // the copy is given up, and its record is still waited for
        release.release();
        QVERIFY(waitForQuitWait(r, stopped));
        QVERIFY(hasEnded());
        r.store.prepareForTermination();

        using Outcome = OperationLogOutcome;
        QCOMPARE(recordedOutcomes(r, plans),
                 (QList<std::optional<Outcome>>{Outcome::completed, Outcome::interrupted, Outcome::interrupted}));
        QVERIFY(QFile::exists(second));
        // Nothing half-written: the first file and nothing else, no hidden piece of the second.
        QCOMPARE(QDir(r.home(QStringLiteral("Sorted"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("f1.txt")});
        const OperationBatchRecord &batch = r.store.operationBatches().first();
        QCOMPARE(batch.status, OperationBatchStatus::interrupted);
        QCOMPARE(batch.completedCount, 1);
    }

    // A file that cannot be given up (a move its volume holds) and outlasts the wait: the program ends five
    // seconds after the copies were given up all the same, and a batch asked for meanwhile does not begin.
    void theWaitEndsAtLast()
    {
        RunFixture r;
        const QList<OrganizationPlan> plans = r.moves(2);
        const QString first = plans.at(0).sourceURL.toLocalFile();
        QSemaphore moving;
        QSemaphore release;
        r.faults = [&](Step, const QString &path) {
            if (path == first) {
                moving.release();
                release.acquire();
            }
            return 0;
        };
        r.store.runRuleExecution(r.rule, plans, PlanConflictDetector::Strategy::autoRename);
        QVERIFY(QTest::qWaitFor([&] { return moving.available() > 0; }));
        const QFuture<void> stopped = r.store.stopRunsForQuit();
        QCOMPARE(r.store.statusMessage(), quittingStatus);
        const OrganizationPlan late = r.plan(writeFile(r.home(QStringLiteral("Downloads/late.txt")), "abc"),
                                             r.home(QStringLiteral("Sorted/late.txt")));
        QVERIFY(r.store.applyBackgroundPlans({late}).isFinished());
        r.f.time.advance(5'000);
        QVERIFY(!stopped.isFinished()); // a move is not given up
        r.f.time.advance(4'950);
        QVERIFY(!stopped.isFinished());
        r.f.time.advance(50);
        QVERIFY(stopped.isFinished());
        QVERIFY(r.store.backgroundPlanApplyTasks().isEmpty());

        release.release();
        const QFuture<void> ended = r.store.ruleExecutionTask()->future;
        QVERIFY(QTest::qWaitFor([&] { return ended.isFinished(); }));
        QCOMPARE(r.store.operationBatches().size(), 1);
    }

    // An undo or redo walk is a run the quit waits for, and it stops at its next file: the file under way is
    // done and recorded, the rest stays as it is, still undoable (or redoable). Before, the quit ended at
    // once while the walk went on through the whole transaction, and the program's end waited for it.
    void quittingStopsAnUndoOrRedoWalk_data()
    {
        QTest::addColumn<bool>("isRedo");
        QTest::addColumn<bool>("duringTheWalk"); // else before its first file
        QTest::addColumn<int>("walked");
        QTest::addColumn<QString>("said");
        QTest::newRow("undo, quit before its first file") << false << false << 0 << quittingWithNoFileStatus;
        QTest::newRow("undo, quit during its first file") << false << true << 1 << quittingStatus;
        QTest::newRow("redo, quit during its first file") << true << true << 1 << quittingStatus;
    }

    void quittingStopsAnUndoOrRedoWalk()
    {
        QFETCH(bool, isRedo);
        QFETCH(bool, duringTheWalk);
        QFETCH(int, walked);
        QFETCH(QString, said);
        RunFixture r;
        const QList<OrganizationPlan> plans = r.moves(3);
        r.run(plans);
        if (isRedo) {
            r.store.undoLast();
            r.scheduling.runUserInitiated();
            QVERIFY(QTest::qWaitFor([&] { return !r.store.isUndoRedoInFlight(); }));
        }
        const QString walkedFrom = r.home(isRedo ? QStringLiteral("Downloads") : QStringLiteral("Sorted"));
        const QString walkedTo = r.home(isRedo ? QStringLiteral("Sorted") : QStringLiteral("Downloads"));
        const auto filesIn = [](const QString &folder) {
            return QDir(folder).entryList(QDir::Files | QDir::Hidden).size();
        };

        QFuture<void> stopped;
        QString statusAtQuit;
        bool asked = false;
        const auto quit = [&] {
            asked = true;
            stopped = r.store.stopRunsForQuit();
            statusAtQuit = r.store.statusMessage();
        };
        isRedo ? r.store.redoLast() : r.store.undoLast();
        QVERIFY(r.store.isUndoRedoInFlight());
        if (duringTheWalk) {
            // The walk runs on this thread when the test lets it go.
            r.faults = [&](Step step, const QString &) {
                if (step == Step::rename && !asked) quit();
                return 0;
            };
        } else {
            quit();
            QVERIFY(!stopped.isFinished());
        }
        r.scheduling.runUserInitiated();
        QVERIFY(asked);
        QCOMPARE(statusAtQuit, said);
        QVERIFY(waitForQuitWait(r, stopped));
        QVERIFY(!r.store.isUndoRedoInFlight());

        QCOMPARE(filesIn(walkedTo), walked);
        QCOMPARE(filesIn(walkedFrom), 3 - walked);
        const qsizetype stillThere = std::ranges::count_if(r.store.logs(), [&](const OperationLog &log) {
            return log.outcome == OperationLogOutcome::completed && (isRedo ? log.canRedo : log.canUndo);
        });
        QCOMPARE(stillThere, 3 - walked);
    }

    // A Dry Run staging is a run the quit waits for, and its build takes the quit's cancellation: what a
    // build cut short gives is not published, and the queue keeps what it held. Before, the quit did not
    // wait for it and its build ran to its end, the queue then replaced with its plans.
    void quittingCutsADryRunStagingShort()
    {
        RunFixture r;
        const OrganizationRule rule = sortTextFilesOnly(r);
        const QList<OrganizationPlan> queued = r.moves(2);
        QList<FileRecord> files;
        for (const OrganizationPlan &plan : queued)
            files.append(plan.file);
        r.store.setFiles(files);
        // Freshly scanned, so that staging builds from these files at once.
        QList<MonitoredFolder> folders = r.store.folders();
        for (MonitoredFolder &folder : folders)
            folder.lastScannedAt = r.f.time.now();
        r.store.setFolders(folders);
        r.scheduling.drain();
        r.store.setPlans({queued.first()});

        const QFuture<QList<OrganizationPlan>> staged = r.store.stageFreshPlansForDryRun(rule.id, false);
        r.scheduling.drain();
        QCOMPARE(r.scheduling.userInitiated.size(), 1); // the build waits for the test
        const QFuture<void> stopped = r.store.stopRunsForQuit();
        QVERIFY(!stopped.isFinished());
        r.scheduling.runUserInitiated();
        QVERIFY(QTest::qWaitFor([&] { return staged.isFinished(); }));
        QVERIFY(staged.result().isEmpty());
        QCOMPARE(r.store.plans(), QList<OrganizationPlan>{queued.first()});
        QCOMPARE(r.store.statusMessage(), quittingWithNoFileStatus); // a staging moves no file
        QVERIFY(waitForQuitWait(r, stopped));
    }

    // ▶ before any scan walks the watched folders first. A quit during that walk gives it up, as it does
    // the walk of a Dry Run, which waits in the same place: the quit ends well before its first bound,
    // the walk's thread is free, and nothing of the half-walked folders is taken into the file list or
    // the state. Before, the walk ran to its end however long it took, and the quit waited out both bounds
    // and then left the program to be ended hard.
    void quittingGivesUpTheScanBeforeARun_data()
    {
        QTest::addColumn<bool>("dryRun"); // else ▶
        QTest::newRow("▶") << false;
        QTest::newRow("Dry Run") << true;
    }

    void quittingGivesUpTheScanBeforeARun()
    {
        QFETCH(bool, dryRun);
        RunFixture r;
        const OrganizationRule rule = sortTextFilesOnly(r);
        // A project whose git listing takes as long as a large repository's: until the walk is given up,
        // or until the test ends it.
        QVERIFY(QDir().mkpath(r.home(QStringLiteral("Downloads/project/.git"))));
        writeFile(r.home(QStringLiteral("Downloads/project/notes.txt")), "abc");
        QSemaphore listing;
        QSemaphore endListing;
        r.gitListing = [&](const QString &, const zavik::CancellationToken &cancel) -> std::optional<QSet<QString>> {
            listing.release();
            while (!cancel.isCancelled() && !endListing.tryAcquire(1, 20)) {
            }
            return std::nullopt;
        };
        // Never scanned, so both walk the folders before they plan.
        QList<MonitoredFolder> folders = r.store.folders();
        for (MonitoredFolder &folder : folders)
            folder.lastScannedAt.reset();
        r.store.setFolders(folders);
        r.scheduling.drain();
        const QList<FileRecord> filesBefore = r.store.files();

        QFuture<QList<OrganizationPlan>> staged;
        if (dryRun)
            staged = r.store.stageFreshPlansForDryRun(rule.id, false);
        else
            r.store.executeRule(rule.id);
        r.scheduling.fireTimers();
        QVERIFY(!r.scheduling.workers.isEmpty());
        const std::unique_ptr<QThread> walk(QThread::create([work = std::exchange(r.scheduling.workers, {})] {
            for (const std::function<void()> &job : work)
                job();
        }));
        walk->start();
        const auto endWalk = qScopeGuard([&] {
            endListing.release();
            walk->wait();
        });
        QVERIFY(listing.tryAcquire(1, 20'000));

        const QFuture<void> stopped = r.store.stopRunsForQuit();
        QVERIFY(!stopped.isFinished());
        qint64 waited = 0;
        // Well inside the first bound (five seconds) of the store's clock.
        const bool endedInTime = QTest::qWaitFor(
            [&] {
                if (waited < 2'000) {
                    r.f.time.advance(50);
                    waited += 50;
                }
                return stopped.isFinished();
            },
            20'000);
        QVERIFY2(endedInTime, qPrintable(QStringLiteral("still waiting after %1 ms").arg(waited)));
        QVERIFY(walk->wait(20'000));
        QVERIFY(!r.store.isScanning());
        QCOMPARE(r.store.files(), filesBefore);
        QVERIFY(std::ranges::none_of(
            r.store.folders(), [](const MonitoredFolder &folder) { return folder.isEnabled && folder.lastScannedAt; }));
        if (dryRun) {
            QVERIFY(staged.isFinished());
            QVERIFY(staged.result().isEmpty());
        } else {
            QVERIFY(r.store.ruleExecutionTask()->future.isFinished());
            QVERIFY(!r.store.isPreparingRuleExecution());
        }
        QVERIFY(r.store.finishWorkBeforeExit(std::chrono::seconds(5)));
    }
};

QTEST_GUILESS_MAIN(TestStoreQuit)
#include "tst_store_quit.moc"

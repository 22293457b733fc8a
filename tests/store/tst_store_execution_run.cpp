#include "store/support_run_fixture.h"

#include "engine/held_pipeline_steps.h"
#include "engine/plan_projection.h"
#include "engine/rule_engine.h"
#include "platform/file_tags.h"
#include "platform/zip_archive.h"
#include "platform/zip_package.h"
#include "store/undone_item_locations.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

#include <cerrno>

using Kind = RuleExecutionItemStatus::Kind;
using namespace Qt::StringLiterals;

class TestStoreExecutionRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every end a run of five moves can reach, with what each leaves behind.
    void runEnds_data()
    {
        QTest::addColumn<QString>("failing");      // a file whose move fails
        QTest::addColumn<QString>("cancelDuring"); // "executing": as that stage begins; else a file's move
        QTest::addColumn<RuleExecutionStage>("stage");
        QTest::addColumn<OperationBatchStatus>("batchStatus");
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("interrupted"); // logs of plans never started
        QTest::addColumn<int>("toast");
        QTest::addColumn<bool>("rescan");
        QTest::addColumn<QString>("status");

        QTest::newRow("five succeed") << QString() << QString() << RuleExecutionStage::completed
                                      << OperationBatchStatus::completed << 5 << 0 << 0 << 5 << true
                                      << QStringLiteral("Rule execution finished: processed 5 files");
        QTest::newRow("third fails") << QStringLiteral("f3.txt") << QString() << RuleExecutionStage::completedWithIssues
                                     << OperationBatchStatus::partialFailed << 4 << 1 << 0 << 4 << true
                                     << QStringLiteral("Rule execution finished: 4 succeeded, 1 failed");
        QTest::newRow("cancel during plan 2") << QString() << QStringLiteral("f2.txt") << RuleExecutionStage::cancelled
                                              << OperationBatchStatus::interrupted << 2 << 0 << 3 << 2 << false
                                              << QStringLiteral("Rule run interrupted · 2 files done");
        QTest::newRow("cancel during the last") << QString() << QStringLiteral("f5.txt") << RuleExecutionStage::completed
                                                << OperationBatchStatus::completed << 5 << 0 << 0 << 5 << true
                                                << QStringLiteral("Rule execution finished: processed 5 files");
        QTest::newRow("cancel as execution begins")
            << QString() << QStringLiteral("executing") << RuleExecutionStage::cancelled
            << OperationBatchStatus::interrupted << 0 << 0 << 5 << 0 << false
            << QStringLiteral("Rule run interrupted · 0 files done");
    }

    void runEnds()
    {
        QFETCH(QString, failing);
        QFETCH(QString, cancelDuring);
        QFETCH(RuleExecutionStage, stage);
        QFETCH(OperationBatchStatus, batchStatus);
        QFETCH(int, completed);
        QFETCH(int, failed);
        QFETCH(int, interrupted);
        QFETCH(int, toast);
        QFETCH(bool, rescan);
        QFETCH(QString, status);
        RunFixture r;
        ZavikStore &store = r.store;
        const QList<OrganizationPlan> plans = r.moves(5);
        store.setPlans(plans);
        if (cancelDuring == QStringLiteral("executing")) {
            connect(&store, &ZavikStore::ruleExecutionSessionChanged, this, [&store] {
                if (store.ruleExecutionSession() && store.ruleExecutionSession()->stage == RuleExecutionStage::executing)
                    store.cancelRuleExecution();
            });
        } else if (!cancelDuring.isEmpty()) {
            r.cancelWhileMoving(cancelDuring);
        } else if (!failing.isEmpty()) {
            r.faults = [failing](Step, const QString &path) { return path.endsWith(failing) ? EACCES : 0; };
        }
        QVERIFY(!store.isScanning());
        // The status lines shown until the rescan starts and puts up its own.
        QStringList shown;
        connect(&store, &ZavikStore::statusMessageChanged, this, [&] {
            if (!store.isScanning()) shown.append(store.statusMessage());
        });

        const RuleExecutionSession session = r.run(plans);
        QCOMPARE(session.stage, stage);
        QCOMPARE(session.successCount, completed);
        QCOMPARE(session.failedCount, failed);
        QCOMPARE(session.processedCount, 5);
        QCOMPARE(session.canUndo, completed > 0);
        QCOMPARE(session.snapshotID.has_value(), true);
        const OperationBatchRecord &batch = store.operationBatches().first();
        QCOMPARE(batch.id, session.id);
        QCOMPARE(batch.status, batchStatus);
        QCOMPARE(batch.totalCount, 5);
        QCOMPARE(batch.completedCount, completed);
        QCOMPARE(batch.failedCount, failed);
        QCOMPARE(batch.skippedCount, interrupted);
        QCOMPARE(r.logsWithOutcome(OperationLogOutcome::completed).size(), completed);
        QCOMPARE(r.logsWithOutcome(OperationLogOutcome::interrupted).size(), interrupted);
        for (const OperationLog &log : store.logs())
            QCOMPARE(log.executionBatchID, std::optional(session.id));
        QCOMPARE(r.toastCount(), qint64(toast));
        if (toast) QCOMPARE(store.undoToast()->snapshotID, *session.snapshotID);
        QCOMPARE(store.isScanning(), rescan);
        if (!rescan) QCOMPARE(store.statusMessage(), status);
        QCOMPARE(store.lastError().has_value(), failed > 0);
        // Succeeded files leave the review queue, once read again off the GUI thread; the others stay in it.
        r.scheduling.drainWorkers();
        QCOMPARE(store.plans().size(), 5 - completed);
        for (const OperationLog &log : r.logsWithOutcome(OperationLogOutcome::completed))
            QVERIFY(QFile::exists(log.destinationURL.toLocalFile()));
        if (failed) {
            QCOMPARE(*store.lastError(), QStringLiteral("Some files failed. Check the execution panel for details."));
            QCOMPARE(session.items[2].status.kind(), Kind::failed);
        }
        if (interrupted)
            QCOMPARE(session.items.last().status,
                     RuleExecutionItemStatus::skipped(QStringLiteral("Interrupted before it started")));
        if (rescan) {
            // The scan's own line stood in for the run's while it ran; once the scan has ended the run's
            // outcome is back, not the scan's report.
            QVERIFY(!shown.isEmpty());
            QCOMPARE(shown.last(), status);
            QVERIFY(!store.isScanning());
            QCOMPARE(store.statusMessage(), status);
            r.scheduling.drain();
        }
    }

    // The user is told of files, each once however many steps act on it: three screenshots through a
    // three-step pipeline, or three files copied of which two then go to the Trash, are three files in the
    // toasts of the run and of its undo, and on a session's panel and status line.
    void filesAreCountedNotSteps_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("road"); // see RunFixture::runOnRoad
        for (const char *road : {"session", "staged", "background"}) {
            QTest::addRow("pipeline, %s", road) << "pipeline" << road;
            QTest::addRow("copies and Trash moves, %s", road) << "copies and Trash moves" << road;
        }
    }
    void filesAreCountedNotSteps()
    {
        QFETCH(QString, work);
        QFETCH(QString, road);
        RunFixture r;
        ZavikStore &store = r.store;
        const QList<OrganizationPlan> plans = work == u"pipeline" ? r.screenshotPipelines(3) : r.copiesThenTrashMoves();
        QStringList shown;
        connect(&store, &ZavikStore::statusMessageChanged, this, [&] {
            if (!store.isScanning()) shown.append(store.statusMessage());
        });
        r.runOnRoad(road, plans);
        QStringList notDone;
        for (const OperationLog &log : store.logs())
            if (log.outcome != OperationLogOutcome::completed)
                notDone.append(log.summary + u": "_s + log.errorMessage.value_or(QString()));
        QVERIFY2(notDone.isEmpty(), qPrintable(notDone.join(u" | ")));
        QCOMPARE(r.logsWithOutcome(OperationLogOutcome::completed).size(), plans.size());
        QCOMPARE(store.undoToast()->fileCount, 3);
        if (road != u"background") {
            QCOMPARE(store.undoToast()->title(ZavikLanguage::english), QStringLiteral("Organized 3 files"));
            QCOMPARE(store.undoToast()->title(ZavikLanguage::german), QStringLiteral("3 Dateien aufgeräumt"));
        }
        if (road == u"session") {
            QCOMPARE(store.ruleExecutionSession()->items.size(), plans.size());
            QVERIFY2(shown.contains(QStringLiteral("Rule execution finished: processed 3 files")),
                     qPrintable(shown.join(u" | ")));
        }
        if (road == u"staged") QVERIFY2(shown.contains(u"Organizing 3 files…"_s), qPrintable(shown.join(u" | ")));
        r.scheduling.drain();

        store.undoLast();
        r.scheduling.runUserInitiated();
        r.f.settle();
        QCOMPARE(store.lastError(), std::nullopt);
        QCOMPARE(store.undoToast()->title(ZavikLanguage::english), QStringLiteral("Undid 3 files"));
    }

    // A run that meets a file it cannot move tells of the files it organized before, each once, and of
    // that file: after three screenshots through their pipelines, or three copies of which two then went
    // to the Trash, the last file is refused.
    void aRefusedFileEndsTheCountInFiles_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("road"); // see RunFixture::runOnRoad
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("status");
        const QString finished = u"Rule execution finished: 3 succeeded, 1 failed"_s;
        const QString stopped = u"Organizing stopped · organized 3 files"_s;
        for (const char *work : {"pipeline", "copies and Trash moves"}) {
            QTest::addRow("%s, session", work) << work << "session" << ZavikLanguage::english << finished;
            QTest::addRow("%s, staged", work) << work << "staged" << ZavikLanguage::english << stopped;
            QTest::addRow("%s, background", work) << work << "background" << ZavikLanguage::english << stopped;
        }
        QTest::newRow("pipeline, session, German")
            << "pipeline" << "session" << ZavikLanguage::german
            << u"Regelausführung abgeschlossen: 3 erfolgreich, 1 fehlgeschlagen"_s;
        QTest::newRow("pipeline, staged, German")
            << "pipeline" << "staged" << ZavikLanguage::german << u"Aufräumen angehalten · 3 Dateien aufgeräumt"_s;
    }
    void aRefusedFileEndsTheCountInFiles()
    {
        QFETCH(QString, work);
        QFETCH(QString, road);
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, status);
        RunFixture r;
        ZavikStore &store = r.store;
        store.setAppLanguage(language);
        QList<OrganizationPlan> plans = work == u"pipeline" ? r.screenshotPipelines(3) : r.copiesThenTrashMoves();
        plans.append(r.refusedMove());
        QStringList shown;
        connect(&store, &ZavikStore::statusMessageChanged, this, [&] {
            if (!store.isScanning()) shown.append(store.statusMessage());
        });
        r.runOnRoad(road, plans);
        QCOMPARE(r.logsWithOutcome(OperationLogOutcome::completed).size(), plans.size() - 1);
        QVERIFY2(shown.contains(status), qPrintable(shown.join(u" | ")));
    }

    // A pipeline undone is taken back step by step, each step's file handed back to the step before it:
    // every undone step's file is found at the file's first place, while the redo is offered and once a
    // later run has taken it away.
    void anUndonePipelineFindsEachFileAtItsFirstPlace()
    {
        RunFixture r;
        ZavikStore &store = r.store;
        r.run(r.screenshotPipelines(3));
        const QList<OperationLog> steps = store.logs().first(9);
        r.scheduling.drain();
        store.undoLast();
        r.scheduling.runUserInitiated();
        r.f.settle();
        const auto firstPlaces = [&] {
            const QHash<QUuid, QUrl> locations = undoneItemLocations(store.logs());
            QStringList places;
            for (const OperationLog &log : steps)
                places.append(locations.value(log.id).toLocalFile());
            return places;
        };
        QStringList expected;
        for (const OperationLog &log : steps) {
            const QString dated = log.destinationURL.fileName();
            expected.append(r.home(u"Desktop/"_s + dated.mid(dated.indexOf(u"shot"_s))));
            QVERIFY(QFile::exists(expected.last()));
        }
        QCOMPARE(firstPlaces(), expected);
        r.scheduling.drain();
        r.run(r.moves(1));
        QVERIFY(store.latestRedoTransaction().isEmpty());
        QCOMPARE(firstPlaces(), expected);
    }

    // The run's status line when no rescan takes its place.
    void statusLineStaysWhileAScanRuns()
    {
        RunFixture r;
        r.store.setIsScanning(true);
        r.run(r.moves(2));
        QCOMPARE(r.store.statusMessage(), QStringLiteral("Rule execution finished: processed 2 files"));
        QVERIFY(!r.store.lastError());
    }

    // The status line follows what runs and ends on what the user did: while the run's files move it says the
    // run's actions are running; once the run ends, and once the refresh scan that follows it has ended, the
    // run's outcome. The same for the undo of the run, and the refresh after it.
    void statusLineFollowsTheRunAndItsUndo()
    {
        RunFixture r;
        QStringList whileMoving;
        r.faults = [&](Step step, const QString &path) {
            if (step == Step::rename && path.contains(u"/Downloads/"))
                QMetaObject::invokeMethod(
                    &r.store, [&] { whileMoving.append(r.store.statusMessage()); }, Qt::BlockingQueuedConnection);
            return 0;
        };
        r.run(r.moves(2));
        QCOMPARE(whileMoving, QStringList(2, QStringLiteral("Running: Sort")));
        // The refresh scan the run started, on the line while it runs.
        QVERIFY(r.store.isScanning());
        QVERIFY(!r.store.statusMessage().startsWith(u"Rule execution"));
        r.scheduling.drain();
        QVERIFY(!r.store.isScanning());
        QCOMPARE(r.store.statusMessage(), QStringLiteral("Rule execution finished: processed 2 files"));

        r.faults = {};
        r.store.undoLast();
        r.scheduling.runUserInitiated();
        QVERIFY(QTest::qWaitFor([&] { return !r.store.isUndoRedoInFlight(); }, 20'000));
        QVERIFY(r.store.isScanning());
        QVERIFY(r.store.statusMessage().startsWith(u"State Refresh"));
        r.scheduling.drain();
        QCOMPARE(r.store.statusMessage(), QStringLiteral("Undid 2 files"));
        // Upkeep of its own, such as a review of the folders' changes, leaves the user's outcome in place.
        r.store.scanAll(ScanTrigger::folderChange);
        r.scheduling.drain();
        QCOMPARE(r.store.statusMessage(), QStringLiteral("Undid 2 files"));
        // A scan the user asked for is the user's next outcome.
        r.store.scanAll(ScanTrigger::manual);
        r.scheduling.drain();
        QVERIFY(r.store.statusMessage().startsWith(u"Manual Scan complete"));
    }

    // Another batch's failure shown before the run is not the run's to clear.
    void aRunThatEndsWellKeepsAnotherError()
    {
        RunFixture r;
        r.store.setLastError(QStringLiteral("an earlier batch failed"));
        r.run(r.moves(2));
        QCOMPARE(r.store.lastError(), std::optional(QStringLiteral("an earlier batch failed")));
    }

    // The ledger refuses the third file's log: that file goes back where it was, failed with the reason and
    // its log waiting for the ledger; no later file moves, each gets a log saying why, and the ledger's
    // error stays shown.
    void aRunStopsWhenTheLedgerRefusesALog()
    {
        RunFixture r;
        ZavikStore &store = r.store;
        std::atomic<int> sealed = 0;
        r.ledgerFaults = [&sealed]() -> std::optional<zavik::PersistenceError> {
            if (++sealed < 3) return std::nullopt;
            return zavik::PersistenceError::fileSystem(QStringLiteral("No space left on device"));
        };
        const QList<OrganizationPlan> plans = r.moves(5);
        const RuleExecutionSession session = r.run(plans);

        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(QFile::exists(r.home(QStringLiteral("Sorted/f%1.txt").arg(i))), i <= 2);
            QCOMPARE(QFile::exists(plans.at(i - 1).sourceURL.toLocalFile()), i > 2);
        }
        QCOMPARE(session.stage, RuleExecutionStage::completedWithIssues);
        QCOMPARE(session.successCount, 2);
        QCOMPARE(session.failedCount, 1);
        const QString putBack =
            QStringLiteral("The operation ledger could not record this file, so it was put back where it was");
        QCOMPARE(session.items[2].status, RuleExecutionItemStatus::failed(putBack));
        const QString reason =
            QStringLiteral("The operation ledger could not record the last file, so the run stopped");
        QCOMPARE(session.items[3].status, RuleExecutionItemStatus::skipped(reason));
        QCOMPARE(session.items[4].status, RuleExecutionItemStatus::skipped(reason));
        QTRY_COMPARE(store.pendingLedgerLogs().size(), 3);
        QCOMPARE(store.pendingLedgerLogs().first().outcome, OperationLogOutcome::failed);
        QCOMPARE(r.logsWithOutcome(OperationLogOutcome::completed).size(), 2);
        QCOMPARE(r.logsWithOutcome(OperationLogOutcome::failed).size(), 1);
        QCOMPARE(r.logsWithOutcome(OperationLogOutcome::skipped).size(), 2);
        const OperationBatchRecord &batch = store.operationBatches().first();
        QCOMPARE(batch.status, OperationBatchStatus::partialFailed);
        QCOMPARE(batch.completedCount, 2);
        QCOMPARE(batch.failedCount, 1);
        QCOMPARE(batch.skippedCount, 2);
        QVERIFY2(store.lastError() &&
                     store.lastError()->startsWith(QStringLiteral("Could not save the operation ledger")) &&
                     store.lastError()->contains(QStringLiteral("No space left on device")),
                 qPrintable(store.lastError().value_or(QString())));
        r.scheduling.drain();
        QVERIFY(store.lastError()->startsWith(QStringLiteral("Could not save the operation ledger")));
    }

    // Moved across devices to a place that holds no extended attributes: the files go, their logs keep
    // the tags that stayed behind, and the run says so once for all of them.
    void tagsTheDestinationCannotHoldAreReported()
    {
        RunFixture r;
        const QList<OrganizationPlan> plans = r.moves(2);
        for (const OrganizationPlan &plan : plans)
            QCOMPARE(zavik::filetags::write(QFile::encodeName(plan.sourceURL.toLocalFile()),
                                            {QStringLiteral("Red"), QStringLiteral("Work")}),
                     0);
        r.faults = [](Step step, const QString &) {
            return step == Step::rename ? EXDEV : step == Step::writeTags ? ENOTSUP : 0;
        };
        const RuleExecutionSession session = r.run(plans);
        QCOMPARE(session.successCount, 2);
        const QList<OperationLog> moved = r.logsWithOutcome(OperationLogOutcome::completed);
        QCOMPARE(moved.size(), 2);
        for (const OperationLog &log : moved) {
            QVERIFY(QFile::exists(log.destinationURL.toLocalFile()));
            QVERIFY(!QFile::exists(log.sourceURL.toLocalFile()));
            QCOMPARE(log.lostTags, std::optional(QStringList{QStringLiteral("Red"), QStringLiteral("Work")}));
        }
        QCOMPARE(r.store.lastError(),
                 std::optional(QStringLiteral("2 files arrived without their tags: the destination cannot hold tags")));
    }

    // What the system refused reads in the session's language, as everything else in the run panel does.
    void aFailureReadsInTheSessionsLanguage()
    {
        RunFixture r;
        r.store.setAppLanguage(ZavikLanguage::german);
        const QString a = writeFile(r.home(QStringLiteral("Downloads/a.txt")), "a");
        OrganizationPlan tag = r.plan(a, a, RuleActionKind::assignFinderTag);
        tag.actionValue = QStringLiteral("Work");
        r.faults = [](Step step, const QString &) { return step == Step::readTags ? EOPNOTSUPP : 0; };

        const RuleExecutionSession session = r.run({tag});
        QCOMPARE(session.items[0].status,
                 RuleExecutionItemStatus::failed(QStringLiteral(
                     "Die Tags von „a.txt“ konnten nicht gelesen werden: Das Dateisystem unterstützt das nicht")));
    }

    // Two steps for one file: once the first fails, the second is not tried; other files go on.
    void aFailedStepSkipsTheLaterStepsOfItsFile()
    {
        RunFixture r;
        ZavikStore &store = r.store;
        QDir().mkpath(r.home(QStringLiteral("Sorted")));
        const QString a = writeFile(r.home(QStringLiteral("Downloads/a.txt")), "a");
        const QString b = writeFile(r.home(QStringLiteral("Downloads/b.txt")), "b");
        OrganizationPlan aMove = r.plan(a, r.home(QStringLiteral("Sorted/a.txt")));
        OrganizationPlan aRename = r.plan(r.home(QStringLiteral("Sorted/a.txt")), r.home(QStringLiteral("Sorted/a2.txt")),
                                          RuleActionKind::renameWithTemplate);
        aRename.file = aMove.file;
        const OrganizationPlan bMove = r.plan(b, r.home(QStringLiteral("Sorted/b.txt")));
        r.faults = [](Step, const QString &path) { return path.endsWith(QStringLiteral("/a.txt")) ? EACCES : 0; };

        const RuleExecutionSession session = r.run({aMove, aRename, bMove});
        QCOMPARE(session.stage, RuleExecutionStage::completedWithIssues);
        QCOMPARE(session.items[0].status.kind(), Kind::failed);
        QCOMPARE(session.items[1].status, RuleExecutionItemStatus::skipped(QStringLiteral(
                                              "A previous action failed, so later actions were not run")));
        QCOMPARE(session.items[2].status.kind(), Kind::succeeded);
        const QList<OperationLog> skipped = r.logsWithOutcome(OperationLogOutcome::skipped);
        QCOMPARE(skipped.size(), 1);
        QCOMPARE(skipped[0].summary, QStringLiteral("A previous action failed, so later actions were not run"));
        QCOMPARE(skipped[0].errorMessage, skipped[0].summary);
        QVERIFY(!skipped[0].canUndo);
        QCOMPARE(store.operationBatches().first().status, OperationBatchStatus::partialFailed);
        QVERIFY(QFile::exists(r.home(QStringLiteral("Sorted/b.txt"))));
    }

    // A move reported as done whose folder is gone by the time it is checked: failed, and never offered
    // for undo.
    void anUnseenOutcomeIsAmendedAndNotUndoable()
    {
        RunFixture r;
        ZavikStore &store = r.store;
        const QString source = r.home(QStringLiteral("Downloads/album"));
        writeFile(source + QStringLiteral("/one.jpg"), "1");
        const QString destination = r.home(QStringLiteral("Sorted/album"));
        QDir().mkpath(r.home(QStringLiteral("Sorted")));
        // Forced across devices, the source folder is removed after the copy is in place; the copy goes first.
        r.faults = [source, destination](Step step, const QString &path) {
            if (step == Step::rename && path == source) return EXDEV;
            if (step == Step::removeItem && path == source) QDir(destination).removeRecursively();
            return 0;
        };

        const RuleExecutionSession session = r.run({r.plan(source, destination)});
        QCOMPARE(session.stage, RuleExecutionStage::completedWithIssues);
        QCOMPARE(session.items[0].status.kind(), Kind::failed);
        QVERIFY(session.items[0].status.text().contains(destination));
        QVERIFY(!session.canUndo);
        QCOMPARE(store.logs().size(), 1);
        const OperationLog &log = store.logs().first();
        QCOMPARE(log.outcome, OperationLogOutcome::failed);
        QCOMPARE(log.errorMessage, std::optional(session.items[0].status.text()));
        QVERIFY(!log.canUndo);
        QVERIFY(!log.canRedo);
        QCOMPARE(log.executionOrigin, OperationExecutionOrigin::manual);
        QVERIFY(!store.undoToast());
        QCOMPARE(*store.lastError(), QStringLiteral("Some files failed. Check the execution panel for details."));
    }

    // Without a snapshot nothing runs: no batch, no log, the error shown.
    void anUnwritableSnapshotFolderStopsTheRun()
    {
        RunFixture r;
        ZavikStore &store = r.store;
        const QString snapshots = store.snapshotStore().snapshotsDirectory();
        QDir(snapshots).removeRecursively();
        writeFile(snapshots, "not a folder");
        const QList<OrganizationPlan> plans = r.moves(2);
        store.setStatusMessage(QStringLiteral("Before"));

        const RuleExecutionSession session = r.run(plans);
        QCOMPARE(session.stage, RuleExecutionStage::failed);
        QVERIFY(session.errorMessage);
        QCOMPARE(store.lastError(), session.errorMessage);
        QVERIFY(store.operationBatches().isEmpty());
        QVERIFY(store.logs().isEmpty());
        QCOMPARE(store.statusMessage(), QStringLiteral("Before"));
        QCOMPARE(session.items[0].status.kind(), Kind::pending);
        QVERIFY(QFile::exists(plans[0].sourceURL.toLocalFile()));
    }

    // Preparation keeps every plan back: an empty batch that still completes, without a toast.
    void everyPlanSkippedByPreparation()
    {
        RunFixture r;
        ZavikStore &store = r.store;
        QList<OrganizationPlan> plans = r.moves(2);
        for (OrganizationPlan &plan : plans)
            plan.executionBlockReason = QStringLiteral("Held back");

        const RuleExecutionSession session = r.run(plans);
        QCOMPARE(session.stage, RuleExecutionStage::completed);
        QCOMPARE(session.items[1].status, RuleExecutionItemStatus::skipped(QStringLiteral("Held back")));
        QCOMPARE(session.processedCount, 2);
        const OperationBatchRecord &batch = store.operationBatches().first();
        QCOMPARE(batch.totalCount, 0);
        QCOMPARE(batch.skippedCount, 2);
        QCOMPARE(batch.status, OperationBatchStatus::completed);
        QVERIFY(!store.undoToast());
        QVERIFY(store.isScanning());
    }

    // Copy (or compress) x.txt into Copies, then take it away: whatever keeps the copy from being made, or
    // from holding the file as it is, on whichever road the plans take, the file stays where it is and the
    // removal's row (its run item, its log, its queue row or the status line) says why.
    void aRemovalNeverRunsWithoutTheCopyBeforeIt_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("copy"); // what becomes of the copy step
        QTest::addColumn<RuleActionKind>("removal");
        QTest::addColumn<QString>("why");
        const QString earlier = u"Skipped · an earlier step does not run"_s;
        const QString changed =
            u"The file changed after it was copied or compressed, so %1 does not hold it as it is now; the file was not removed"_s;
        const struct {
            const char *name;
            QString road;
            QString copy;
            QString why;
        } cases[] = {
            {"Dry Run, Skip, the copy's name taken", u"session, skip"_s, u"taken"_s, earlier},
            {"run, copy blocked", u"session"_s, u"blocked"_s, earlier},
            {"staged, copy blocked", u"staged"_s, u"blocked"_s, u""_s},
            {"background, copy blocked", u"background"_s, u"blocked"_s, u""_s},
            {"queue, copy unticked", u"queue, unticked"_s, u"unticked"_s,
             u"Nothing was run: every chosen step waits for an earlier step of the same file, which is not chosen or no longer in the Review Queue. Select that step too, or refresh the queue."_s},
            {"queue, copy removed", u"queue, removed"_s, u"removed"_s, earlier},
            {"background, copy held to the foreground", u"background, policy"_s, u"foreground"_s, u""_s},
            {"run, copy fails", u"session"_s, u"fails"_s, u"A previous action failed, so later actions were not run"_s},
            {"staged, copy fails", u"staged"_s, u"fails"_s,
             u"Stopped after an earlier file in the same batch failed"_s},
            {"run, copy onto the file by another spelling", u"session"_s, u"nothing made"_s, earlier},
            {"staged, copy onto the file by another spelling", u"staged"_s, u"nothing made"_s, earlier},
            {"run, the file grows after its copy", u"session"_s, u"grows"_s, changed.arg(u"x.txt"_s)},
            {"staged, the file grows after its copy", u"staged"_s, u"grows"_s, changed.arg(u"x.txt"_s)},
            {"background, the file grows after its copy", u"background"_s, u"grows"_s, changed.arg(u"x.txt"_s)},
            {"run, the file grows after its archive", u"session"_s, u"grows, archive"_s, changed.arg(u"x.zip"_s)},
            {"staged, the file grows after its archive", u"staged"_s, u"grows, archive"_s, changed.arg(u"x.zip"_s)},
        };
        for (const auto &row : cases)
            for (const auto &[removal, name] : {std::pair{RuleActionKind::moveToTrash, "Trash"},
                                                std::pair{RuleActionKind::deletePermanently, "delete"}})
                QTest::addRow("%s, %s", row.name, name) << row.road << row.copy << removal << row.why;
    }

    void aRemovalNeverRunsWithoutTheCopyBeforeIt()
    {
        QFETCH(QString, road);
        QFETCH(QString, copy);
        QFETCH(RuleActionKind, removal);
        QFETCH(QString, why);
        RunFixture r;
        r.rule.allowsBackgroundExecution = true;
        r.rule.backgroundExecutionPolicy = RuleBackgroundExecutionPolicy::allowRiskyActions;
        const QString source = writeFile(r.home(u"Downloads/x.txt"_s), "photo");
        const bool archives = copy == u"grows, archive";
        const QString made = r.home(archives ? u"Copies/x.zip"_s : u"Copies/x.txt"_s);
        // The copy folder is made by the run; where the copy finds the file itself, it is a link made meanwhile.
        if (copy == u"taken") writeFile(made, "someone else's");
        OrganizationPlan first =
            r.plan(source, made, archives ? RuleActionKind::compressToArchive : RuleActionKind::copyToFolder);
        first.file.byteSize = 5;
        OrganizationPlan removing =
            r.plan(source,
                   removal == RuleActionKind::moveToTrash ? r.f.root.filePath(u"xdg-data/Trash/files/x.txt"_s) : source,
                   removal);
        removing.file = first.file;
        if (copy == u"blocked") first.block(u"The destination leaves the watched folder"_s);
        if (copy == u"foreground") first.origin = OrganizationPlanOrigin::foregroundOnly;
        QList<OrganizationPlan> plans{first, removing};
        if (copy == u"fails")
            r.faults = [source](Step step, const QString &path) {
                return step == Step::copyItem && path == source ? EACCES : 0;
            };
        if (copy == u"nothing made") {
            // Another file's move runs first; as it does, Copies appears as a link to Downloads.
            QDir().mkpath(r.home(u"Sorted"_s));
            plans.prepend(r.plan(writeFile(r.home(u"Downloads/o.txt"_s), "o"), r.home(u"Sorted/o.txt"_s)));
            r.faults = [&r](Step step, const QString &path) {
                if (step == Step::rename && path.endsWith(u"/o.txt"))
                    QFile::link(r.home(u"Downloads"_s), r.home(u"Copies"_s));
                return 0;
            };
        }
        QByteArray expected = "photo";
        if (copy.startsWith(u"grows")) {
            // Written to once its copy is made, before the removal: as the copy's log is sealed.
            expected += " and more";
            r.ledgerFaults = [source, made, grown = std::make_shared<bool>(false)]() {
                if (!*grown && QFileInfo::exists(made)) {
                    QFile file(source);
                    *grown = file.open(QIODevice::Append) && file.write(" and more") > 0;
                }
                return std::optional<zavik::PersistenceError>();
            };
        }

        if (road.startsWith(u"session")) {
            const auto strategy = road.endsWith(u"skip") ? PlanConflictDetector::Strategy::skip
                                                         : PlanConflictDetector::Strategy::autoRename;
            r.store.runRuleExecution(r.rule, plans, strategy);
            const QFuture<void> ended = r.store.ruleExecutionTask()->future;
            QVERIFY(QTest::qWaitFor([&] { return ended.isFinished(); }, 20'000));
        } else if (road == u"queue, unticked") {
            // Run Selected with only the removal ticked.
            r.store.applyPlansInternal(zavik::engine::keptWithEarlierSteps(
                plans, [&removing](const OrganizationPlan &plan) { return plan.id == removing.id; },
                ZavikLanguage::english));
            QVERIFY(QTest::qWaitFor([&] { return !r.store.isApplyingPlans(); }, 20'000));
        } else if (road == u"queue, removed") {
            r.store.setPlans(plans);
            r.store.removePlans({first.id});
            r.store.applyCurrentPlans(std::nullopt);
            QVERIFY(QTest::qWaitFor([&] { return !r.store.isApplyingPlans(); }, 20'000));
        } else if (road == u"background, policy") {
            r.runOnRoad(u"background"_s, PlanProjection::executableBackgroundPlans(plans));
        } else {
            r.runOnRoad(road, plans);
        }

        QCOMPARE(readFile(source), expected);
        for (const OperationLog &log : r.store.logs())
            QVERIFY(log.actionKind != removal || log.outcome != OperationLogOutcome::completed);
        QString said = r.store.statusMessage();
        for (const OrganizationPlan &plan : r.store.plans())
            if (plan.id == removing.id) said = plan.executionBlockReason.value_or(QString());
        for (const OperationLog &log : r.store.logs())
            if (log.actionKind == removal) said = log.errorMessage.value_or(QString());
        if (const auto &session = r.store.ruleExecutionSession())
            for (const RuleExecutionItem &item : session->items)
                if (item.planID == removing.id) said = item.status.text();
        if (!why.isEmpty()) QCOMPARE(said, why);
    }

    // The move found its name taken at write time and wrote "x-1.txt": the Trash step takes that file.
    void aLaterStepActsWhereTheFileLanded()
    {
        RunFixture r;
        QDir().mkpath(r.home(QStringLiteral("Sorted")));
        const QString source = writeFile(r.home(QStringLiteral("Downloads/x.txt")), "mine");
        const QString planned = r.home(QStringLiteral("Sorted/x.txt"));
        OrganizationPlan move = r.plan(source, planned);
        OrganizationPlan trash = r.plan(planned, r.f.root.filePath(QStringLiteral("xdg-data/Trash/files/x.txt")),
                                        RuleActionKind::moveToTrash);
        trash.file = move.file;
        // Taken after preparation chose the planned name, before the move.
        connect(&r.store, &ZavikStore::ruleExecutionSessionChanged, this, [&r, planned] {
            const auto &session = r.store.ruleExecutionSession();
            if (session && session->stage == RuleExecutionStage::executing && !QFile::exists(planned))
                writeFile(planned, "other");
        });

        const RuleExecutionSession session = r.run({move, trash});
        QCOMPARE(session.stage, RuleExecutionStage::completed);
        QCOMPARE(session.items[0].status, RuleExecutionItemStatus::succeeded(QStringLiteral("x-1.txt")));
        QCOMPARE(readFile(planned), QByteArray("other"));
        QVERIFY(!QFile::exists(r.home(QStringLiteral("Sorted/x-1.txt"))));
        QStringList trashed;
        for (QDirIterator it(r.f.root.filePath(QStringLiteral("xdg-data/Trash/files")), QDir::Files); it.hasNext();)
            trashed.append(QString::fromUtf8(readFile(it.next())));
        QCOMPARE(trashed, QStringList{"mine"});
    }

    // Two rules move one screenshot into the same folder: the first renames it and moves it there, the
    // second then finds it already there. The file keeps the name the first gave it, alone in the folder,
    // and the second step is recorded as having nothing to do, not as a failure.
    void twoRulesMovingAFileIntoOneFolderLeaveItItsName()
    {
        RunFixture r;
        const QString source = writeFile(r.home(QStringLiteral("Downloads/Screenshot_1.png")), "png");
        FileRecord file;
        file.url = QUrl::fromLocalFile(source);
        file.name = QStringLiteral("Screenshot_1.png");
        file.fileExtension = QStringLiteral("png");
        file.folderURL = QUrl::fromLocalFile(r.home(QStringLiteral("Downloads")));
        file.byteSize = 3;
        file.modifiedAt = QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::LocalTime);
        const auto screenshots = [](const QString &name, RuleActionKind kind, const QString &value) {
            OrganizationRule rule;
            rule.name = name;
            rule.conditionKind = RuleConditionKind::nameContains;
            rule.conditionValue = QStringLiteral("Screenshot");
            rule.actionKind = kind;
            rule.actionValue = value;
            return rule;
        };
        const QString folder = QStringLiteral("Bilder/Bildschirmfotos");
        OrganizationRule pipeline = screenshots(QStringLiteral("Screenshot App Pipeline"),
                                                RuleActionKind::renameWithTemplate, QStringLiteral("{date}-{name}.{ext}"));
        pipeline.actionSteps = {{QUuid::createUuid(), RuleActionKind::moveToFolder, folder},
                                {QUuid::createUuid(), RuleActionKind::assignLocalTag, QStringLiteral("Screenshot")}};
        pipeline.conflictStrategy = RuleConflictStrategy::continueMatching;
        const OrganizationRule starter = screenshots(QStringLiteral("Screenshots"), RuleActionKind::moveToFolder, folder);
        QList<OrganizationPlan> plans =
            RuleEngine({}, {}, {}, ZavikLanguage::english).buildPlans({file}, {pipeline, starter}, {}, false, false);
        QCOMPARE(plans.size(), 4);
        for (OrganizationPlan &plan : plans)
            plan.allowsProtectedExecution = true; // the test folders are minutes old

        const RuleExecutionSession session = r.run(plans);
        const QString sorted = r.home(QStringLiteral("Downloads/") + folder);
        QCOMPARE(QDir(sorted).entryList(QDir::Files), QStringList{"2026-12-17-Screenshot_1.png"});
        QCOMPARE(readFile(sorted + QStringLiteral("/2026-12-17-Screenshot_1.png")), QByteArray("png"));
        QCOMPARE(session.failedCount, 0);
        QVERIFY(r.logsWithOutcome(OperationLogOutcome::failed).isEmpty());
        QCOMPARE(session.items[3].status.kind(), Kind::skipped);
        QCOMPARE(r.logsWithOutcome(OperationLogOutcome::completed).size(), 3);
    }

    // A stranger's archive of the source's name holds a member of its name and size: the archive step is not
    // taken for done, so the Trash step that follows never takes the only copy of the source's bytes.
    void aStrangersArchiveIsNotTheSourcesOwn()
    {
        RunFixture r;
        const QString source = writeFile(r.home(QStringLiteral("Downloads/x.txt")), "mine");
        const QString stranger = writeFile(r.home(QStringLiteral("Elsewhere/x.txt")), "MINE");
        const QString planned = r.home(QStringLiteral("Zips/x.zip"));
        QDir().mkpath(r.home(QStringLiteral("Zips")));
        QVERIFY(zavik::createZipArchive(stranger, planned));
        OrganizationPlan zip = r.plan(source, planned, RuleActionKind::compressToArchive);
        zip.file.byteSize = 4;
        OrganizationPlan trash = r.plan(source, r.f.root.filePath(QStringLiteral("xdg-data/Trash/files/x.txt")),
                                        RuleActionKind::moveToTrash);
        trash.file = zip.file;

        const RuleExecutionSession session = r.run({zip, trash});
        QCOMPARE(session.stage, RuleExecutionStage::completed);
        QCOMPARE(session.items[0].status, RuleExecutionItemStatus::succeeded(QStringLiteral("x-1.zip")));
        const auto made = zavik::ZipPackage::open(r.home(QStringLiteral("Zips/x-1.zip")));
        QVERIFY(made.has_value());
        QCOMPARE(made->readMatching(QStringLiteral("x.txt"), 100)->bytes, QByteArray("mine"));
        QCOMPARE(zavik::ZipPackage::open(planned)->readMatching(QStringLiteral("x.txt"), 100)->bytes,
                 QByteArray("MINE"));
        QVERIFY(!QFile::exists(source));
    }

    // Runs started from the rule card: dropped, emptied or abandoned before any plan runs.
    void executeRuleBeforeThePlansExist()
    {
        RunFixture r;
        ZavikStore &store = r.store;
        OrganizationRule rule = store.rules().first();
        store.executeRule(QUuid::createUuid()); // no such rule
        QVERIFY(!store.ruleExecutionSession());

        store.executeRule(rule.id);
        const QUuid first = store.ruleExecutionSession()->id;
        QCOMPARE(store.ruleExecutionSession()->stage, RuleExecutionStage::preparing);
        QVERIFY(store.ruleExecutionSession()->items.isEmpty());
        QVERIFY(store.isPreparingRuleExecution());
        store.executeRule(rule.id); // dropped while the first one builds
        QCOMPARE(store.ruleExecutionSession()->id, first);
        // Never scanned: the watched folders are scanned first, as the rule's Dry Run does.
        QVERIFY(r.scheduling.userInitiated.isEmpty());
        r.scheduling.drain();
        QCOMPARE(r.scheduling.userInitiated.size(), 1);
        QCOMPARE(store.ruleExecutionSession()->id, first);

        // No files, so no plans: the overlay goes away with a line saying so.
        r.scheduling.runUserInitiated();
        QVERIFY(QTest::qWaitFor([&] { return !store.isPreparingRuleExecution(); }, 5000));
        QVERIFY(!store.ruleExecutionSession());
        QCOMPARE(store.statusMessage(), QStringLiteral("“%1” has no executable organization plan").arg(rule.name));

        // Deleted while its plans were built: the session goes silently.
        store.executeRule(rule.id);
        store.deleteRules(QSet<QUuid>{rule.id});
        r.scheduling.drain(); // still no files: scanned again first, with the scan's own line
        store.setStatusMessage(QStringLiteral("Before"));
        r.scheduling.runUserInitiated();
        QVERIFY(QTest::qWaitFor([&] { return !store.isPreparingRuleExecution(); }, 5000));
        QVERIFY(!store.ruleExecutionSession());
        QCOMPARE(store.statusMessage(), QStringLiteral("Before"));

        // Cancelled while they were built: ended, with no items, nothing recorded.
        rule = store.rules().first();
        store.executeRule(rule.id);
        store.cancelRuleExecution();
        r.scheduling.drain();
        r.scheduling.runUserInitiated();
        QVERIFY(QTest::qWaitFor([&] { return !store.isPreparingRuleExecution(); }, 5000));
        QCOMPARE(store.ruleExecutionSession()->stage, RuleExecutionStage::cancelled);
        QVERIFY(store.ruleExecutionSession()->items.isEmpty());
        QCOMPARE(store.statusMessage(), QStringLiteral("Rule run interrupted · 0 files done"));
        QVERIFY(store.operationBatches().isEmpty());
        QVERIFY(store.logs().isEmpty());
    }

    // A session replaced before its run starts: nothing is prepared, written or recorded.
    void aReplacedSessionRunsNothing()
    {
        RunFixture r;
        ZavikStore &store = r.store;
        const QList<OrganizationPlan> plans = r.moves(1);
        store.beginRuleExecutionSession(QUuid::createUuid(), r.rule, plans);
        const QFuture<void> ended =
            store.performRuleExecution(QUuid::createUuid(), plans, PlanConflictDetector::Strategy::autoRename, {});
        QVERIFY(ended.isFinished());
        QCOMPARE(store.ruleExecutionSession()->stage, RuleExecutionStage::preparing);
        QVERIFY(store.operationBatches().isEmpty());
        QVERIFY(QFile::exists(plans[0].sourceURL.toLocalFile()));
    }
};

QTEST_GUILESS_MAIN(TestStoreExecutionRun)
#include "tst_store_execution_run.moc"

/*
 * Applies organization plans to real files in a test home and compares the disk with the store's
 * plans, logs, batches, status line and undo state. The plans are staged in the store or handed
 * straight to a run, which goes on after the call returns, so tests wait for its end before
 * looking at results. Two hooks inject failures: faults answers for single file steps and
 * ledgerFaults for writing the operation ledger. Later work, such as a rescan or an undo, stays
 * queued in the scheduling until the test runs it.
 */
#include "store/support_run_fixture.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cerrno>

// Needed to carry the optional values through the test tables, where an empty one means no limit
// or no batch.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<OperationBatchStatus>)

namespace {

// The staging fixture: five staged moves f1 … f5, and what an application left behind.
struct StagedFixture : RunFixture {
    // The plans as the store got them, kept as the expected value for tests in which they must
    // come through unchanged.
    QList<OrganizationPlan> staged;

    // A count of 0 stages nothing, for tests that build their own plans and pass them directly.
    explicit StagedFixture(int count = 5)
    {
        staged = moves(count);
        store.setPlans(staged);
    }

    // Waits until the foreground application (if one started) has ended.
    void settleApplication()
    {
        // qWaitFor keeps the event loop turning, so results posted to this thread can arrive. A
        // timeout aborts with qFatal, because a failed QVERIFY in a helper would return from the
        // helper alone and let the test go on.
        if (!QTest::qWaitFor([&] { return !store.isApplyingPlans(); }, 20'000)) qFatal("the application did not end");
    }

    // A folder that does not exist gives an empty list, so this also serves before the first move.
    QStringList sorted() const
    {
        QStringList names = QDir(home(QStringLiteral("Sorted"))).entryList(QDir::Files, QDir::Name);
        return names;
    }

    // Tests compare this before and after an application; a missing folder counts as 0.
    int snapshotCount() const
    {
        return int(QDir(f.dataPath(QStringLiteral("Snapshots"))).entryList(QDir::Files).size());
    }

    // A file where the snapshots folder belongs: no snapshot can be written.
    void breakSnapshots() const
    {
        // The folder has to go first, since a file cannot take the name of an existing directory.
        QDir(f.dataPath(QStringLiteral("Snapshots"))).removeRecursively();
        QFile blocker(f.dataPath(QStringLiteral("Snapshots")));
        if (!blocker.open(QIODevice::WriteOnly)) qFatal("cannot block the snapshots folder");
    }
};

// Counts numerically from f1, so from ten files on the order differs from that of sorted(), which
// puts f10 before f2.
QStringList names(int count)
{
    QStringList result;
    for (int i = 1; i <= count; ++i)
        result.append(QStringLiteral("f%1.txt").arg(i));
    return result;
}

} // namespace

class TestStoreStagedApply : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A request and its confirmation, of five staged plans.
    void confirmation_data()
    {
        QTest::addColumn<QList<std::optional<int>>>("requests"); // in order; none at all: a bare confirmation
        QTest::addColumn<int>("applied");
        using Requests = QList<std::optional<int>>;
        // The braces make a list with the one limit 3, not a list of three entries.
        QTest::newRow("first three") << Requests{3} << 3;
        // One request without a limit, which is not the same as the empty list further down, where
        // nothing was requested before the confirmation.
        QTest::newRow("no limit") << Requests{std::nullopt} << 5;
        QTest::newRow("limit past the list") << Requests{7} << 5;
        // Zero is a real limit and must not be read as "no limit": nothing is applied.
        QTest::newRow("zero") << Requests{0} << 0;
        QTest::newRow("no request") << Requests{} << 5;
        QTest::newRow("a second request replaces the first") << Requests{1, 2} << 2;
    }

    void confirmation()
    {
        QFETCH(QList<std::optional<int>>, requests);
        QFETCH(int, applied);
        StagedFixture s;
        for (const std::optional<int> &limit : requests) {
            // A request only remembers its limit and asks for confirmation; no file may move until
            // confirmPendingApply. A later request overwrites the limit, so 1 followed by 2
            // applies 2 files.
            s.store.requestApplyCurrentPlans(limit);
            QVERIFY(s.store.isConfirmingApply());
            QCOMPARE(s.store.pendingApplyLimit(), limit);
        }
        QVERIFY(s.sorted().isEmpty());
        const QString statusBefore = s.store.statusMessage();

        s.store.confirmPendingApply();
        // The limit and the question are cleared as soon as the confirmation returns, without
        // waiting for the files.
        QCOMPARE(s.store.pendingApplyLimit(), std::nullopt);
        QVERIFY(!s.store.isConfirmingApply());
        s.settleApplication();
        // Comparing names and not just a count shows that the limit takes plans from the front: 3
        // gives f1, f2 and f3.
        QCOMPARE(s.sorted(), names(applied));
        // With nothing to apply, the confirmation must leave no trace: no new status, no error and
        // no empty batch.
        if (applied == 0) {
            QCOMPARE(s.store.statusMessage(), statusBefore);
            QVERIFY(!s.store.lastError());
            QVERIFY(s.store.operationBatches().isEmpty());
        }
    }

    void applyPlansInternal_data()
    {
        QTest::addColumn<QString>("setup"); // busy, blocked, held, guarded, project, noSnapshot, failing
        QTest::addColumn<int>("plans");
        QTest::addColumn<QString>("status"); // the last status line; empty: unchanged
        QTest::addColumn<QString>("error");  // empty: none
        QTest::addColumn<std::optional<OperationBatchStatus>>("batch");
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("failed");
        // The expected toastCount. It stays 0 when a run stops on a failure, even if a file was
        // moved before.
        QTest::addColumn<int>("toast");
        QTest::addColumn<bool>("rescan");

        // A typed empty value: a bare std::nullopt has another type than the column and would not
        // be accepted in a row.
        const std::optional<OperationBatchStatus> noBatch;
        // Being busy is told on the status line and is not an error, unlike the refusals in the
        // rows after it.
        QTest::newRow("already applying")
            << QStringLiteral("busy") << 2 << QStringLiteral("Organizing is in progress. Please try again shortly.")
            << QString() << noBatch << 0 << 0 << 0 << false;
        QTest::newRow("all blocked")
            << QStringLiteral("blocked") << 2 << QString()
            << QStringLiteral("The selected Dry Run contains only protected project files. No action was taken.")
            << noBatch << 0 << 0 << 0 << false;
        // Held as new, the way on is named: the release on the plan's row.
        const QString heldAsNew = QStringLiteral(
            "Nothing was run: every chosen plan is in a folder created less than a day ago and not yet confirmed. "
            "Untick “Skipped · new folder, not yet confirmed” on a plan’s row to run it.");
        QTest::newRow("all held as new when staged")
            << QStringLiteral("held") << 2 << QString() << heldAsNew << noBatch << 0 << 0 << 0 << false;
        QTest::newRow("all held as new by preparation")
            << QStringLiteral("guarded") << 2 << QString() << heldAsNew << noBatch << 0 << 0 << 0 << false;
        QTest::newRow("all inside a project by preparation")
            << QStringLiteral("project") << 2 << QString()
            << QStringLiteral("The selected Dry Run has nothing to execute.") << noBatch << 0 << 0 << 0 << false;
        // The error is searched for its text, not compared whole, so the name of the folder is
        // enough.
        QTest::newRow("snapshot cannot be written")
            << QStringLiteral("noSnapshot") << 2 << QString() << QStringLiteral("Snapshots") << noBatch << 0 << 0 << 0
            << false;
        // The %1 is filled in later with the name of the snapshot, which is known only once the
        // batch exists.
        QTest::newRow("four moves") << QString() << 4 << QStringLiteral("Organized 4 files · created snapshot %1")
                                    << QString() << std::optional(OperationBatchStatus::completed) << 4 << 0 << 4
                                    << true;
        // f1 is moved and f2 fails, so 1 is completed and 1 failed. The batch counts as partly
        // failed, with neither toast nor rescan.
        QTest::newRow("the second of two fails")
            << QStringLiteral("failing") << 2 << QStringLiteral("Organizing stopped · organized 1 file")
            << QStringLiteral("f2.txt") << std::optional(OperationBatchStatus::partialFailed) << 1 << 1 << 0 << false;
    }

    void applyPlansInternal()
    {
        QFETCH(QString, setup);
        QFETCH(int, plans);
        QFETCH(QString, status);
        QFETCH(QString, error);
        QFETCH(std::optional<OperationBatchStatus>, batch);
        QFETCH(int, completed);
        QFETCH(int, failed);
        QFETCH(int, toast);
        QFETCH(bool, rescan);
        StagedFixture s(plans);
        // A copy, so the changes below reach the applied plans while s.staged keeps what the store
        // holds.
        QList<OrganizationPlan> given = s.staged;
        if (setup == u"blocked")
            for (OrganizationPlan &plan : given)
                plan.executionBlockReason = QStringLiteral("inside a project");
        if (setup == u"held")
            for (OrganizationPlan &plan : given)
                plan.block(QStringLiteral("Skipped · new folder, not yet confirmed"), OrganizationPlanBlockKind::newFolder);
        // The test folders are minutes old: the new-folder guard skips every plan that does not override it.
        if (setup == u"guarded" || setup == u"project")
            for (OrganizationPlan &plan : given)
                plan.allowsProtectedExecution = false;
        if (setup == u"project")
            for (OrganizationPlan &plan : given)
                plan.file.projectContext.isInProject = true;
        if (setup == u"noSnapshot") s.breakSnapshots();
        // Refuses any file step on a path ending in f2.txt with a permission error; 0 lets the
        // other steps go ahead.
        if (setup == u"failing") s.faults = [](Step, const QString &path) { return path.endsWith(u"f2.txt") ? EACCES : 0; };
        // For the busy case the flag is raised by hand with no run behind it. Nothing would ever
        // lower it, which is why the wait below is left out for that setup.
        s.store.setIsApplyingPlans(setup == u"busy");
        s.store.setLastError(QStringLiteral("an earlier error"));
        s.store.setLastError(std::nullopt);
        const QString statusBefore = s.store.statusMessage();
        const int snapshotsBefore = s.snapshotCount();
        QSignalSpy statuses(&s.store, &ZavikStore::statusMessageChanged);
        QStringList shown;
        // Collects each line as it appears, because the line with the result is soon replaced by
        // that of the rescan.
        connect(&s.store, &ZavikStore::statusMessageChanged, this, [&] { shown.append(s.store.statusMessage()); });

        s.store.applyPlansInternal(given);
        if (setup != u"busy") s.settleApplication();

        QCOMPARE(s.store.isApplyingPlans(), setup == u"busy");
        QCOMPARE(s.sorted().size(), completed);
        // This application edits no plan itself; the plans of files that moved leave with their records,
        // once those are read again off the GUI thread.
        QList<OrganizationPlan> remaining = s.staged;
        // What should remain is taken from the disk: a plan whose source file is gone is expected
        // to leave the store. The count is then checked against the table, such as 2 − 1 = 1 for
        // the failing row.
        remaining.removeIf([](const OrganizationPlan &plan) { return !QFile::exists(plan.sourceURL.toLocalFile()); });
        QCOMPARE(remaining.size(), plans - completed);
        QCOMPARE(s.toastCount(), qint64(toast));
        // Checked before the workers are drained, while a rescan that was started is still waiting
        // in the queue.
        QCOMPARE(s.store.isScanning(), rescan);
        // Copied now, because draining lets the rescan go on and may add more lines at the end.
        const QStringList shownByTheApplication = shown;
        s.scheduling.drainWorkers();
        // Retries while events are handled, since the records read again by the workers reach the
        // store a little later.
        QTRY_COMPARE(s.store.plans(), remaining);
        if (error.isEmpty())
            QVERIFY(!s.store.lastError());
        else
            QVERIFY2(s.store.lastError().value_or(QString()).contains(error), qPrintable(s.store.lastError().value_or(QString())));
        // A failure in a manual application must not be worded as one of a background run.
        if (setup == u"failing") QVERIFY(!s.store.lastError()->startsWith(u"Background"));
        // A refused application leaves the history empty and no snapshot on disk, even where
        // preparation had already begun.
        if (!batch) {
            QVERIFY(s.store.operationBatches().isEmpty());
            QCOMPARE(s.snapshotCount(), snapshotsBefore);
            QCOMPARE(s.store.statusMessage(), status.isEmpty() ? statusBefore : status);
            return;
        }
        // One snapshot for the whole application, however many plans it has.
        QCOMPARE(s.snapshotCount(), snapshotsBefore + 1);
        QCOMPARE(s.store.operationBatches().size(), 1);
        const OperationBatchRecord &closed = s.store.operationBatches().first();
        QCOMPARE(closed.status, *batch);
        QCOMPARE(closed.origin, OperationExecutionOrigin::manual);
        QCOMPARE(closed.totalCount, qint64(plans));
        QCOMPARE(closed.completedCount, qint64(completed));
        QCOMPARE(closed.failedCount, qint64(failed));
        if (rescan) {
            // The result's line, then the rescan's own.
            // The identifier's first group, upper-cased as the history shows snapshot names.
            const QString snapshotName = closed.snapshotID->toString(QUuid::WithoutBraces).left(8).toUpper();
            // The last entry is the rescan's opening line, so the result is the one before it. An
            // identifier beginning 3f2a91bc would appear in it as 3F2A91BC.
            QCOMPARE(shownByTheApplication.at(shownByTheApplication.size() - 2), status.arg(snapshotName));
            QCOMPARE(s.store.undoToast()->executionOrigin, OperationExecutionOrigin::manual);
            QCOMPARE(s.store.undoToast()->snapshotID, *closed.snapshotID);
        } else {
            QCOMPARE(s.store.statusMessage(), status);
        }
    }

    // Wherever a run fails, on each route the plans take, every plan ends with exactly one log in the
    // batch and the batch's counts add up to its total.
    void everyPlanGetsOneLogWhereverTheRunFails_data()
    {
        QTest::addColumn<QString>("kinds"); // per plan f1, f2, …: m a move, t a local tag, d a deletion
        QTest::addColumn<int>("failing");   // the plan whose file step fails, from 1
        // Makes 8 rows: three for "mmm", two for "mmt" and three for "mdm". A tag gets no row of
        // its own, as it has no file step that could be made to fail.
        for (const char *kinds : {"mmm", "mmt", "mdm"})
            for (int failing = 1; failing <= 3; ++failing)
                if (kinds[failing - 1] != 't')
                    QTest::addRow("%s, plan %d fails", kinds, failing) << QString::fromLatin1(kinds) << failing;
    }

    void everyPlanGetsOneLogWhereverTheRunFails()
    {
        QFETCH(QString, kinds);
        QFETCH(int, failing);
        StagedFixture s(0);
        const QList<OrganizationPlan> plans = s.plansOfKinds(kinds);
        // The leading slash makes the whole file name match and not just its end.
        const QString failingName = QStringLiteral("/f%1.txt").arg(failing);
        s.faults = [failingName](Step, const QString &path) { return path.endsWith(failingName) ? EACCES : 0; };

        s.store.applyPlansInternal(plans);
        s.settleApplication();
        QCOMPARE(s.store.operationBatches().size(), 1);
        const OperationBatchRecord &batch = s.store.operationBatches().first();
        QHash<QUrl, OperationLogOutcome> outcomeBySource;
        for (const OperationLog &log : s.store.logs()) {
            QCOMPARE(log.executionBatchID, std::optional(batch.id));
            // Checked before the insert, which would silently replace an earlier log of the same
            // file and hide the duplicate.
            QVERIFY2(!outcomeBySource.contains(log.sourceURL), qPrintable(log.sourceURL.fileName()));
            outcomeBySource.insert(log.sourceURL, log.outcome);
        }
        QCOMPARE(outcomeBySource.size(), plans.size());
        QCOMPARE(outcomeBySource.value(plans.at(failing - 1).sourceURL), OperationLogOutcome::failed);
        // The tag stands last in "mmt", behind both moves, so it must be skipped whichever of them
        // fails.
        for (qsizetype i = 0; i < plans.size(); ++i)
            if (kinds.at(i) == u't')
                QCOMPARE(outcomeBySource.value(plans.at(i).sourceURL), OperationLogOutcome::skipped);
        QCOMPARE(batch.totalCount, qint64(plans.size()));
        QCOMPARE(batch.failedCount, 1);
        // For three plans with one failure, completed and skipped together must make 2; a plan
        // that was dropped without a log would break the sum.
        QCOMPARE(batch.completedCount + batch.failedCount + batch.skippedCount, batch.totalCount);
    }

    // The ledger refuses the first file's log: that file goes back where it was, its log saying so and
    // waiting for the ledger, the files after it are not moved and say why, and the ledger's error stays
    // shown.
    void aStagedApplicationStopsWhenTheLedgerRefusesALog()
    {
        StagedFixture s(4);
        // Refuses every log, so already the first move cannot be recorded.
        s.ledgerFaults = []() -> std::optional<zavik::PersistenceError> {
            return zavik::PersistenceError::fileSystem(QStringLiteral("No space left on device"));
        };
        s.store.applyPlansInternal(s.staged);
        s.settleApplication();
        QCOMPARE(s.sorted(), QStringList{});
        QVERIFY(QFile::exists(s.staged.first().sourceURL.toLocalFile()));
        // One log for the file put back and three for those not started. None could be written, so
        // all four must be kept for a later attempt; the retry allows for their arriving after the
        // run has ended.
        QTRY_COMPARE(s.store.pendingLedgerLogs().size(), 4);
        QCOMPARE(s.logsWithOutcome(OperationLogOutcome::failed).size(), 1);
        QCOMPARE(s.logsWithOutcome(OperationLogOutcome::failed).first().errorMessage,
                 std::optional(QStringLiteral(
                     "The operation ledger could not record this file, so it was put back where it was")));
        QStringList reasons;
        for (const OperationLog &log : s.logsWithOutcome(OperationLogOutcome::skipped))
            reasons.append(log.errorMessage.value_or(QString()));
        const QString stopped =
            QStringLiteral("The operation ledger could not record the last file, so the run stopped");
        // The files that were never touched carry a different reason from the one that was moved
        // and returned.
        QCOMPARE(reasons, (QStringList{stopped, stopped, stopped}));
        QVERIFY2(
            s.store.lastError().value_or(QString()).startsWith(QStringLiteral("Could not save the operation ledger")),
            qPrintable(s.store.lastError().value_or(QString())));
        // Failed and not partly failed, because after the move was taken back nothing remains
        // applied.
        QCOMPARE(s.store.operationBatches().first().status, OperationBatchStatus::failed);
        QCOMPARE(s.store.statusMessage(), QStringLiteral("Organizing stopped · organized 0 files"));
    }

    // On the routes that run plans one after another, the ledger refuses a log from its `refusedFrom`th on:
    // the plans up to that log's are applied, except that a moved file whose log was refused goes back
    // where it was, each later one is left with a log saying why, and the application reads as stopped with
    // the ledger's error shown. A deletion or a tag cannot be taken back and stays done, its log waiting.
    void everyRouteStopsWhenTheLedgerRefusesALog_data()
    {
        QTest::addColumn<QString>("kinds"); // per plan f1, f2, …: m a move, t a local tag, d a deletion
        QTest::addColumn<int>("refusedFrom");
        QTest::addColumn<int>("applied");
        QTest::addColumn<int>("putBack"); // the plan taken back, from 1; 0 for none
        // The move of f1 is undone, so nothing counts as applied, and the tag behind it is never
        // set.
        QTest::newRow("a move, then a tag") << QStringLiteral("mt") << 1 << 0 << 1;
        QTest::newRow("a deletion among moves, first log refused") << QStringLiteral("mdm") << 1 << 0 << 1;
        // f1 is moved and recorded, f2 is deleted but its log refused. Both stay done, which gives
        // 2 applied and none put back, and f3 is skipped.
        QTest::newRow("a deletion among moves, second log refused") << QStringLiteral("mdm") << 2 << 2 << 0;
        QTest::newRow("tags only, first log refused") << QStringLiteral("ttt") << 1 << 1 << 0;
        QTest::newRow("tags only, second log refused") << QStringLiteral("ttt") << 2 << 2 << 0;
    }

    void everyRouteStopsWhenTheLedgerRefusesALog()
    {
        QFETCH(QString, kinds);
        QFETCH(int, refusedFrom);
        QFETCH(int, applied);
        QFETCH(int, putBack);
        StagedFixture s(0);
        const QList<OrganizationPlan> plans = s.plansOfKinds(kinds);
        // Atomic, so that the count holds whichever thread the ledger asks from.
        std::atomic<int> sealed = 0;
        s.ledgerFaults = [&sealed, refusedFrom]() -> std::optional<zavik::PersistenceError> {
            // Counts the call first: with refusedFrom 2 the first call sees 1 < 2 and passes, the
            // second sees 2 < 2 and is refused, and so are those after it.
            if (++sealed < refusedFrom) return std::nullopt;
            return zavik::PersistenceError::fileSystem(QStringLiteral("No space left on device"));
        };

        s.store.applyPlansInternal(plans);
        s.settleApplication();
        const QString stopped =
            QStringLiteral("The operation ledger could not record the last file, so the run stopped");
        QHash<QUrl, OperationLog> logBySource;
        for (const OperationLog &log : s.store.logs()) {
            QVERIFY2(!logBySource.contains(log.sourceURL), qPrintable(log.sourceURL.fileName()));
            logBySource.insert(log.sourceURL, log);
        }
        QCOMPARE(logBySource.size(), plans.size());
        for (qsizetype i = 0; i < plans.size(); ++i) {
            const OperationLog log = logBySource.value(plans.at(i).sourceURL);
            // The plans run in order, so the applied ones are the first in the list.
            const bool wasApplied = i < applied;
            // putBack counts from 1, so 0 matches no position.
            if (i + 1 == putBack) {
                QCOMPARE(log.outcome, OperationLogOutcome::failed);
                QCOMPARE(log.errorMessage,
                         std::optional(QStringLiteral(
                             "The operation ledger could not record this file, so it was put back where it was")));
            } else {
                QCOMPARE(log.outcome, wasApplied ? OperationLogOutcome::completed : OperationLogOutcome::skipped);
                if (!wasApplied) QCOMPARE(log.errorMessage, std::optional(stopped));
            }
            // An applied move or deletion leaves no file at its source, while a skipped or
            // returned one still has it there. Tags are left out, since a tagged file stays in
            // place either way.
            if (kinds.at(i) != u't') QCOMPARE(QFile::exists(plans.at(i).sourceURL.toLocalFile()), !wasApplied);
        }
        const OperationBatchRecord &batch = s.store.operationBatches().first();
        // One plan that stayed done is enough to make the batch partly failed.
        QCOMPARE(batch.status, applied > 0 ? OperationBatchStatus::partialFailed : OperationBatchStatus::failed);
        QCOMPARE(batch.completedCount, qint64(applied));
        QCOMPARE(batch.completedCount + batch.failedCount + batch.skippedCount, batch.totalCount);
        // The noun follows the number: "1 file", but "0 files" and "2 files".
        QCOMPARE(s.store.statusMessage(), QStringLiteral("Organizing stopped · organized %1 %2")
                                               .arg(applied)
                                               .arg(applied == 1 ? "file" : "files"));
        QVERIFY2(
            s.store.lastError().value_or(QString()).startsWith(QStringLiteral("Could not save the operation ledger")),
            qPrintable(s.store.lastError().value_or(QString())));
    }

    void executeDryRunPlans_data()
    {
        QTest::addColumn<QString>("setup"); // unknownRule, running, finished
        QTest::addColumn<QList<int>>("blocked"); // positions of blocked plans among three; -1 alone: no plans
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");

        QTest::newRow("unknown rule") << QStringLiteral("unknownRule") << QList<int>{} << false << QString()
                                      << QStringLiteral("This rule has been deleted, so the Dry Run result was not run.");
        QTest::newRow("a run in progress") << QStringLiteral("running") << QList<int>{} << false << QString() << QString();
        // What blocks a new run is the stage of the last session, not its mere presence.
        QTest::newRow("an ended run does not block")
            << QStringLiteral("finished") << QList<int>{} << true << QString() << QString();
        QTest::newRow("no plans") << QString() << QList<int>{-1} << false
                                  << QStringLiteral("“Sort” has no executable organization plan") << QString();
        QTest::newRow("all blocked")
            << QString() << QList<int>{0, 1, 2} << false << QString()
            << QStringLiteral("The selected Dry Run contains only protected project files. No action was taken.");
        // Blocked plans are not filtered out beforehand: all three enter the session, and the
        // blocked one ends as skipped.
        QTest::newRow("a mix goes whole") << QString() << QList<int>{1} << true << QString() << QString();
    }

    void executeDryRunPlans()
    {
        QFETCH(QString, setup);
        QFETCH(QList<int>, blocked);
        QFETCH(bool, runs);
        QFETCH(QString, status);
        QFETCH(QString, error);
        // The one staged plan shows whether a run began: a started run replaces it with its own
        // plans, a refused one leaves it.
        StagedFixture s(1);
        s.store.setRules({s.rule});
        // The position −1 cannot be a real one and stands for an empty list of plans.
        QList<OrganizationPlan> plans = blocked == QList<int>{-1} ? QList<OrganizationPlan>() : s.moves(3);
        for (const int position : blocked)
            if (position >= 0) plans[position].executionBlockReason = QStringLiteral("inside a project");
        if (setup == u"running" || setup == u"finished") {
            RuleExecutionSession session;
            session.stage = setup == u"running" ? RuleExecutionStage::executing : RuleExecutionStage::completed;
            s.store.setRuleExecutionSession(session);
        }
        const std::optional<RuleExecutionSession> sessionBefore = s.store.ruleExecutionSession();
        const QString statusBefore = s.store.statusMessage();
        // Set to true so that a started run can be seen turning it off; a refusal must leave it
        // on.
        s.store.setOrganizeShowsFirstTen(true);

        // A fresh identifier belongs to no rule in the store, as if the rule had been deleted
        // after its dry run.
        s.store.executeDryRunPlans(setup == u"unknownRule" ? QUuid::createUuid() : s.rule.id, plans,
                                   PlanConflictDetector::Strategy::skip);

        // A run that starts says so on the status line at once.
        const QString running = runs ? QStringLiteral("Running: Sort") : statusBefore;
        QCOMPARE(s.store.statusMessage(), status.isEmpty() ? running : status);
        QCOMPARE(s.store.lastError().value_or(QString()), error);
        if (!runs) {
            // A refusal must not disturb the session already shown, whether that is a running one
            // or none at all.
            QCOMPARE(s.store.ruleExecutionSession(), sessionBefore);
            QCOMPARE(s.store.plans(), s.staged);
            QVERIFY(s.store.organizeShowsFirstTen());
            return;
        }
        QCOMPARE(s.store.plans(), plans);
        QVERIFY(!s.store.organizeShowsFirstTen());
        QCOMPARE(s.store.ruleExecutionSession()->items.size(), plans.size());
        // Keeps its own handle to the end of the run, so the wait does not depend on the store
        // still holding the task.
        const QFuture<void> ended = s.store.ruleExecutionTask()->future;
        QVERIFY(QTest::qWaitFor([&] { return ended.isFinished(); }, 20'000));
        // For the mix, 3 − 1 = 2 plans succeed and the batch counts 1 skipped.
        QCOMPARE(s.store.ruleExecutionSession()->successCount, 3 - blocked.size());
        QCOMPARE(s.store.operationBatches().first().skippedCount, qint64(blocked.size()));
    }

    // A staged application and a rule session of one copy rule over the same twenty files, overlapping:
    // the first run is held as it begins to copy the tenth file while the second runs whole, then it goes
    // on. Each file is copied once between them, whichever run is first, and every plan the other run did
    // is skipped with a log that says so.
    void twoRunsOfACopyRuleCopyEachFileOnce_data()
    {
        QTest::addColumn<bool>("stagedFirst");
        QTest::newRow("staged application first") << true;
        QTest::newRow("rule session first") << false;
    }

    void twoRunsOfACopyRuleCopyEachFileOnce()
    {
        QFETCH(bool, stagedFirst);
        StagedFixture s(0);
        s.store.setRules({s.rule});
        QList<OrganizationPlan> plans = s.moves(20);
        // Copies leave their sources in place, so both runs find all twenty files to work on.
        // Moves would take them away from the second run.
        for (OrganizationPlan &plan : plans)
            plan.actionKind = RuleActionKind::copyToFolder;
        // The first run releases held to say it has stopped, then waits on mayGo until the test
        // lets it go on.
        QSemaphore held;
        QSemaphore mayGo;
        std::atomic<bool> holding = true;
        s.faults = [&](Step step, const QString &path) {
            // The order of the tests matters: exchange comes last, so the flag is used up only by
            // the copy of f10 and not by an earlier step. It yields true once; the second run
            // therefore passes f10, where it would otherwise wait for a release that comes only
            // after its own end.
            if (step == Step::copyItem && path.endsWith(u"/f10.txt") && holding.exchange(false)) {
                held.release();
                mayGo.acquire();
            }
            return 0;
        };
        const std::function<void()> runStaged = [&] { s.store.applyPlansInternal(plans); };
        const std::function<void()> runSession = [&] {
            // A second copy of the same file would get a name of its own under this strategy, and
            // so show up as a surplus entry in the folder.
            s.store.runRuleExecution(s.rule, plans, PlanConflictDetector::Strategy::autoRename);
        };
        const auto sessionEnded = [&] {
            // The task is tested first, because there is none until the session has started.
            return s.store.ruleExecutionTask() && s.store.ruleExecutionTask()->future.isFinished();
        };

        (stagedFirst ? runStaged : runSession)();
        // Makes sure the first run really stands inside its tenth copy before the second one
        // starts; without this the two might not overlap.
        QVERIFY(QTest::qWaitFor([&] { return held.available() == 1; }, 20'000));
        (stagedFirst ? runSession : runStaged)();
        // The second run has to finish while the first is still held, so neither may wait for the
        // other to end.
        if (stagedFirst)
            QVERIFY(QTest::qWaitFor(sessionEnded, 20'000));
        else
            s.settleApplication();
        mayGo.release();
        if (stagedFirst)
            s.settleApplication();
        else
            QVERIFY(QTest::qWaitFor(sessionEnded, 20'000));

        QStringList everyName = names(20);
        // Brings the numeric order of names() into the alphabetical one of the folder listing: f1,
        // f10, f11 and so on.
        everyName.sort();
        QCOMPARE(s.sorted(), everyName);
        QHash<QString, int> copiesBySource;
        for (const OperationLog &log : s.store.logs()) {
            QCOMPARE(log.actionKind, RuleActionKind::copyToFolder);
            if (log.outcome == OperationLogOutcome::completed) {
                // A missing key starts at 0, so a file copied by both runs would reach 2 and fail
                // the check below.
                ++copiesBySource[log.sourceURL.fileName()];
                continue;
            }
            QCOMPARE(log.outcome, OperationLogOutcome::skipped);
            QCOMPARE(log.errorMessage,
                     std::optional(QStringLiteral("The destination already holds the same file; skipped")));
        }
        QCOMPARE(copiesBySource.size(), 20);
        for (auto copies = copiesBySource.cbegin(); copies != copiesBySource.cend(); ++copies)
            QVERIFY2(copies.value() == 1, qPrintable(copies.key()));
        // Two runs of twenty plans give 40 logs: 20 for the copies and 20 for the skips. How the
        // copies are shared between the runs is left open.
        QCOMPARE(s.store.logs().size(), 40);
        // Skipping a file that is already there is no failure, so both batches close as completed.
        for (const OperationBatchRecord &batch : s.store.operationBatches())
            QCOMPARE(batch.status, OperationBatchStatus::completed);
        QVERIFY(!s.store.lastError());
    }

    // An empty set saves nothing; a set that matches nothing is still one change and one save.
    void removePlans()
    {
        StagedFixture s(3);
        // Lets the saves of the setup finish first, so a late one cannot be mistaken for a save
        // caused by removePlans.
        s.f.settle();
        const QString stateFile = s.f.dataPath(QStringLiteral("state.zavik"));
        const QByteArray before = StoreFixture::fileBytes(stateFile);
        QSignalSpy changes(&s.store, &ZavikStore::plansChanged);

        s.store.removePlans({});
        s.f.settle();
        QCOMPARE(changes.size(), 0);
        QCOMPARE(StoreFixture::fileBytes(stateFile), before);

        s.store.removePlans({QUuid::createUuid()});
        s.f.settle();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(s.store.plans(), s.staged);
        // The file on disk must differ although the plans are the same, which shows that a save
        // took place.
        QVERIFY(StoreFixture::fileBytes(stateFile) != before);

        // Removes the first and the last by id; the one between them must stay, and both removals
        // together make a single change signal.
        s.store.removePlans({s.staged[0].id, s.staged[2].id});
        QCOMPARE(changes.size(), 2);
        QCOMPARE(s.store.plans(), QList<OrganizationPlan>{s.staged[1]});
    }

    void openRuleExecutionLogs()
    {
        StagedFixture s(0);
        // The three starting values differ from those the call must set, so each property has a
        // change to report.
        s.store.setSelectedSection(AppSection::organize);
        s.store.setStatusDashboardTab(StatusDashboardTab::overview);
        s.store.setHistoryFilter(OperationHistoryFilter::background);
        QSignalSpy sections(&s.store, &ZavikStore::selectedSectionChanged);
        QSignalSpy tabs(&s.store, &ZavikStore::statusDashboardTabChanged);
        QSignalSpy filters(&s.store, &ZavikStore::historyFilterChanged);
        s.store.openRuleExecutionLogs();
        s.store.openRuleExecutionLogs();
        QCOMPARE(s.store.selectedSection(), AppSection::history);
        QCOMPARE(s.store.statusDashboardTab(), StatusDashboardTab::history);
        QCOMPARE(s.store.historyFilter(), OperationHistoryFilter::all);
        // One signal for each property from the first call and none from the second, which finds
        // the values already set.
        QCOMPARE(sections.size() + tabs.size() + filters.size(), 3);
    }

    // Run A, then a background batch B recorded after it: the overlay's undo takes back A's files only.
    void overlayUndoReversesItsOwnRun()
    {
        StagedFixture s(0);
        QVERIFY(s.run(s.moves(2)).canUndo);
        const QString later = writeFile(s.home(QStringLiteral("Downloads/later.txt")), "abc");
        const QFuture<void> started =
            s.store.applyBackgroundPlans({s.plan(later, s.home(QStringLiteral("Sorted/later.txt")))});
        // Waits for the returned future and also for the store's list of background tasks to
        // empty, so the batch is closed before it is examined.
        QVERIFY(QTest::qWaitFor([&] { return started.isFinished() && s.store.backgroundPlanApplyTasks().isEmpty(); },
                                20'000));
        // The newest batch comes first. An undo that simply took the latest batch would therefore
        // hit the background run and not the overlay's.
        QCOMPARE(s.store.operationBatches().first().origin, OperationExecutionOrigin::background);
        QCOMPARE(s.sorted(), (QStringList{"f1.txt", "f2.txt", "later.txt"}));

        s.store.undoLastRuleExecution();
        // The offer is withdrawn at once, before the undo has moved a file, so it cannot be asked
        // for twice.
        QVERIFY(!s.store.ruleExecutionSession()->canUndo);
        // The undo was only queued until now; this runs it.
        s.scheduling.runUserInitiated();
        QVERIFY(QTest::qWaitFor([&] { return !s.store.isUndoRedoInFlight(); }, 20'000));
        QCOMPARE(s.sorted(), QStringList{"later.txt"});
        QVERIFY(QFile::exists(s.home(QStringLiteral("Downloads/f1.txt"))));
    }

    // Another undo under way refuses the overlay's, which stays offered; once nothing of the run is left
    // to undo, nothing starts.
    void overlayUndoWaitsForNothing()
    {
        StagedFixture s(0);
        QVERIFY(s.run(s.moves(2)).canUndo);
        s.store.undoLast();
        // The general undo is queued but not run, so it counts as under way while the overlay's
        // undo is asked for.
        QCOMPARE(s.scheduling.userInitiated.size(), 1);
        s.store.undoLastRuleExecution();
        QVERIFY(s.store.ruleExecutionSession()->canUndo);
        // Still the one queued undo: a refused request is dropped and not put in line behind it.
        QCOMPARE(s.scheduling.userInitiated.size(), 1);
        s.scheduling.runUserInitiated();
        QVERIFY(QTest::qWaitFor([&] { return !s.store.isUndoRedoInFlight(); }, 20'000));
        QVERIFY(s.sorted().isEmpty());

        // The general undo has already returned both files, so this request must queue nothing.
        // The session's offer is left as it was.
        s.store.undoLastRuleExecution();
        QVERIFY(s.scheduling.userInitiated.isEmpty());
        QVERIFY(s.store.ruleExecutionSession()->canUndo);
    }
};

QTEST_GUILESS_MAIN(TestStoreStagedApply)
#include "tst_store_staged_apply.moc"

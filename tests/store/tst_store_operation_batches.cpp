/*
 * Checks how a store opens, updates and closes the records of its operation batches, and how it
 * counts the logs that belong to them. Every test starts a store of its own, opens a batch with
 * beginOperationBatch() and reads the record back from the front of operationBatches(). Logs are
 * tied to a batch by its ID alone, so a count left out of an update is worked out from the logs
 * carrying that ID.
 */
#include "store/support_store_fixture.h"

#include "model/zavik_localizer.h"

#include <QtTest>

namespace {

// Describes a 5-byte file that need not exist on disk. Without a reason the plan still counts as
// skipped once a batch is opened with it.
OrganizationPlan skippedPlan(std::optional<QString> reason)
{
    OrganizationPlan plan;
    plan.file.url = plan.sourceURL = QUrl::fromLocalFile(QStringLiteral("/w/a.txt"));
    plan.destinationURL = QUrl::fromLocalFile(QStringLiteral("/w/s/a.txt"));
    plan.file.byteSize = 5;
    plan.executionBlockReason = std::move(reason);
    return plan;
}

// The log's own ID stays as the constructor made it, so two calls with the same arguments still
// count as two logs.
OperationLog batchLog(const QUuid &batch, OperationLogOutcome outcome)
{
    OperationLog log;
    log.executionBatchID = batch;
    log.outcome = outcome;
    return log;
}

} // namespace

class TestStoreOperationBatches : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Reopening a known batch moves its record to the front and starts it afresh, so 1000 records
    // stay 1000. Opening an unknown one would make 1001, so the last in the list gives way.
    void openingReplacesAndCaps()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.startUp();
        QList<OperationBatchRecord> batches;
        for (int i = 0; i < ZavikStore::maximumOperationBatchCount; ++i)
            batches.append(OperationBatchRecord());
        const QUuid reopened = batches[500].id;
        const QUuid oldest = batches.last().id;
        store.setOperationBatches(batches);

        store.beginOperationBatch(reopened, std::nullopt, OperationExecutionOrigin::manual, 3, {});
        QCOMPARE(store.operationBatches().size(), 1000);
        QCOMPARE(store.operationBatches()[0].id, reopened);
        QCOMPARE(store.operationBatches()[0].status, OperationBatchStatus::running);
        QCOMPARE(store.operationBatches()[0].totalCount, 3);
        QCOMPARE(store.operationBatches()[0].createdAt, f.time.now());

        const QUuid fresh = QUuid::createUuid();
        store.beginOperationBatch(fresh, QUuid::createUuid(), OperationExecutionOrigin::background, 1, {});
        QCOMPARE(store.operationBatches().size(), 1000);
        QCOMPARE(store.operationBatches()[0].id, fresh);
        QVERIFY(std::ranges::none_of(store.operationBatches(), [&](const auto &b) { return b.id == oldest; }));
        // The ledger's answer may be empty, so it is tested before it is dereferenced. The new
        // record has to be there as soon as beginOperationBatch() returns.
        const auto stored = store.operationBatchLedgerStore()->allBatches();
        QVERIFY(stored && std::ranges::any_of(*stored, [&](const auto &b) { return b.id == fresh; }));
    }

    // Preparation's skipped plans become skipped logs of the batch when it opens.
    void openingRecordsSkippedPlans()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.startUp();
        store.setAppLanguage(ZavikLanguage::english);
        const QUuid batch = QUuid::createUuid();
        store.beginOperationBatch(batch, std::nullopt, OperationExecutionOrigin::background, 5,
                                  {skippedPlan(QStringLiteral("Held")), skippedPlan(std::nullopt),
                                   skippedPlan(QStringLiteral("Busy"))});
        QCOMPARE(store.operationBatches()[0].skippedCount, 3);
        QCOMPARE(store.logs().size(), 3);
        // Logs stand newest first while the plans are recorded in the order given: Busy is at 0,
        // the plan without a reason at 1, Held at 2.
        const OperationLog &noReason = store.logs()[1];
        QCOMPARE(noReason.summary, QStringLiteral("Skipped"));
        QCOMPARE(noReason.errorMessage, std::nullopt);
        const OperationLog &held = store.logs()[2];
        QCOMPARE(held.summary, QStringLiteral("Held"));
        QCOMPARE(held.errorMessage, std::optional<QString>(QStringLiteral("Held")));
        QCOMPARE(held.outcome, OperationLogOutcome::skipped);
        QCOMPARE(held.executionOrigin, OperationExecutionOrigin::background);
        QCOMPARE(held.executionBatchID, std::optional(batch));
        QCOMPARE(held.byteSize, std::optional<qint64>(5));
        QVERIFY(!held.canUndo && !held.canRedo && !held.snapshotID);
    }

    void closing_data()
    {
        QTest::addColumn<bool>("givenSkipped");
        QTest::newRow("skipped derived from the logs") << false;
        QTest::newRow("skipped given") << true;
    }

    void closing()
    {
        QFETCH(bool, givenSkipped);
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.startUp();
        const QUuid batch = QUuid::createUuid();
        store.beginOperationBatch(batch, std::nullopt, OperationExecutionOrigin::manual, 6, {});
        // The counts passed are completed, failed and skipped, in that order. This update leaves a
        // failed count of 1 and a message for the closing one to overwrite.
        store.updateOperationBatch(batch, OperationBatchStatus::failed, 0, 1, std::nullopt, QStringLiteral("boom"));
        QCOMPARE(store.operationBatches()[0].errorMessage, std::optional<QString>(QStringLiteral("boom")));
        // Only the first three logs carry this batch's ID; the fourth belongs to another batch and
        // the last to none. That makes 1 completed and 2 skipped, as an interrupted file counts as
        // skipped.
        store.recordOperationLogs({batchLog(batch, OperationLogOutcome::completed),
                                   batchLog(batch, OperationLogOutcome::skipped),
                                   batchLog(batch, OperationLogOutcome::interrupted),
                                   batchLog(QUuid::createUuid(), OperationLogOutcome::skipped), OperationLog()},
                                  OperationExecutionOrigin::manual, std::nullopt);
        // Without this step updatedAt could match the clock merely because the batch was opened at
        // the same moment.
        f.time.advance(1000);
        // An absent count is derived from the logs, a given one is taken as it is: completed
        // becomes 1, failed drops to 0, and skipped is 2 when absent but 9 when given.
        store.updateOperationBatch(batch, OperationBatchStatus::completed, std::nullopt, 0,
                                   givenSkipped ? std::optional<qint64>(9) : std::nullopt, std::nullopt);
        const OperationBatchRecord &closed = store.operationBatches()[0];
        QCOMPARE(closed.status, OperationBatchStatus::completed);
        QCOMPARE(closed.completedCount, 1);
        QCOMPARE(closed.failedCount, 0);
        QCOMPARE(closed.skippedCount, givenSkipped ? 9 : 2);
        QCOMPARE(closed.errorMessage, std::nullopt); // an earlier message is cleared
        QCOMPARE(closed.updatedAt, f.time.now());

        // An update for an unknown batch neither adds a record nor alters one, and asking for its
        // counts gives the default ones.
        const QList<OperationBatchRecord> before = store.operationBatches();
        store.updateOperationBatch(QUuid::createUuid(), OperationBatchStatus::failed, 1, 1, 1, std::nullopt);
        QCOMPARE(store.operationBatches(), before);
        QCOMPARE(store.operationLogCounts(QUuid::createUuid()), OperationLogOutcomeCounts());
    }

    // A quit run records one interrupted log per file not begun, more than the history keeps of them: the
    // batch counts every log recorded for it, a log recorded again once, with its newest outcome.
    void countsReachBeyondTheHistory()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.startUp();
        const QUuid batch = QUuid::createUuid();
        // More interrupted logs than the capacity, so counting only those still in the history
        // would come out short.
        const int notBegun = int(OperationLog::otherCapacity) + 500;
        store.beginOperationBatch(batch, std::nullopt, OperationExecutionOrigin::manual, notBegun + 3, {});
        QList<OperationLog> logs;
        for (int i = 0; i < 3; ++i)
            logs.append(batchLog(batch, OperationLogOutcome::completed));
        for (int i = 0; i < notBegun; ++i)
            logs.append(batchLog(batch, OperationLogOutcome::interrupted));
        store.recordOperationLogs(logs, OperationExecutionOrigin::manual, batch);
        // The copy keeps the log's ID, so amending replaces the outcome instead of adding a log: 3
        // completed become 2 completed and 1 failed.
        OperationLog amended = logs.first();
        amended.outcome = OperationLogOutcome::failed;
        store.amendOperationLogs({amended});
        store.updateOperationBatch(batch, OperationBatchStatus::interrupted, std::nullopt, 1, std::nullopt,
                                   QStringLiteral("quit"));
        const OperationBatchRecord &closed = store.operationBatches()[0];
        QCOMPARE(closed.completedCount, 2);
        // The record folds interrupted logs into skipped; the counts below keep them apart, as
        // completed, failed, skipped, interrupted.
        QCOMPARE(closed.skippedCount, notBegun);
        QCOMPARE(store.operationLogCounts(batch), (OperationLogOutcomeCounts{2, 1, 0, notBegun}));
    }
};

QTEST_GUILESS_MAIN(TestStoreOperationBatches)
#include "tst_store_operation_batches.moc"

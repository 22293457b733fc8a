#include "store/support_run_fixture.h"

#include <QtTest>

#include <atomic>

namespace {

const QString putBackReason =
    QStringLiteral("The operation ledger could not record this file, so it was put back where it was");

// Plans of new files f1, f2, … of `kinds`, one letter each: m a move into Sorted, c a copy into it, d a
// deletion.
QList<OrganizationPlan> plansOfKinds(RunFixture &r, const QString &kinds)
{
    QList<OrganizationPlan> plans = r.moves(int(kinds.size()));
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (kinds.at(i) == u'c') plans[i].actionKind = RuleActionKind::copyToFolder;
        if (kinds.at(i) == u'd') plans[i].actionKind = RuleActionKind::deletePermanently;
    }
    return plans;
}

// Starts the plans on one of the roads a user's files take and waits for its end.
void runOnRoad(RunFixture &r, const QString &road, const QList<OrganizationPlan> &plans)
{
    if (road == u"session") {
        r.run(plans);
        return;
    }
    if (road == u"staged") {
        r.store.applyPlansInternal(plans);
        if (!QTest::qWaitFor([&] { return !r.store.isApplyingPlans(); }, 20'000)) qFatal("the application did not end");
        return;
    }
    const QFuture<void> started = r.store.applyBackgroundPlans(plans, {QStringLiteral("burst")});
    if (!QTest::qWaitFor([&] { return started.isFinished() && r.store.backgroundPlanApplyTasks().isEmpty(); }, 20'000))
        qFatal("the background application did not end");
}

QHash<QString, OperationLog> logsByFileName(const QList<OperationLog> &logs)
{
    QHash<QString, OperationLog> byName;
    for (const OperationLog &log : logs)
        byName.insert(log.sourceURL.fileName(), log);
    return byName;
}

} // namespace

class TestStoreUnrecordedOperations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The data folder's disk fills up as the third file is filed: the ledger refuses its log and every one
    // after. The first two stay filed with their logs in the ledger; the third goes back where it was, its
    // log saying why; nothing after it stays done; the ledger's error stays shown. After a restart with
    // space back, no file is anywhere it was taken to without a log in the ledger.
    void aFileTheLedgerCannotRecordGoesBack_data()
    {
        QTest::addColumn<QString>("road"); // staged, background or session
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("status"); // the status line after the stop; empty: not checked
        QTest::newRow("staged moves") << "staged"
                                      << "mmmmm"
                                      << "Organizing stopped · organized 2 files";
        QTest::newRow("staged moves and a deletion, one after another") << "staged"
                                                                        << "mmmmd"
                                                                        << "Organizing stopped · organized 2 files";
        QTest::newRow("staged copies") << "staged"
                                       << "ccccc"
                                       << "Organizing stopped · organized 2 files";
        QTest::newRow("background moves") << "background"
                                          << "mmmmm"
                                          << "Organizing stopped · organized 2 files";
        QTest::newRow("rule session") << "session"
                                      << "mmmmm"
                                      << ""; // its line gives way to the rescan's
    }

    void aFileTheLedgerCannotRecordGoesBack()
    {
        QFETCH(QString, road);
        QFETCH(QString, kinds);
        QFETCH(QString, status);
        RunFixture r;
        std::atomic<int> sealed = 0;
        std::atomic<bool> full = true;
        r.ledgerFaults = [&]() -> std::optional<zavik::PersistenceError> {
            if (++sealed < 3 || !full) return std::nullopt;
            return zavik::PersistenceError::fileSystem(QStringLiteral("No space left on device"));
        };
        const QList<OrganizationPlan> plans = plansOfKinds(r, kinds);

        runOnRoad(r, road, plans);
        const auto sorted = [&] { return QDir(r.home(QStringLiteral("Sorted"))).entryList(QDir::Files, QDir::Name); };
        QCOMPARE(sorted(), (QStringList{"f1.txt", "f2.txt"}));
        for (qsizetype i = 2; i < plans.size(); ++i)
            QVERIFY2(QFile::exists(plans.at(i).sourceURL.toLocalFile()), qPrintable(plans.at(i).sourceURL.fileName()));
        const QHash<QString, OperationLog> logs = logsByFileName(r.store.logs());
        QCOMPARE(logs.size(), plans.size());
        QCOMPARE(logs.value(QStringLiteral("f1.txt")).outcome, OperationLogOutcome::completed);
        QCOMPARE(logs.value(QStringLiteral("f2.txt")).outcome, OperationLogOutcome::completed);
        const OperationLog third = logs.value(QStringLiteral("f3.txt"));
        QCOMPARE(third.outcome, OperationLogOutcome::failed);
        QCOMPARE(third.errorMessage, std::optional(putBackReason));
        QVERIFY(!third.canUndo && !third.canRedo);
        for (const QString &later : {QStringLiteral("f4.txt"), QStringLiteral("f5.txt")})
            QVERIFY(logs.value(later).outcome != OperationLogOutcome::completed);
        QVERIFY2(
            r.store.lastError().value_or(QString()).startsWith(QStringLiteral("Could not save the operation ledger")),
            qPrintable(r.store.lastError().value_or(QString())));
        const OperationBatchRecord &batch = r.store.operationBatches().first();
        QCOMPARE(batch.status, OperationBatchStatus::partialFailed);
        QCOMPARE(batch.completedCount, 2);
        QVERIFY(batch.failedCount >= 1);
        QCOMPARE(batch.completedCount + batch.failedCount + batch.skippedCount, batch.totalCount);
        if (!status.isEmpty()) QCOMPARE(r.store.statusMessage(), status);
        if (road == u"session") {
            const RuleExecutionSession session = *r.store.ruleExecutionSession();
            QCOMPARE(session.successCount, 2);
            QCOMPARE(session.failedCount, 1);
            QCOMPARE(session.items[2].status, RuleExecutionItemStatus::failed(putBackReason));
        }

        // Space back, and the next launch.
        full = false;
        r.scheduling.drain();
        ZavikStore &next = r.f.reopen(); // RunFixture's `store` is the old one from here on
        next.startUp();
        QTRY_VERIFY(next.logs().size() >= 2);
        next.prepareForTermination();
        QHash<QString, OperationLog> ledger;
        for (const OperationLog &log : next.operationLedgerStore().loadLogs())
            if (log.outcome == OperationLogOutcome::completed) ledger.insert(log.destinationURL.toLocalFile(), log);
        for (const QString &name : sorted())
            QVERIFY2(ledger.contains(r.home(QStringLiteral("Sorted/") + name)), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestStoreUnrecordedOperations)
#include "tst_store_unrecorded_operations.moc"

#include "store/support_run_fixture.h"

#include <QtTest>

#include <atomic>

namespace {

const QString putBackReason =
    QStringLiteral("The operation ledger could not record this file, so it was put back where it was");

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
        const QList<OrganizationPlan> plans = r.plansOfKinds(kinds);

        r.runOnRoad(road, plans);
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

    // While the third file is filed and its log refused, someone saves a new f3.txt where it was: the file
    // goes back beside that one as f3-1.txt, and its log names the place where it is.
    void aFilePutBackUnderANumberedNameIsRecordedThere_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("staged moves") << "staged";
        QTest::newRow("background moves") << "background";
        QTest::newRow("rule session") << "session";
    }

    void aFilePutBackUnderANumberedNameIsRecordedThere()
    {
        QFETCH(QString, road);
        RunFixture r;
        std::atomic<int> sealed = 0;
        r.ledgerFaults = [&]() -> std::optional<zavik::PersistenceError> {
            if (++sealed < 3) return std::nullopt;
            return zavik::PersistenceError::fileSystem(QStringLiteral("No space left on device"));
        };
        const QList<OrganizationPlan> plans = r.plansOfKinds(QStringLiteral("mmmmm"));
        const QString wasAt = plans.at(2).sourceURL.toLocalFile();
        const QString filedAt = plans.at(2).destinationURL.toLocalFile();
        std::atomic<bool> newFileSaved = false;
        r.faults = [&](Step step, const QString &path) {
            // As the file is taken back from where it was filed.
            if (step == Step::rename && path == filedAt && !newFileSaved.exchange(true)) writeFile(wasAt, "new");
            return 0;
        };

        r.runOnRoad(road, plans);
        const QString numbered = r.home(QStringLiteral("Downloads/f3-1.txt"));
        QCOMPARE(readFile(numbered), QByteArray("abc"));
        QCOMPARE(readFile(wasAt), QByteArray("new"));
        const auto putBack = std::ranges::find_if(
            r.store.logs(), [&](const OperationLog &log) { return log.destinationURL == plans.at(2).destinationURL; });
        QVERIFY(putBack != r.store.logs().cend());
        QCOMPARE(putBack->outcome, OperationLogOutcome::failed);
        QCOMPARE(putBack->errorMessage, std::optional(putBackReason));
        QCOMPARE(putBack->sourceURL, QUrl::fromLocalFile(numbered));
    }

    // The ledger refuses the third file's log once and takes it with the next hand-over: the run stopped
    // there all the same, and its batch and status line say so. A deletion keeps the roads to one file at a
    // time, so where each stops is certain.
    void aRunStoppedForTheLedgerStaysStopped_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("completed");  // a file put back is not
        QTest::addColumn<QString>("status"); // empty: not checked
        QTest::newRow("staged") << "staged" << 3 << "Organizing stopped · organized 3 files";
        QTest::newRow("background") << "background" << 3 << "Organizing stopped · organized 3 files";
        QTest::newRow("rule session") << "session" << 2 << ""; // its line gives way to the rescan's
    }

    void aRunStoppedForTheLedgerStaysStopped()
    {
        QFETCH(QString, road);
        QFETCH(int, completed);
        QFETCH(QString, status);
        RunFixture r;
        std::atomic<int> sealed = 0;
        r.ledgerFaults = [&]() -> std::optional<zavik::PersistenceError> {
            if (++sealed != 3) return std::nullopt;
            return zavik::PersistenceError::fileSystem(QStringLiteral("No space left on device"));
        };
        const QList<OrganizationPlan> plans = r.plansOfKinds(QStringLiteral("mmmmd"));

        r.runOnRoad(road, plans);
        const OperationBatchRecord &batch = r.store.operationBatches().first();
        QCOMPARE(batch.status, OperationBatchStatus::partialFailed);
        QCOMPARE(batch.completedCount, completed);
        QCOMPARE(batch.errorMessage, std::optional(QStringLiteral(
                                         "The operation ledger could not record the last file, so the run stopped")));
        for (qsizetype i = 3; i < plans.size(); ++i)
            QVERIFY2(QFile::exists(plans.at(i).sourceURL.toLocalFile()), qPrintable(plans.at(i).sourceURL.fileName()));
        if (!status.isEmpty()) QCOMPARE(r.store.statusMessage(), status);
    }
};

QTEST_GUILESS_MAIN(TestStoreUnrecordedOperations)
#include "tst_store_unrecorded_operations.moc"

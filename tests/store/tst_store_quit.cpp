#include "store/support_run_fixture.h"

#include "persistence/operation_ledger_store.h"

#include <QSemaphore>
#include <QtTest>

#include <atomic>

namespace {

const QString quittingStatus = QStringLiteral("Quitting Zavik after the current file…");

// Moves the store's clock on until the quit's wait has ended, letting the runs' results in between.
bool waitForQuitWait(RunFixture &r, const QFuture<void> &stopped)
{
    return QTest::qWaitFor([&] {
        r.f.time.advance(50);
        return stopped.isFinished();
    });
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

        QList<OperationLogOutcome> outcomes;
        const QList<OperationLog> ledger = r.store.operationLedgerStore().loadLogs();
        for (const OrganizationPlan &plan : plans) {
            const auto recorded = [&](const OperationLog &log) { return log.sourceURL == plan.sourceURL; };
            const auto inHistory = std::ranges::find_if(r.store.logs(), recorded);
            QVERIFY2(inHistory != r.store.logs().cend(), qPrintable(plan.sourceURL.fileName()));
            QVERIFY2(std::ranges::any_of(ledger, [&](const OperationLog &log) { return log.id == inHistory->id; }),
                     qPrintable(plan.sourceURL.fileName()));
            outcomes.append(inHistory->outcome);
        }
        using Outcome = OperationLogOutcome;
        QCOMPARE(outcomes, (QList<Outcome>{Outcome::completed, Outcome::completed, Outcome::interrupted,
                                           Outcome::interrupted, Outcome::interrupted}));
        for (qsizetype i = 0; i < plans.size(); ++i) {
            const bool leftSource = i < 2 && kinds.at(i) != u'c';
            QCOMPARE(QFile::exists(plans.at(i).sourceURL.toLocalFile()), !leftSource);
        }
        const OperationBatchRecord &batch = r.store.operationBatches().first();
        QCOMPARE(batch.status, OperationBatchStatus::interrupted);
        QCOMPARE(batch.completedCount, 2);
        QCOMPARE(batch.errorMessage, std::optional(QStringLiteral("Zavik interrupted this batch as it quit.")));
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

    // A file that takes longer than the wait: the program ends after five seconds all the same, and a
    // batch asked for meanwhile does not begin.
    void theWaitEndsAfterFiveSeconds()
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
        QVERIFY(r.store.applyBackgroundPlans({late}, {QStringLiteral("late")}).isFinished());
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
};

QTEST_GUILESS_MAIN(TestStoreQuit)
#include "tst_store_quit.moc"

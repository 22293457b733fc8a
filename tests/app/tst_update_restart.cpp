// Install and Restart pressed while a run moves files. The updated program is started first, while a program
// that does not start can still be said: then the user is told and Zavik goes on with its run. One that
// starts waits for this process to end before it becomes Zavik (see tst_zavik_process), and this one leaves by
// the program's quit road: the run stops after its file under way, and every file is recorded and the state
// written by the time the process ends.

#include "app/program_quit.h"
#include "persistence/app_state_store.h"
#include "persistence/operation_ledger_store.h"
#include "store/support_run_fixture.h"
#include "updates/support_signed_updater_fixture.h"

#include <QtTest>

#include <atomic>

using namespace std::chrono_literals;

class TestUpdateRestart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restartDuringARun_data()
    {
        QTest::addColumn<bool>("starts"); // whether the updated program starts
        QTest::newRow("the updated program starts") << true;
        // Before, the program had quit by then and only a log line told of it.
        QTest::newRow("the updated program does not start") << false;
    }

    void restartDuringARun()
    {
        QFETCH(bool, starts);
        RunFixture r;
        QCoreApplication::processEvents(); // start-up's own look at the keep-alive agent comes first
        r.store.setKeepAliveAfterDockQuit(true);
        int exits = 0;
        ProgramQuit quit(r.store, [&] { ++exits; });
        zavik::ZavikSecureStorage storage;
        storage.keyStore = r.f.keys;
        storage.keyCache = std::make_shared<zavik::EncryptionKeyCache>();
        AppStateStore reader(
            {.dataDirectory = r.f.dataPath(), .secureStorage = storage, .saveQueue = nullptr, .now = {}});
        SignedUpdaterFixture u;
        u.starts = starts;
        std::optional<QStringList> startedWhenLeaving;
        u.adjust = [&](SignedUpdaterEnvironment &environment) {
            environment.quit = [&] {
                startedWhenLeaving = u.started;
                quit.requestedForRestart();
            };
        };
        u.stageGoodRelease();

        const QList<OrganizationPlan> plans = r.moves(3);
        const QString second = plans.at(1).sourceURL.toLocalFile();
        std::atomic<bool> asked = false;
        r.faults = [&](Step, const QString &path) {
            if (path == second && !asked.exchange(true))
                QMetaObject::invokeMethod(&quit, [&] { u.installNow(); }, Qt::BlockingQueuedConnection);
            return 0;
        };
        const std::function<bool()> hasEnded = r.startOnRoad(QStringLiteral("session"), plans);
        QVERIFY(QTest::qWaitFor([&] {
            r.f.time.advance(50);
            return starts ? exits > 0 : hasEnded();
        }));
        QVERIFY(asked);
        QCOMPARE(u.installed(), newProgram);

        using Outcome = OperationLogOutcome;
        if (!starts) {
            // Told, in the panel that comes up, and the run goes on to its end.
            QVERIFY(!startedWhenLeaving);
            QVERIFY(u.updater->panel().isVisible());
            QCOMPARE(u.updater->panel().state(), UpdatePanelModel::State::error);
            QVERIFY2(u.updater->panel().message().contains(QStringLiteral("could not be started")),
                     qPrintable(u.updater->panel().message()));
            QVERIFY(QTest::qWaitFor(hasEnded));
            QCOMPARE(exits, 0);
            QVERIFY(!r.store.isQuitting());
            QCOMPARE(r.logsWithOutcome(Outcome::completed).size(), 3);
            QCOMPARE(r.store.operationBatches().first().status, OperationBatchStatus::completed);
            QVERIFY(r.store.keepAliveAfterDockQuit());
            return;
        }

        QCOMPARE(exits, 1);
        QCOMPARE(startedWhenLeaving, std::optional(QStringList{u.executable, QStringLiteral("--background-agent")}));
        // The event loop has ended: the delegate's last steps, then the program's own.
        r.store.prepareForTermination();
        QVERIFY(r.store.finishWorkBeforeExit(3s));
        const auto state = reader.load(true);
        QVERIFY(state && *state);
        QCOMPARE((**state).operationBatches.size(), 1);
        const OperationBatchRecord &batch = (**state).operationBatches.first();
        QCOMPARE(batch.status, OperationBatchStatus::interrupted);
        QCOMPARE(batch.completedCount, 2);
        const QList<OperationLog> ledger = r.store.operationLedgerStore().loadLogs();
        QList<Outcome> outcomes;
        for (const OrganizationPlan &plan : plans) {
            const auto log = std::ranges::find(ledger, plan.sourceURL, &OperationLog::sourceURL);
            QVERIFY2(log != ledger.cend(), qPrintable(plan.file.name));
            outcomes.append(log->outcome);
        }
        QCOMPARE(outcomes, (QList{Outcome::completed, Outcome::completed, Outcome::interrupted}));
        // The updated program takes the keep-alive agent on.
        QCOMPARE(exits, 1);
        QVERIFY(r.store.keepAliveAfterDockQuit());
    }
};

QTEST_GUILESS_MAIN(TestUpdateRestart)
#include "tst_update_restart.moc"

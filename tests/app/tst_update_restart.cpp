// Install and Restart pressed while a run moves files leaves by the program's quit road: the run stops after
// its file under way, every file is recorded and the state written before the new program starts, and the
// old process writes nothing after that, since the new one has read it by then.

#include "app/program_quit.h"
#include "persistence/app_state_store.h"
#include "persistence/operation_ledger_store.h"
#include "store/support_run_fixture.h"
#include "updates/support_signed_updater_fixture.h"

#include <QtTest>

#include <atomic>

using namespace std::chrono_literals;

namespace {

// What the new program finds on disk when it starts.
struct DiskAtStart {
    QByteArray stateFile;
    PersistedAppState state;
    QList<OperationLog> ledger;
};

} // namespace

class TestUpdateRestart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restartsOnlyOnceTheRunIsRecordedAndTheStateWritten()
    {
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
        std::optional<DiskAtStart> atStart;
        int starts = 0;
        SignedUpdaterFixture u;
        u.adjust = [&](SignedUpdaterEnvironment &environment) {
            environment.quitThen = [&](std::function<void()> lastStep) { quit.requestedForRestart(lastStep); };
            environment.start = [&](const QString &, const QStringList &) {
                ++starts;
                const auto state = reader.load(true);
                if (!state || !*state) qFatal("no state on disk when the new program starts");
                atStart = DiskAtStart{readFile(reader.encryptedStatePath()), **state,
                                      r.store.operationLedgerStore().loadLogs()};
                return true;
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
        r.startOnRoad(QStringLiteral("session"), plans);
        QVERIFY(QTest::qWaitFor([&] {
            r.f.time.advance(50);
            return exits > 0;
        }));
        QCOMPARE(u.installed(), newProgram);
        QCOMPARE(starts, 0);
        // The event loop has ended: the delegate's last steps, then the program's own.
        r.store.prepareForTermination();
        QVERIFY(quit.finishAfterEventLoop(3s));

        QCOMPARE(starts, 1);
        QVERIFY(atStart);
        QCOMPARE(atStart->state.operationBatches.size(), 1);
        const OperationBatchRecord &batch = atStart->state.operationBatches.first();
        QCOMPARE(batch.status, OperationBatchStatus::interrupted);
        QCOMPARE(batch.completedCount, 2);
        QList<OperationLogOutcome> outcomes;
        for (const OrganizationPlan &plan : plans) {
            const auto log = std::ranges::find(atStart->ledger, plan.sourceURL, &OperationLog::sourceURL);
            QVERIFY2(log != atStart->ledger.cend(), qPrintable(plan.file.name));
            outcomes.append(log->outcome);
        }
        QCOMPARE(outcomes, (QList{OperationLogOutcome::completed, OperationLogOutcome::completed,
                                  OperationLogOutcome::interrupted}));
        // Nothing written after the start, and the new program keeps the keep-alive agent.
        r.f.settle();
        QCOMPARE(readFile(reader.encryptedStatePath()), atStart->stateFile);
        QCOMPARE(r.store.operationLedgerStore().loadLogs().size(), atStart->ledger.size());
        QCOMPARE(exits, 1);
        QVERIFY(r.store.keepAliveAfterDockQuit());
    }
};

QTEST_GUILESS_MAIN(TestUpdateRestart)
#include "tst_update_restart.moc"

// The program's ways out while a run moves files: the program ends once, only after the file under way is
// done and recorded, and only the user's Quit retires the keep-alive agent.

#include "app/program_quit.h"
#include "store/support_run_fixture.h"

#include <QtTest>

#include <atomic>

class TestProgramQuit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void endsOnceTheRunHasStopped_data()
    {
        QTest::addColumn<QString>("requests"); // u the user's Quit, s the session's end, in order
        QTest::addColumn<bool>("keepAliveRetired");
        QTest::newRow("the user's Quit") << "u" << true;
        QTest::newRow("the session's end") << "s" << false;
        QTest::newRow("the session's end, then the user's Quit meanwhile") << "su" << true;
        QTest::newRow("the user's Quit twice") << "uu" << true;
    }

    void endsOnceTheRunHasStopped()
    {
        QFETCH(QString, requests);
        QFETCH(bool, keepAliveRetired);
        RunFixture r;
        QCoreApplication::processEvents(); // start-up's own look at the keep-alive agent comes first
        r.store.setKeepAliveAfterDockQuit(true);
        int exits = 0;
        ProgramQuit quit(r.store, [&] { ++exits; });
        const QList<OrganizationPlan> plans = r.moves(3);
        const QString second = plans.at(1).sourceURL.toLocalFile();
        std::atomic<bool> asked = false;
        r.faults = [&](Step, const QString &path) {
            if (path == second && !asked.exchange(true))
                QMetaObject::invokeMethod(
                    &quit,
                    [&] {
                        for (const QChar request : requests)
                            request == u'u' ? quit.requestedByUser() : quit.requestedBySystem();
                    },
                    Qt::BlockingQueuedConnection);
            return 0;
        };

        r.run(plans);
        QCOMPARE(exits, 0);
        QVERIFY(QTest::qWaitFor([&] {
            r.f.time.advance(50);
            return exits > 0;
        }));
        const OperationBatchRecord &batch = r.store.operationBatches().first();
        QCOMPARE(batch.status, OperationBatchStatus::interrupted);
        QCOMPARE(batch.completedCount, 2);
        quit.requestedBySystem();
        QCOMPARE(exits, 1);
        QCOMPARE(r.store.keepAliveAfterDockQuit(), !keepAliveRetired);
    }
};

QTEST_GUILESS_MAIN(TestProgramQuit)
#include "tst_program_quit.moc"

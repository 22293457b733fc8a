#include "platform/boot_clock_timer.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

class TestBootClockTimer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The kernel timer disarms on a zero wait; the timer must still fire, once.
    void aZeroWaitFiresOnce()
    {
        zavik::BootClockTimer timer;
        QSignalSpy fired(&timer, &zavik::BootClockTimer::timeout);
        timer.start(0ms);
        QVERIFY(timer.isActive());
        QVERIFY(fired.wait(5000));
        QVERIFY(!timer.isActive());
        QTest::qWait(20);
        QCOMPARE(fired.count(), 1);
    }

    // A new start replaces the pending wait; a stop ends it, even when its expiry is already due.
    void startingAgainReplacesAndStopEnds()
    {
        zavik::BootClockTimer timer;
        QSignalSpy fired(&timer, &zavik::BootClockTimer::timeout);
        timer.start(1h);
        timer.start(1ms);
        QVERIFY(fired.wait(5000));
        QCOMPARE(fired.count(), 1);

        timer.start(0ms);
        timer.stop();
        QVERIFY(!timer.isActive());
        QTest::qWait(20);
        QCOMPARE(fired.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBootClockTimer)
#include "tst_boot_clock_timer.moc"

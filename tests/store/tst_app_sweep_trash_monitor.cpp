/*
 * Checks how trash events are gathered into calls to a delegate, with a clock moved by hand in
 * place of real waiting. A test feeds a path to the monitor with scheduleEventRefresh(), advances
 * the clock and reads from the recording delegate which sets of applications arrived. The two
 * objects refer to each other: the monitor calls the delegate, and the delegate reaches back for
 * the pending paths, so that link has to be set before start(). Mounted volumes are played by
 * editing a shared list and emitting the mount signal.
 */
#include "store/app_sweep_trash_monitor.h"
#include "store/support_manual_time.h"

#include "platform/mount_monitor.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Notes each call with the applications pending then, and keeps the calls' tokens.
struct RecordingDelegate : AppSweepTrashMonitorDelegate {
    // Set by the fixture once both objects exist; it is used without a null check, so no call may
    // come before that.
    AppSweepTrashMonitor *monitor = nullptr;
    QList<QSet<QString>> calls;
    QList<zavik::CancellationToken> tokens;

    QFuture<void> handleAppSweepTrashChange(const zavik::CancellationToken &cancellation) override
    {
        // Taking the paths empties the monitor's pending set, so a later call lists only what came
        // after this one.
        calls.append(monitor->takePendingAppPaths());
        tokens.append(cancellation);
        return QtFuture::makeReadyFuture();
    }
};

// A monitor on a manual clock whose Trash roots come from `volumes`; events are fed by hand.
struct MonitorFixture {
    QTemporaryDir root;
    ManualTime time{QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC)};
    std::shared_ptr<QStringList> volumes = std::make_shared<QStringList>();
    zavik::MountMonitor mounts;
    RecordingDelegate delegate;
    // Declared last because its constructor takes the delegate, the timers and the mounts; it is
    // also destroyed before them.
    AppSweepTrashMonitor monitor;

    MonitorFixture()
        : monitor(delegate, {time.timers(),
                             [this](TrashMonitor::OnTrashChanged onChange) {
                                 TrashMonitor::Options options;
                                 options.homeTrash = root.filePath(QStringLiteral("Trash"));
                                 // The shared pointer is captured, not the list, so an edit made
                                 // by a test shows the next time this function is called.
                                 options.volumes = [volumes = volumes] { return *volumes; };
                                 // Matches the number in the `.Trash-1000` folder that
                                 // mountsUpdateTheRoots() makes.
                                 options.uid = 1000;
                                 return std::make_unique<TrashMonitor>(std::move(onChange), std::move(options));
                             },
                             &mounts})
    {
        delegate.monitor = &monitor;
        monitor.start();
    }

    QString trashed(const QString &name) const { return root.filePath(QStringLiteral("Trash/files/")) + name; }
};

} // namespace

class TestAppSweepTrashMonitor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Many events of one launcher make one call, 180 ms after the last, with the launcher once.
    void burstMakesOneCall()
    {
        MonitorFixture m;
        for (int event = 0; event < 5; ++event) {
            m.monitor.scheduleEventRefresh(m.trashed(QStringLiteral("editor.desktop")));
            m.time.advance(100);
        }
        // The clock stands at 500 ms, 100 ms after the last event at 400 ms; the next 80 ms
        // complete the 180.
        QVERIFY(m.delegate.calls.isEmpty());
        m.time.advance(80);
        QCOMPARE(m.delegate.calls, QList<QSet<QString>>{{m.trashed(QStringLiteral("editor.desktop"))}});
        m.time.advance(1000);
        QCOMPARE(m.delegate.calls.size(), 1);
        QVERIFY(m.monitor.pendingAppPaths().isEmpty());
    }

    // The second event comes 1 ms before the wait ends and starts it anew, so a single call at 359
    // ms carries both paths.
    void twoApplicationsWithinTheWait()
    {
        MonitorFixture m;
        m.monitor.scheduleEventRefresh(m.trashed(QStringLiteral("a.desktop")));
        m.time.advance(179);
        m.monitor.scheduleEventRefresh(m.trashed(QStringLiteral("Tool.AppImage")));
        m.time.advance(180);
        QCOMPARE(m.delegate.calls, (QList<QSet<QString>>{{m.trashed(QStringLiteral("a.desktop")),
                                                          m.trashed(QStringLiteral("Tool.AppImage"))}}));
    }

    // A plain file names no application but still leads to a call, which rescans the Trash.
    void plainFileStillCalls()
    {
        MonitorFixture m;
        m.monitor.scheduleEventRefresh(m.trashed(QStringLiteral("notes.txt")));
        m.time.advance(180);
        // One call with an empty set, which is not the same as no call at all.
        QCOMPARE(m.delegate.calls, QList<QSet<QString>>{QSet<QString>()});
    }

    // The next event itself cancels the earlier call's token, without waiting for the next call,
    // even though the delegate's future had already finished.
    void nextEventCancelsTheCall()
    {
        MonitorFixture m;
        m.monitor.scheduleEventRefresh(m.trashed(QStringLiteral("a.desktop")));
        m.time.advance(180);
        QCOMPARE(m.delegate.tokens.size(), 1);
        QVERIFY(!m.delegate.tokens[0].isCancelled());
        m.monitor.scheduleEventRefresh(m.trashed(QStringLiteral("b.desktop")));
        QVERIFY(m.delegate.tokens[0].isCancelled());
        m.time.advance(180);
        QCOMPARE(m.delegate.tokens.size(), 2);
        QVERIFY(!m.delegate.tokens[1].isCancelled());
    }

    // A volume mounted with its own Trash is watched; unmounted, it is not.
    void mountsUpdateTheRoots()
    {
        MonitorFixture m;
        const QString volume = m.root.filePath(QStringLiteral("stick"));
        QDir().mkpath(volume + QStringLiteral("/.Trash-1000/files"));
        QVERIFY(!m.monitor.trashMonitor()->monitoredPaths().contains(volume + QStringLiteral("/.Trash-1000")));
        *m.volumes = {volume};
        Q_EMIT m.mounts.mountsChanged();
        QVERIFY(m.monitor.trashMonitor()->monitoredPaths().contains(volume + QStringLiteral("/.Trash-1000")));
        m.volumes->clear();
        Q_EMIT m.mounts.mountsChanged();
        QVERIFY(!m.monitor.trashMonitor()->monitoredPaths().contains(volume + QStringLiteral("/.Trash-1000")));
    }
};

QTEST_GUILESS_MAIN(TestAppSweepTrashMonitor)
#include "tst_app_sweep_trash_monitor.moc"

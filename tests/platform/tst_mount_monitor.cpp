/*
 * Checks that one mount and one unmount each bring one signal from the monitor. The same test
 * function runs twice: the outer run starts this program again under unshare with an environment
 * variable set, and the inner run sees the variable and does the mounting.
 */
#include "platform/mount_monitor.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

// Mounting needs a mount namespace of the test's own: the test runs itself again under `unshare -rm`
// (as root of a new user namespace) and mounts there, out of sight of the machine.
class MountMonitorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mountGivesOneNotice()
    {
        if (qEnvironmentVariableIsSet("ZAVIK_MOUNT_NAMESPACE")) return mountInsideTheNamespace();
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty()) QSKIP("unshare is not installed");
        QProcess probe;
        // A trial run with a harmless command, so that a machine without user namespaces skips the
        // test instead of failing it.
        probe.start(unshare, {QStringLiteral("-rm"), QStringLiteral("true")});
        if (!probe.waitForFinished(10'000) || probe.exitCode() != 0) QSKIP("user namespaces are not available");

        QProcess inside;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZAVIK_MOUNT_NAMESPACE"), QStringLiteral("1"));
        inside.setProcessEnvironment(environment);
        inside.setProcessChannelMode(QProcess::ForwardedChannels);
        inside.start(unshare, {QStringLiteral("-rm"), QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                               QStringLiteral("mountGivesOneNotice")});
        QVERIFY(inside.waitForFinished(60'000));
        // A Qt Test program exits with the number of failed tests, so 0 means the inner run
        // passed.
        QCOMPARE(inside.exitCode(), 0);
    }

private:
    void mountInsideTheNamespace()
    {
        QCOMPARE(::geteuid(), uid_t(0));
        zavik::MountMonitor monitor;
        QVERIFY(monitor.isWatching());
        QSignalSpy changed(&monitor, &zavik::MountMonitor::mountsChanged);
        QTemporaryDir point;
        QCOMPARE(::mount("none", QFile::encodeName(point.path()).constData(), "tmpfs", 0, nullptr), 0);
        QTRY_COMPARE(changed.size(), 1);
        // Has to come before the end of the function, where QTemporaryDir removes its folder; a
        // mount point in use cannot be removed.
        QCOMPARE(::umount(QFile::encodeName(point.path()).constData()), 0);
        QTRY_COMPARE(changed.size(), 2);
    }
};

QTEST_GUILESS_MAIN(MountMonitorTest)
#include "tst_mount_monitor.moc"

// The built program as a user meets it: offscreen, in a temporary home with its own XDG folders and a
// file key store. Waits only on the program itself.

#include "channel/instance_channel.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// A process environment of its own for each case, so no case reaches the user's session or files.
struct Session {
    QTemporaryDir root;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    Session()
    {
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                 "XDG_RUNTIME_DIR"}) {
            const QString path = root.filePath(QString::fromLatin1(name).toLower());
            QDir().mkpath(path);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            environment.insert(QString::fromLatin1(name), path);
        }
        environment.insert(QStringLiteral("ZAVIK_KEYSTORE"), QStringLiteral("file"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        environment.remove(QStringLiteral("LANGUAGE"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }

    void start(QProcess &process, const QStringList &arguments = {})
    {
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("ZAVIK_PROGRAM"), arguments);
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    }
    QString socketPath() const
    {
        return InstanceChannel::socketPathFor(
            QDir(environment.value(QStringLiteral("XDG_RUNTIME_DIR"))).filePath(QStringLiteral("zavik")));
    }
    QString statePath() const
    {
        return QDir(environment.value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("Zavik/state.zavik"));
    }
};

} // namespace

class TestZavikProcess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutADisplayItSaysSoAndExits()
    {
        Session session;
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            session.environment.remove(QString::fromLatin1(name));
        QProcess zavik;
        session.start(zavik);
        QVERIFY(zavik.waitForFinished(30'000));
        QCOMPARE(zavik.exitStatus(), QProcess::NormalExit);
        QCOMPARE(zavik.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(zavik.readAllStandardError()).trimmed(),
                 QStringLiteral("Zavik needs a graphical desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)."));
    }

    void actionRepliesAndTerminationSavesTheState_data()
    {
        QTest::addColumn<int>("runtimeFolderLength");
        QTest::newRow("usual runtime folder") << 0;
        // Too deep for a socket beside the lock: the instance listens on a short path and the action finds it.
        QTest::newRow("runtime folder past the socket limit") << 150;
    }

    void actionRepliesAndTerminationSavesTheState()
    {
        QFETCH(int, runtimeFolderLength);
        Session session;
        if (runtimeFolderLength > 0) {
            QString runtime = session.root.filePath(QStringLiteral("run-"));
            runtime += QString(runtimeFolderLength - runtime.size(), u'x');
            QVERIFY(QDir().mkpath(runtime));
            QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            session.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        }
        const QString socketFolder = QFileInfo(session.socketPath()).path();
        const auto removeShortFolder = qScopeGuard([&] {
            if (!socketFolder.startsWith(session.root.path())) QDir(socketFolder).removeRecursively();
        });
        QProcess instance;
        session.start(instance);
        // Ready once it listens.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(session.socketPath()) || instance.state() == QProcess::NotRunning,
                                 60'000);
        QCOMPARE(instance.state(), QProcess::Running);

        QProcess action;
        session.start(action, {QStringLiteral("--action"), QStringLiteral("open-rules")});
        QVERIFY(action.waitForFinished(60'000));
        QCOMPARE(action.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(action.readAllStandardOutput()).trimmed(),
                 QStringLiteral("Opened Zavik organization rules."));

        ::kill(static_cast<pid_t>(instance.processId()), SIGTERM);
        QVERIFY(instance.waitForFinished(60'000));
        QCOMPARE(instance.exitStatus(), QProcess::NormalExit);
        QCOMPARE(instance.exitCode(), 0);
        QVERIFY(QFileInfo::exists(session.statePath()));
    }
};

QTEST_GUILESS_MAIN(TestZavikProcess)
#include "tst_zavik_process.moc"

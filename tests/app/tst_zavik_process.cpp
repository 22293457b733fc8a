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
    // Whether the process listens, once it does or has ended: the socket appears only then.
    bool listens(const QProcess &process) const
    {
        return QTest::qWaitFor(
                   [&] { return QFileInfo::exists(socketPath()) || process.state() == QProcess::NotRunning; },
                   60'000) &&
               process.state() == QProcess::Running;
    }
    // What another `zavik` with these arguments printed, once it has ended.
    QString answer(const QStringList &arguments)
    {
        QProcess other;
        start(other, arguments);
        if (!other.waitForFinished(60'000) || other.exitCode() != 0) return QStringLiteral("<failed>");
        return QString::fromUtf8(other.readAllStandardOutput()).trimmed();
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
        QVERIFY(session.listens(instance));

        QCOMPARE(session.answer({QStringLiteral("--action"), QStringLiteral("open-rules")}),
                 QStringLiteral("Opened Zavik organization rules."));

        ::kill(static_cast<pid_t>(instance.processId()), SIGTERM);
        QVERIFY(instance.waitForFinished(60'000));
        QCOMPARE(instance.exitStatus(), QProcess::NormalExit);
        QCOMPARE(instance.exitCode(), 0);
        QVERIFY(QFileInfo::exists(session.statePath()));
    }

    // Install and Restart starts the updated program while the one it replaces still runs (and may still be
    // writing): the new one waits for the old one to end before it becomes Zavik, where it would otherwise
    // hand a reopen to the old one and exit, leaving no Zavik once that has ended.
    void anUpdatedProgramWaitsForTheOneItReplaces()
    {
        Session session;
        QProcess old;
        session.start(old);
        QVERIFY(session.listens(old));

        QProcess updated;
        session.environment.insert(QStringLiteral("ZAVIK_REPLACES_PROCESS"), QString::number(old.processId()));
        session.environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                                   QStringLiteral("cc.vessam.zavik.Updater.info=true"));
        session.start(updated);
        const auto endUpdated = qScopeGuard([&] {
            if (updated.state() == QProcess::NotRunning) return;
            ::kill(static_cast<pid_t>(updated.processId()), SIGTERM);
            updated.waitForFinished(60'000);
        });
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT(
            (said += updated.readAllStandardError()).contains("Waiting for the program this one replaces") ||
                updated.state() == QProcess::NotRunning,
            60'000);
        QVERIFY2(updated.state() == QProcess::Running, said.constData());

        ::kill(static_cast<pid_t>(old.processId()), SIGTERM);
        QVERIFY(old.waitForFinished(60'000));
        QCOMPARE(old.exitCode(), 0);
        // Now it becomes Zavik: it listens, and answers the next `zavik`.
        QVERIFY(session.listens(updated));
        session.environment.remove(QStringLiteral("ZAVIK_REPLACES_PROCESS"));
        QCOMPARE(session.answer({QStringLiteral("--action"), QStringLiteral("open-rules")}),
                 QStringLiteral("Opened Zavik organization rules."));
        QCOMPARE(updated.state(), QProcess::Running);

        ::kill(static_cast<pid_t>(updated.processId()), SIGTERM);
        QVERIFY(updated.waitForFinished(60'000));
        QCOMPARE(updated.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestZavikProcess)
#include "tst_zavik_process.moc"

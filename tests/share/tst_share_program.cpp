/*
 * Runs the built helper as a separate process and checks what comes out at the other end: a URL
 * signalled by an InstanceChannel that the test serves, or the argument received by an xdg-open
 * script. init() gives each test its own working and search folders, start() sets up the
 * environment, and finish() keeps this process answering until the helper ends. The runtime folder
 * is shared, so a test that wants an instance claims it for its own duration.
 */
#include "channel/instance_channel.h"
#include "share/share_request_handler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The built `zavik-share` as a file manager starts it: in a private runtime folder, with a search path that
// holds only what each case puts there.
class TestShareProgram : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // The helper's working folder, against which its relative arguments are read.
    QString m_work;
    // The only folder on the helper's PATH; it stays empty unless a test puts an opener there.
    QString m_bin;

    // Must be the folder the helper derives from XDG_RUNTIME_DIR, or the test's channel and the
    // helper would not meet.
    QString runtimeDirectory() const { return QDir(m_root.path()).filePath(QStringLiteral("zavik")); }

    // The caller owns the process and should run finish() on it first, since destroying a QProcess
    // kills a program that is still running.
    std::unique_ptr<QProcess> start(const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.path());
        environment.insert(QStringLiteral("PATH"), m_bin);
        environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token-1"));
        // Language and locale are fixed because a test below compares an English error message
        // word for word.
        environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(m_work);
        process->start(qEnvironmentVariable("ZAVIK_SHARE_PROGRAM"), arguments);
        return process;
    }

    // Runs the helper to its end while this process serves as the instance.
    static bool finish(QProcess &process)
    {
        QElapsedTimer timer;
        timer.start();
        // Waits by running the event loop. A blocking waitForFinished() would stop the channel in
        // this thread from answering, and the helper would wait in vain. Gives up after 20 seconds
        // and returns false.
        while (process.state() != QProcess::NotRunning && timer.elapsed() < 20000)
            QTest::qWait(10);
        return process.state() == QProcess::NotRunning;
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        // A missing file reads as empty, which lets a caller poll until something has been
        // written.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static bool touch(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    }

    // Built with the handler's own commandURL(), so the tests here check which paths arrive and in
    // what order, not how the URL is spelled.
    QString expectedURL(const QStringList &paths) const
    {
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        return ShareRequestHandler::commandURL(urls);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_root.isValid());
        // The space in the folder name puts a space into every path below it.
        m_work = QDir(m_root.path()).filePath(QStringLiteral("work ") + QTest::currentTestFunction());
        m_bin = QDir(m_root.path()).filePath(QStringLiteral("bin-") + QTest::currentTestFunction());
        QVERIFY(QDir().mkpath(m_work) && QDir().mkpath(m_bin));
    }

    void theRunningInstanceGetsTheItems()
    {
        InstanceChannel instance(runtimeDirectory());
        // Claiming and listening come before the helper starts, or it would find no instance and
        // turn to xdg-open.
        QVERIFY(instance.claim().value_or(false));
        QVERIFY(instance.listen());
        QSignalSpy received(&instance, &InstanceChannel::urlReceived);
        // "-platform" is also an option of Qt GUI programs; here it has to come through as a file
        // name.
        for (const char *name : {"a b.txt", "x&y", "y z", "-platform"})
            QVERIFY(touch(QDir(m_work).filePath(QString::fromUtf8(name))));

        const QString uri = QUrl::fromLocalFile(m_work + "/y z").toString(QUrl::FullyEncoded);
        // Relative name, absolute path and escaped URI are all accepted. The web link and the
        // missing file drop out without an error, and the remaining four keep their order.
        auto helper = start({"a b.txt", m_work + "/x&y", uri, "https://example.com", "gone.txt", "-platform"});
        QVERIFY(finish(*helper));
        QCOMPARE(helper->readAllStandardError(), QByteArray());
        QCOMPARE(helper->exitCode(), 0);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(),
                 expectedURL({m_work + "/a b.txt", m_work + "/x&y", m_work + "/y z", m_work + "/-platform"}));
        QCOMPARE(received.at(0).at(1).toString(), QStringLiteral("token-1"));
    }

    // A selection with nothing that is there only opens Zavik: nothing to allow, nothing to organise.
    void itemsThatAreNotThereOnlyOpenZavik()
    {
        InstanceChannel instance(runtimeDirectory());
        QVERIFY(instance.claim().value_or(false));
        QVERIFY(instance.listen());
        QSignalSpy received(&instance, &InstanceChannel::urlReceived);

        auto helper = start({"gone.txt", m_work + "/also gone.pdf"});
        QVERIFY(finish(*helper));
        QCOMPARE(helper->exitCode(), 0);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("zavik://open"));
    }

    void withoutAnInstanceTheURLIsOpened()
    {
        // Stands in for xdg-open: keeps its one argument.
        const QString opened = QDir(m_root.path()).filePath(QStringLiteral("opened"));
        const QString opener = QDir(m_bin).filePath(QStringLiteral("xdg-open"));
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Writes only when given exactly one argument, so a URL split in two leaves no file.
        // printf adds no newline, which allows an exact comparison.
        script.write("#!/bin/sh\n[ $# -eq 1 ] && printf '%s' \"$1\" > \"" + QFile::encodeName(opened) + "\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The trailing space shows that names are not trimmed on the way.
        const QString report = m_work + "/report ";
        QVERIFY(touch(report));

        auto helper = start({report});
        QVERIFY(finish(*helper));
        QCOMPARE(helper->readAllStandardError(), QByteArray());
        QCOMPARE(helper->exitCode(), 0);
        QByteArray argument; // the opener was started detached and may still be running
        QTRY_VERIFY(!(argument = contents(opened)).isEmpty());
        QCOMPARE(argument, expectedURL({report}).toUtf8());
    }

    void withoutAnOpenerItSaysSo()
    {
        // The search folder is empty and no instance is listening, so neither way of opening is
        // left.
        auto helper = start({});
        QVERIFY(finish(*helper));
        QCOMPARE(helper->exitCode(), 1);
        QCOMPARE(helper->readAllStandardError(), QByteArray("Could not open Zavik: xdg-open could not be started.\n"));
    }
};

QTEST_GUILESS_MAIN(TestShareProgram)
#include "tst_share_program.moc"

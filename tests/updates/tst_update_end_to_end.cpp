// The whole update path as a user meets it: a release signed with the release tool, offered by a local feed,
// noticed by the badge, downloaded, verified, installed over the running executable and restarted into.
#include "support_loopback_http_server.h"
#include "updates/appcast_feed_check.h"
#include "updates/signed_updater.h"
#include "updates/zavik_update_service.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The two programs differ in one digit and have the same length, so only their content tells which
// one is installed.
const QByteArray runningProgram = "#!/bin/sh\necho build 20\n";
const QByteArray releasedProgram = "#!/bin/sh\necho build 21\n";

// The parent folder must exist already, as it is not created here. A failed open and a short write
// both give false, and the file is closed on return, so the release tool and the updater find it
// complete.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An unreadable file gives empty bytes, which equal neither program, so the comparisons fail as
// they should.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the release tool; its standard output, or nothing when it failed.
std::optional<QByteArray> signUpdate(const QStringList &arguments)
{
    // The tool's path comes from the environment. If the variable is not set the process cannot
    // start, the wait below fails, and the caller gets nothing.
    QProcess tool;
    tool.start(qEnvironmentVariable("ZAVIK_SIGN_UPDATE"), arguments);
    // The order matters: the exit code means something only after the process has finished, and
    // finished normally.
    if (!tool.waitForFinished(30'000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return tool.readAllStandardOutput();
}

// Every file below `folder` that anyone may execute.
QStringList executableFiles(const QString &folder)
{
    // Hidden files and subfolders are included, so a temporary file under a dotted name is found
    // as well. A folder that does not exist gives an empty list.
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat status {};
        // One execute bit for owner, group or others is enough: 0700 & 0111 is 0100 and counts,
        // 0600 & 0111 is 0 and does not.
        if (::stat(QFile::encodeName(path).constData(), &status) == 0 && (status.st_mode & 0111))
            found.append(QDir(folder).relativeFilePath(path));
    }
    return found;
}

} // namespace

class TestUpdateEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void badgeInstallsOnlyTheSignedRelease_data()
    {
        QTest::addColumn<bool>("tampered");
        QTest::newRow("as signed") << false;
        QTest::newRow("one byte changed on the way") << true;
    }

    // Plays one release through from key to restart, with real signing, feed, service and updater;
    // only the start of the new program, the quit and the retry delay are replaced. Both rows take
    // the same way up to the download. The tampered one must then end with the running program
    // untouched and a message for the user, the other with the release in place.
    void badgeInstallsOnlyTheSignedRelease()
    {
        QFETCH(bool, tampered);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString secretKey = root.filePath(QStringLiteral("release.key"));
        // The tool leaves the secret key in the given file, which the signing call below reads,
        // and prints the public key as base64.
        const std::optional<QByteArray> publicKey = signUpdate({QStringLiteral("generate-keys"), secretKey});
        QVERIFY2(publicKey, "sign_update generate-keys failed");
        const QString release = root.filePath(QStringLiteral("release/zavik"));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("release"))));
        QVERIFY(writeFile(release, releasedProgram));
        const std::optional<QByteArray> attributes = signUpdate({QStringLiteral("sign"), secretKey, release});
        QVERIFY2(attributes, "sign_update sign failed");
        // The output goes into the enclosure element as it is, so it has to be exactly two
        // well-formed attributes and one line end.
        QVERIFY(QRegularExpression(QStringLiteral(R"(^length="\d+" signature="[A-Za-z0-9+/=]+"\n$)"))
                    .match(QString::fromLatin1(*attributes))
                    .hasMatch());

        QByteArray served = releasedProgram;
        // Byte 12 is the "h" of "echo", 0x68, and becomes "H", 0x48. The declared length still
        // fits, so the signature is all that can stop this download. The release was signed
        // before, from the unchanged file.
        if (tampered) served[12] = char(served[12] ^ 0x20);
        LoopbackHttpServer server;
        server.answer(QStringLiteral("/zavik"), {200, served});
        server.answer(QStringLiteral("/feed.xml"),
                      {200, "<rss><channel><item><title>Zavik</title><version>21</version>"
                            "<shortVersionString>2.1</shortVersionString><enclosure url=\"" +
                                server.url(QStringLiteral("/zavik")).toEncoded() + "\" " + attributes->trimmed() +
                                "/></item></channel></rss>"});

        const QString executable = root.filePath(QStringLiteral("bin/zavik"));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("bin"))));
        QVERIFY(writeFile(executable, runningProgram));
        // The running program has to be executable from the start, since the tampered row expects
        // it to be the one executable file in its folder at the end.
        QVERIFY(QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // These records are declared before the updater whose callbacks refer to them, so they
        // outlive it.
        QStringList restartedWith;
        int quits = 0;
        QStringList restartedAtQuit;
        SignedUpdaterEnvironment environment;
        environment.cacheFolder = root.filePath(QStringLiteral("cache/Zavik/Updates"));
        environment.executablePath = executable;
        environment.arguments = {QStringLiteral("--background-agent")};
        environment.mayReplace = [](const QString &) { return true; };
        // Only notes the command and reports success; no process is started.
        environment.start = [&restartedWith](const QString &program, const QStringList &arguments) {
            restartedWith = QStringList{program} + arguments;
            return true;
        };
        environment.quit = [&] {
            ++quits;
            restartedAtQuit = restartedWith;
        };
        environment.language = [] { return ZavikLanguage::english; };
        // The tool's base64 line is trimmed and decoded to the raw key. The current build is 20,
        // so the offered 21 counts as newer, and the last flag admits the plain HTTP address of
        // the local server.
        const UpdateConfiguration configuration{server.url(QStringLiteral("/feed.xml")),
                                                QByteArray::fromBase64(publicKey->trimmed()),
                                                20,
                                                QStringLiteral("2.0"),
                                                {std::chrono::milliseconds(5000), true}};
        QNetworkAccessManager network;
        SignedUpdater updater(network, configuration, environment);
        // The service holds a plain pointer to the updater, so it is declared after it and
        // destroyed before it. Its delays are replaced by a zero timer: the work still runs from
        // the event loop and not inside the call that asked for it, but without the wait.
        ZavikUpdateService service(ZavikUpdateServiceDependencies{
            &updater,
            [&](QObject *context, std::function<void(AppcastFeedResult)> done) {
                fetchNewestAppcastUpdate(network, configuration, context, std::move(done));
            },
            configuration.currentBuildNumber, environment.language,
            [](std::chrono::milliseconds, std::function<void()> work) { QTimer::singleShot(0, std::move(work)); }});

        service.refreshUpdateBadgeOnLaunch();
        QTRY_COMPARE(service.availableVersion(), std::optional(QStringLiteral("2.1")));
        // The launch refresh ends with the updater's own probe; the badge is clicked once that is over, as a
        // user sees it (a click during the probe is retried once, after a delay this test does not wait for).
        QTRY_VERIFY(!service.isCheckingForUpdates() && updater.canCheckForUpdates());
        // Attached only now, so that the end of the launch probe is not taken for the end of the
        // download.
        QSignalSpy cycleFinished(&updater, &Updater::updateCycleFinished);
        service.downloadVisibleUpdateInBackground();
        // Downloaded, then verified: the cycle ends only after both.
        QTRY_COMPARE(cycleFinished.size(), 1);
        QVERIFY(!service.isDownloadingUpdate());

        if (tampered) {
            QVERIFY(!service.isUpdateReadyToInstall());
            QVERIFY(service.updateStatusMessage().has_value());
            // Asks for the install although none is ready: with no accepted update it must change
            // no file and start nothing.
            service.installDownloadedUpdateAndRelaunch();
            QCOMPARE(readFile(executable), runningProgram);
            QCOMPARE(executableFiles(root.filePath(QStringLiteral("cache"))), QStringList());
            // Only the old program may be executable here; a half-installed one next to it would
            // be listed too.
            QCOMPARE(executableFiles(root.filePath(QStringLiteral("bin"))), QStringList{QStringLiteral("zavik")});
            QVERIFY(restartedWith.isEmpty());
            QCOMPARE(quits, 0);
            return;
        }
        // If the update does not become ready, the service's own message is printed as the reason.
        QTRY_VERIFY2(service.isUpdateReadyToInstall(), qPrintable(service.updateStatusMessage().value_or(QString())));
        QCOMPARE(executableFiles(root.filePath(QStringLiteral("cache"))), QStringList()); // verified, not yet run
        service.installDownloadedUpdateAndRelaunch();
        QCOMPARE(readFile(executable), releasedProgram);
        // The staged file carried no execute bit, so installing must have set it.
        QVERIFY(QFileInfo(executable).isExecutable());
        QCOMPARE(quits, 1);
        // Started before the way out, which it waits for.
        QCOMPARE(restartedAtQuit, (QStringList{executable, QStringLiteral("--background-agent")}));
    }
};

QTEST_GUILESS_MAIN(TestUpdateEndToEnd)
#include "tst_update_end_to_end.moc"

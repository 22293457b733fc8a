/*
 * Drives a SignedUpdater through a whole cycle: it reads a loopback feed, downloads the program,
 * checks length and signature, stages the file and puts it over the old executable. The fixture's
 * offer() signs and serves a release and creates the updater, so spies can be attached only after
 * it and must be there before the check starts. The end of the cycle is awaited through
 * updateCycleFinished, and an accepted update leaves its install routine in installNow. The tests
 * then look at file contents, permission bits, leftovers in both folders and the recorded start
 * and quit calls.
 */
#include "updates/support_signed_updater_fixture.h"

#include <QSignalSpy>

#include <sys/stat.h>

namespace {

// Gives the permission bits with setuid, setgid and sticky, without the file type. A failed stat
// gives mode_t(-1), which no masked value can equal, so a missing file fails the comparison
// instead of passing for mode 0.
mode_t modeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : mode_t(-1);
}

} // namespace

class TestSignedUpdater : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checksDownloadsVerifiesAndInstalls_data()
    {
        QTest::addColumn<qint64>("build");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<qint64>("declaredLength");
        QTest::addColumn<qint64>("sizeLimit");
        QTest::addColumn<bool>("mayReplace");
        QTest::addColumn<int>("downloadError"); // -1: the download is accepted
        QTest::addColumn<int>("installError");  // -1: installed and restarted
        QTest::addColumn<bool>("starts");       // whether the installed program starts

        const qint64 length = newProgram.size();
        QByteArray flipped = newProgram;
        // Byte 10 is the "e" of "echo", 0x65, and becomes "d", 0x64. The length stays the same, so
        // the length check passes and only the signature can tell.
        flipped[10] = char(flipped[10] ^ 0x01);
        const int none = -1;
        QTest::newRow("good") << 21ll << newProgram << length << 1'000'000ll << true << none << none << true;
        QTest::newRow("one flipped byte")
            << 21ll << flipped << length << 1'000'000ll << true << int(UpdateError::Kind::badSignature) << none << true;
        // The signature belongs to the full program in each row, so here and in the next row the
        // wrong length has to be named as the reason before the signature is.
        QTest::newRow("shorter than declared") << 21ll << newProgram.left(length - 1) << length << 1'000'000ll << true
                                               << int(UpdateError::Kind::lengthMismatch) << none << true;
        QTest::newRow("longer than declared") << 21ll << newProgram + "x" << length << 1'000'000ll << true
                                              << int(UpdateError::Kind::lengthMismatch) << none << true;
        // Length and signature are right, but the program's 28 bytes are above the limit of 8.
        QTest::newRow("over the limit") << 21ll << newProgram << length << 8ll << true
                                        << int(UpdateError::Kind::tooLarge) << none << true;
        // Permission matters only when installing: the download is still accepted, and the refusal
        // comes from installNow.
        QTest::newRow("not allowed to replace") << 21ll << newProgram << length << 1'000'000ll << false << none
                                                << int(UpdateError::Kind::notPermitted) << true;
        // Installed, but it does not start: the user is told and this program goes on. Before, the program had
        // already quit, and only a log line told of it.
        QTest::newRow("installed, not starting") << 21ll << newProgram << length << 1'000'000ll << true << none
                                                 << int(UpdateError::Kind::cannotStart) << false;
    }

    void checksDownloadsVerifiesAndInstalls()
    {
        QFETCH(qint64, build);
        QFETCH(QByteArray, served);
        QFETCH(qint64, declaredLength);
        QFETCH(qint64, sizeLimit);
        QFETCH(bool, mayReplace);
        QFETCH(int, downloadError);
        QFETCH(int, installError);
        QFETCH(bool, starts);

        SignedUpdaterFixture f;
        // What is signed is newProgram in each row; only the served bytes and the declared length
        // vary.
        f.offer(build, served, newProgram, declaredLength, sizeLimit);
        // Setting these two after offer() still works, because the fixture's callbacks read its
        // members when they are called.
        f.mayReplace = mayReplace;
        f.starts = starts;
        QSignalSpy failed(f.updater.get(), &Updater::failedToDownloadUpdate);
        QSignalSpy extracted(f.updater.get(), &Updater::didExtractUpdate);
        QSignalSpy finished(f.updater.get(), &Updater::updateCycleFinished);
        QSignalSpy installFailed(f.updater.get(), &Updater::installationFailed);
        f.updater->setAutomaticallyDownloadsUpdates(true);
        QVERIFY(f.updater->canCheckForUpdates());
        f.updater->checkForUpdatesInBackground();
        // No event has been handled since the call, so the updater must count as busy at once and
        // not only when the feed answers.
        QVERIFY(!f.updater->canCheckForUpdates());
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(f.updater->canCheckForUpdates());

        if (downloadError >= 0) {
            QCOMPARE(failed.size(), 1);
            // This signal carries the item first and the error second, while installationFailed
            // below has the error first.
            QCOMPARE(int(failed.at(0).at(1).value<UpdateError>().kind), downloadError);
            QCOMPARE(extracted.size(), 0);
            QVERIFY(!f.installNow);
            QCOMPARE(f.staged(), QStringList()); // nothing partial or tampered is left
            QCOMPARE(f.installed(), oldProgram);
            return;
        }
        QCOMPARE(failed.size(), 0);
        QCOMPARE(extracted.size(), 1);
        // Exactly one file, with hidden ones counted, so no partial download lies next to the
        // accepted one.
        QCOMPARE(f.staged().size(), 1);
        QCOMPARE(modeOf(QDir(f.cache).filePath(f.staged().first())), mode_t(0600)); // verified, still not executable
        QCOMPARE(modeOf(f.cache), mode_t(0700));
        QVERIFY(f.installNow);
        f.installNow();
        if (installError >= 0) {
            QCOMPARE(installFailed.size(), 1);
            QCOMPARE(int(installFailed.at(0).at(0).value<UpdateError>().kind), installError);
            // The two failures leave different files behind. Without permission nothing is touched
            // and the old program stays; when the start fails, the new program is already in place
            // while the current process goes on running.
            QCOMPARE(f.installed(), starts ? oldProgram : newProgram);
            QCOMPARE(f.quits, 0);
            if (!starts) {
                QVERIFY(f.updater->panel().isVisible());
                QCOMPARE(f.updater->panel().message(),
                         QStringLiteral("The update was installed, but the new version could not be started: %1. "
                                        "Zavik keeps running the current version.")
                             .arg(f.executable));
            }
            // Hidden files are listed too, so a temporary or backup copy next to the executable
            // would show up.
            QCOMPARE(QDir(f.root.filePath(QStringLiteral("bin"))).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("zavik")});
            return;
        }
        QCOMPARE(f.installed(), newProgram);
        // The staged file had 0600; the execute bits appear only once the program is in place.
        QCOMPARE(modeOf(f.executable), mode_t(0755));
        // The new program is started first, while a failure can still be said; then this one leaves.
        QCOMPARE(f.quits, 1);
        QCOMPARE(f.startedAtQuit, (QStringList{f.executable, QStringLiteral("--background-agent")}));
        // Emptied so that a second start would leave a trace.
        f.started.clear();
        f.installNow(); // a second press while quitting asks for nothing more
        QCOMPARE(f.quits, 1);
        QCOMPARE(f.started, QStringList());
        // Installing uses the staged file up, and the cache folder ends empty.
        QCOMPARE(f.staged(), QStringList());
        QCOMPARE(QDir(f.root.filePath(QStringLiteral("bin"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("zavik")});
    }

    // Covers the other way to install: the accepted update waits in the cache, and leaving the
    // program puts it in place without calling installNow. The result on disk must equal that of a
    // restart, but no program is started.
    void acceptedUpdateIsPutInPlaceAtQuit()
    {
        SignedUpdaterFixture f;
        f.offer(21, newProgram, newProgram, newProgram.size(), 1'000'000);
        QSignalSpy finished(f.updater.get(), &Updater::updateCycleFinished);
        f.updater->setAutomaticallyDownloadsUpdates(true);
        f.updater->checkForUpdatesInBackground();
        QTRY_COMPARE(finished.size(), 1);
        f.updater->installStagedUpdateAtQuit();
        QCOMPARE(f.installed(), newProgram);
        QCOMPARE(modeOf(f.executable), mode_t(0755));
        QCOMPARE(f.started, QStringList()); // quitting, not restarting
        QCOMPARE(f.staged(), QStringList());
    }

    void olderOrEqualBuildIsNoUpdate()
    {
        SignedUpdaterFixture f;
        // 20 is also the current build in the fixture's configuration, so an offer must be
        // strictly greater to count.
        f.offer(20, newProgram, newProgram, newProgram.size(), 1'000'000);
        QSignalSpy none(f.updater.get(), &Updater::noUpdateFound);
        QSignalSpy finished(f.updater.get(), &Updater::updateCycleFinished);
        f.updater->setAutomaticallyDownloadsUpdates(true);
        f.updater->checkForUpdatesInBackground();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(none.size(), 1);
        // The feed alone decides; the program is not even requested.
        QCOMPARE(f.server.requestCount(QStringLiteral("/zavik")), 0);
    }

    void panelShowsTheOutcome()
    {
        SignedUpdaterFixture f;
        f.offer(21, newProgram, newProgram, newProgram.size(), 1'000'000);
        QSignalSpy finished(f.updater.get(), &Updater::updateCycleFinished);
        QSignalSpy download(f.updater.get(), &Updater::downloadRequested);
        QSignalSpy ended(f.updater.get(), &Updater::updateSessionWillEnd);
        UpdatePanelModel &panel = f.updater->panel();
        f.updater->checkForUpdatesWithPanel();
        // Read before the event loop runs, so the panel shows the check from the moment of the
        // click.
        QCOMPARE(panel.state(), UpdatePanelModel::State::checking);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(panel.state(), UpdatePanelModel::State::newVersion);
        // The text uses the feed's short version 2.1, not the build number 21.
        QCOMPARE(panel.message(), QStringLiteral("New version 2.1 available"));
        QCOMPARE(panel.closeTitle(), QStringLiteral("Close"));
        QCOMPARE(f.server.requestCount(QStringLiteral("/zavik")), 0); // the panel's check downloads nothing
        // The button only passes the wish on: it emits downloadRequested, ends the session and
        // hides the panel. The download itself is left to whoever listens to the signal.
        panel.download();
        QCOMPARE(download.size(), 1);
        QCOMPARE(ended.size(), 1);
        QVERIFY(!panel.isVisible());
    }
};

QTEST_GUILESS_MAIN(TestSignedUpdater)
#include "tst_signed_updater.moc"

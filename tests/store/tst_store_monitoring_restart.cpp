#include "model/standardized_path.h"
#include "store/support_files.h"
#include "store/support_manual_scheduling.h"
#include "store/support_store_fixture.h"

#include <QJsonArray>
#include <QtTest>

using namespace zavik;

namespace {

// A store that watches "w" below its temporary folder, with background automation on, relaunched on
// the same data as the test says.
struct RestartFixture {
    ManualScheduling scheduling;
    StoreFixture fixture{[this](ZavikStoreDependencies &dependencies) { scheduling.install(dependencies); }};

    RestartFixture()
    {
        store().setFolders({folder(QStringLiteral("w"))});
        store().setIsBackgroundAutomationRunning(true);
    }
    ~RestartFixture() { scheduling.drop(); }

    ZavikStore &store() { return *fixture.store; }
    QString path(const QString &relative) const { return fixture.root.filePath(QStringLiteral("tree/") + relative); }
    QUrl url(const QString &relative) const { return standardizedFileURL(QUrl::fromLocalFile(path(relative))); }
    MonitoredFolder folder(const QString &relative) const
    {
        QDir().mkpath(path(relative));
        MonitoredFolder folder;
        folder.url = QUrl::fromLocalFile(path(relative));
        return folder;
    }

    // The next launch: a new store on the same data, started up.
    ZavikStore &relaunch()
    {
        scheduling.drop();
        ZavikStore &store = fixture.reopen();
        store.startUp();
        return store;
    }

    // Moves the clock on in small steps, letting the work the timers start run as it would meanwhile.
    void advance(qint64 milliseconds)
    {
        for (qint64 step = 0; step < milliseconds; step += 50) {
            fixture.time.advance(50);
            scheduling.drainWorkers();
        }
    }

    // The waiting files, as paths relative to the tree, sorted.
    QStringList waiting()
    {
        QStringList names;
        const QString prefix = path(QString());
        for (const QString &path : store().pendingBackgroundCandidates().keys()) names.append(path.mid(prefix.size()));
        names.sort();
        return names;
    }
};

} // namespace

class TestStoreMonitoringRestart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first folder-change scan of a launch hands on what changed while the app was away, measured
    // against the scan baseline the last launch left: not every file it finds. A watched folder that was
    // never indexed hands on nothing.
    void restartScanHandsOnOnlyWhatChangedWhileAway()
    {
        RestartFixture f;
        writeFile(f.path(QStringLiteral("w/same.txt")), "same");
        writeFile(f.path(QStringLiteral("w/changed.txt")), "old");
        writeFile(f.path(QStringLiteral("w/removed.txt")), "gone soon");
        writeFile(f.path(QStringLiteral("w/sub/deep.txt")), "deep");
        f.store().scanAll(ScanTrigger::manual);
        f.scheduling.drain();
        QCOMPARE(f.store().files().size(), 4);
        // Watched from now on, never scanned: no baseline.
        f.store().setFolders({f.folder(QStringLiteral("w")), f.folder(QStringLiteral("v"))});
        f.store().saveState();
        f.store().prepareForTermination();

        writeFile(f.path(QStringLiteral("w/changed.txt")), "new and longer");
        writeFile(f.path(QStringLiteral("w/added.txt")), "added");
        writeFile(f.path(QStringLiteral("w/newdir/inside.txt")), "inside");
        QVERIFY(QFile::remove(f.path(QStringLiteral("w/removed.txt"))));
        writeFile(f.path(QStringLiteral("v/unindexed.txt")), "v");

        ZavikStore &store = f.relaunch();
        QVERIFY(store.files().isEmpty());
        store.scanAll(ScanTrigger::folderChange);
        f.scheduling.drain();
        QVERIFY(!store.isScanning());
        QCOMPARE(store.files().size(), 6);
        const QStringList changed{QStringLiteral("w/added.txt"), QStringLiteral("w/changed.txt"),
                                  QStringLiteral("w/newdir/inside.txt")};
        QCOMPARE(f.waiting(), changed);
        // The baseline now shows them as they are, so a crash right here must not lose them: they are saved.
        f.fixture.settle();
        const auto saved = store.stateStore().load(false);
        QVERIFY(saved && *saved);
        QCOMPARE((*saved)->pendingBackgroundCandidates.size(), changed.size());

        // The list is the disk now: a second folder-change scan compares with it and finds nothing new.
        store.backgroundRuleCoordinator().reset();
        store.scanAll(ScanTrigger::folderChange);
        f.scheduling.drain();
        QVERIFY(f.waiting().isEmpty());
    }

    // Files that were waiting for their evaluation survive a quit, and a crash once the state has been
    // saved; a file already handed on is not evaluated again, and one gone meanwhile is dropped.
    void waitingFilesSurviveTheNextLaunch_data()
    {
        QTest::addColumn<qint64>("elapsed"); // milliseconds between the events and the end of the process
        QTest::addColumn<bool>("quits");     // the way out, not a crash
        QTest::addColumn<QStringList>("restored");
        const QStringList kept{QStringLiteral("w/a.txt")};
        QTest::newRow("quit at once") << qint64(0) << true << kept;
        QTest::newRow("crash after the identifiers were saved") << qint64(1300) << false << kept;
        QTest::newRow("quit while the run samples them") << qint64(1600) << true << kept;
        QTest::newRow("crash after the run handed them on") << qint64(6000) << false << QStringList();
    }
    void waitingFilesSurviveTheNextLaunch()
    {
        QFETCH(qint64, elapsed);
        QFETCH(bool, quits);
        QFETCH(QStringList, restored);
        RestartFixture f;
        writeFile(f.path(QStringLiteral("w/a.txt")), "a");
        writeFile(f.path(QStringLiteral("w/gone.txt")), "g");
        const QUrl folderURL = f.url(QStringLiteral("w"));
        f.store().recordMonitoredFileEvents(
            {{f.url(QStringLiteral("w/a.txt")), folderURL, MonitorEventKind::renamed, 7, false},
             {f.url(QStringLiteral("w/gone.txt")), folderURL, MonitorEventKind::created, 8, false}});
        QCOMPARE(f.waiting().size(), 2);
        f.advance(elapsed);
        if (quits) f.store().prepareForTermination();
        f.fixture.settle();
        QVERIFY(QFile::remove(f.path(QStringLiteral("w/gone.txt"))));

        ZavikStore &store = f.relaunch();
        QCOMPARE(f.waiting(), restored);
        if (!restored.isEmpty())
            QCOMPARE(store.pendingBackgroundCandidates().begin()->kind, MonitorEventKind::renamed);
    }

    // A saved list that cannot be read back costs the waiting files only, never the rest of the state.
    void unreadableWaitingFilesLeaveTheStateReadable()
    {
        PersistedAppState state;
        state.launchAtLogin = false;
        QJsonObject object = state.toJson();
        object.insert(QStringLiteral("pendingBackgroundCandidates"),
                      QJsonArray{QJsonObject{{QStringLiteral("fileURL"), QStringLiteral("file:///w/a")},
                                             {QStringLiteral("kind"), QStringLiteral("unknown")}}});
        const auto decoded = PersistedAppState::fromJson(object);
        QVERIFY(decoded.has_value());
        QVERIFY(decoded->pendingBackgroundCandidates.isEmpty());
        QVERIFY(!decoded->launchAtLogin);
    }
};

QTEST_GUILESS_MAIN(TestStoreMonitoringRestart)
#include "tst_store_monitoring_restart.moc"

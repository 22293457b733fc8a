#include "model/standardized_path.h"
#include "platform/file_tree.h"
#include "store/support_scanning_fixture.h"

#include <QtTest>

using namespace zavik;

namespace {

// A folder monitor that only remembers what it was told to watch; its batches come from the test.
class RecordingFolderMonitor : public FolderMonitor {
public:
    using FolderMonitor::FolderMonitor;
    QList<QStringList> updates; // the folder paths of each update

    void update(const QList<MonitoredFolder> &folders, const QHash<QString, quint64> &) override
    {
        QStringList paths;
        for (const MonitoredFolder &folder : folders) paths.append(urlPath(standardizedFileURL(folder.url)));
        updates.append(paths);
    }
    void afterChangesSoFar(std::function<void()> then) override { then(); }
};

// A monitor whose changes wait until the test hands them on, as they wait for a busy GUI thread: first
// its batches, then its answers to the fences the store asked for meanwhile.
class WaitingFolderMonitor : public FolderMonitor {
public:
    explicit WaitingFolderMonitor(OnChange onChange) : FolderMonitor(onChange), m_deliver(std::move(onChange)) {}

    void update(const QList<MonitoredFolder> &, const QHash<QString, quint64> &) override {}
    void afterChangesSoFar(std::function<void()> then) override { m_fences.append(std::move(then)); }

    qsizetype waitingFences() const { return m_fences.size(); }
    void handOn(QList<MonitorFileEvent> events)
    {
        m_deliver(std::move(events));
        for (const std::function<void()> &then : std::exchange(m_fences, {})) then();
    }

private:
    OnChange m_deliver;
    QList<std::function<void()>> m_fences;
};

enum class DiskChange { none, writeB, growA, deleteA, rewriteA, moveAToC };

// A store watching the folder "w" that knows its file "a.txt" (with a local tag) and "keep.txt".
struct MonitoringFixture : ScanningFixture {
    MonitoredFolder watched = folder(QStringLiteral("w"));
    QUuid aID;
    QUuid tagID = QUuid::createUuid();

    MonitoringFixture()
    {
        write(QStringLiteral("w/a.txt"), "aaa");
        write(QStringLiteral("w/keep.txt"), "k");
        store.setFolders({watched});
        QList<FileRecord> files;
        for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("keep.txt")})
            files.append(*store.scanner().record(url(name), watched.url, false, false));
        aID = files.first().id;
        store.setFiles(files);
        FileTagAssignment assignment;
        assignment.fileURL = url(QStringLiteral("a.txt"));
        assignment.tagID = tagID;
        store.setFileTagAssignments({assignment});
    }

    QUrl url(const QString &name) const { return QUrl::fromLocalFile(path(QStringLiteral("w/") + name)); }

    MonitorFileEvent event(const QString &name, MonitorEventKind kind, quint64 id = 1) const
    {
        return {standardizedFileURL(url(name)), standardizedFileURL(watched.url), kind, id, false};
    }

    QStringList fileNames() const
    {
        QStringList names;
        for (const FileRecord &record : store.files()) names.append(record.name);
        return names;
    }

    // Moves the clock on in small steps, letting the work the timers start run as it would meanwhile.
    void advanceRunningWorkers(qint64 milliseconds)
    {
        for (qint64 step = 0; step < milliseconds; step += 50) {
            fixture.time.advance(50);
            scheduling.drainWorkers();
        }
    }

    std::optional<FileRecord> file(const QString &name) const
    {
        for (const FileRecord &record : store.files())
            if (record.name == name) return record;
        return std::nullopt;
    }
};

} // namespace

Q_DECLARE_METATYPE(DiskChange)
Q_DECLARE_METATYPE(RuleActionKind)
Q_DECLARE_METATYPE(QList<MonitorEventKind>)

class TestStoreMonitoring : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What a batch of events does to the file list once its waits have passed.
    void eventsChangeTheFileList_data()
    {
        QTest::addColumn<DiskChange>("change");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<MonitorEventKind>>("kinds");
        QTest::addColumn<bool>("suppressed"); // the event paths are the store's own operations
        QTest::addColumn<bool>("automation");
        QTest::addColumn<QStringList>("expectedFiles");
        QTest::addColumn<bool>("aKeepsIdentityAndTag");

        const QStringList both{QStringLiteral("a.txt"), QStringLiteral("keep.txt")};
        using K = MonitorEventKind;
        QTest::newRow("created file appended") << DiskChange::writeB << QStringList{QStringLiteral("b.txt")}
                                               << QList<K>{K::created} << false << true
                                               << QStringList{both[0], both[1], QStringLiteral("b.txt")} << true;
        QTest::newRow("changed file re-read in place")
            << DiskChange::growA << QStringList{QStringLiteral("a.txt")} << QList<K>{K::changed} << false << true
            << both << true;
        QTest::newRow("removed file leaves with its tag")
            << DiskChange::deleteA << QStringList{QStringLiteral("a.txt")} << QList<K>{K::removed} << false << true
            << QStringList{QStringLiteral("keep.txt")} << false;
        QTest::newRow("removed then rewritten is a change")
            << DiskChange::rewriteA << QStringList{QStringLiteral("a.txt"), QStringLiteral("a.txt")}
            << QList<K>{K::removed, K::created} << false << true << both << true;
        QTest::newRow("moved file: old name removed, new one added")
            << DiskChange::moveAToC << QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}
            << QList<K>{K::renamed, K::renamed} << false << true
            << QStringList{QStringLiteral("keep.txt"), QStringLiteral("c.txt")} << false;
        QTest::newRow("own removal keeps the record")
            << DiskChange::deleteA << QStringList{QStringLiteral("a.txt")} << QList<K>{K::removed} << true << true
            << both << true;
        QTest::newRow("own creation adds nothing") << DiskChange::writeB << QStringList{QStringLiteral("b.txt")}
                                                   << QList<K>{K::created} << true << true << both << true;
        QTest::newRow("automation off drops the batch")
            << DiskChange::deleteA << QStringList{QStringLiteral("a.txt")} << QList<K>{K::removed} << false << false
            << both << true;
    }
    void eventsChangeTheFileList()
    {
        QFETCH(DiskChange, change);
        QFETCH(QStringList, names);
        QFETCH(QList<MonitorEventKind>, kinds);
        QFETCH(bool, suppressed);
        QFETCH(bool, automation);
        QFETCH(QStringList, expectedFiles);
        QFETCH(bool, aKeepsIdentityAndTag);

        MonitoringFixture f;
        f.store.setIsBackgroundAutomationRunning(automation);
        switch (change) {
        case DiskChange::none: break;
        case DiskChange::writeB: f.write(QStringLiteral("w/b.txt"), "bb"); break;
        case DiskChange::growA: f.write(QStringLiteral("w/a.txt"), "aaaaaaaa"); break;
        case DiskChange::deleteA: QVERIFY(QFile::remove(f.path(QStringLiteral("w/a.txt")))); break;
        case DiskChange::rewriteA:
            QVERIFY(QFile::remove(f.path(QStringLiteral("w/a.txt"))));
            f.write(QStringLiteral("w/a.txt"), "new text");
            break;
        case DiskChange::moveAToC:
            QVERIFY(QFile::rename(f.path(QStringLiteral("w/a.txt")), f.path(QStringLiteral("w/c.txt"))));
            break;
        }
        QList<MonitorFileEvent> events;
        for (qsizetype i = 0; i < names.size(); ++i) events.append(f.event(names[i], kinds[i], quint64(i + 1)));
        if (suppressed)
            for (const QString &name : names) f.store.beginSuppressingSelfGeneratedEvents(QList<QUrl>{f.url(name)});

        f.store.recordMonitoredFileEvents(events);
        f.advanceRunningWorkers(3000);

        QCOMPARE(f.fileNames(), expectedFiles);
        QCOMPARE(f.store.monitorEvents().size(), automation ? names.size() : 0);
        const std::optional<FileRecord> a = f.file(QStringLiteral("a.txt"));
        QCOMPARE(a.has_value() && a->id == f.aID, aKeepsIdentityAndTag);
        QCOMPARE(f.store.fileTagAssignments().size(), aKeepsIdentityAndTag ? 1 : 0);
        if (change == DiskChange::growA) QCOMPARE(a->byteSize, 8);
        if (!automation) QVERIFY(f.store.folderMonitorEventIDs().isEmpty());
    }

    // Removals reported for more files than one reading takes, in a folder beside another: the files written
    // anew are read again in place, keeping their records, and the ones really gone leave the list.
    void manyRemovalsAreReadAsTheyAre()
    {
        MonitoringFixture f;
        QList<FileRecord> files = f.store.files();
        QList<MonitorFileEvent> events;
        for (int i = 0; i < 300; ++i) {
            const QString name = (i % 3 == 0 ? QStringLiteral("sub/r%1.txt") : QStringLiteral("r%1.txt")).arg(i);
            f.write(QStringLiteral("w/") + name, "x");
            files.append(*f.store.scanner().record(f.url(name), f.watched.url, false, false));
            events.append(f.event(name, MonitorEventKind::removed, quint64(i + 1)));
        }
        f.store.setFiles(files);
        for (int i = 0; i < 300; ++i) {
            const QString name = (i % 3 == 0 ? QStringLiteral("w/sub/r%1.txt") : QStringLiteral("w/r%1.txt")).arg(i);
            QVERIFY(QFile::remove(f.path(name)));
            if (i % 2 == 1) f.write(name, "new text");
        }

        f.store.recordMonitoredFileEvents(events);
        f.advanceRunningWorkers(3000);

        QHash<QString, FileRecord> byName;
        for (const FileRecord &record : f.store.files())
            byName.insert(record.name, record);
        QCOMPARE(byName.size(), 2 + 150);
        for (int i = 0; i < 300; ++i) {
            const auto found = byName.constFind(QStringLiteral("r%1.txt").arg(i));
            QCOMPARE(found != byName.cend(), i % 2 == 1);
            if (i % 2 == 0) continue;
            QCOMPARE(found->id, files.at(2 + i).id);
            QCOMPARE(found->byteSize, 8);
        }
    }

    // A rename the monitor saw whole takes the local tags to the new name before the old name goes as a
    // removal; one of the store's own moves is left to the execution that made it.
    void pairedRenameKeepsTheTags_data()
    {
        QTest::addColumn<bool>("suppressed");
        QTest::newRow("the user's rename") << false;
        QTest::newRow("our own move") << true;
    }
    void pairedRenameKeepsTheTags()
    {
        QFETCH(bool, suppressed);
        MonitoringFixture f;
        f.store.setIsBackgroundAutomationRunning(true);
        QVERIFY(QFile::rename(f.path(QStringLiteral("w/a.txt")), f.path(QStringLiteral("w/c.txt"))));
        MonitorFileEvent renamed = f.event(QStringLiteral("c.txt"), MonitorEventKind::renamed, 2);
        renamed.previousFileURL = standardizedFileURL(f.url(QStringLiteral("a.txt")));
        if (suppressed)
            f.store.beginSuppressingSelfGeneratedEvents(
                QList<QUrl>{f.url(QStringLiteral("a.txt")), f.url(QStringLiteral("c.txt"))});

        f.store.recordMonitoredFileEvents({f.event(QStringLiteral("a.txt"), MonitorEventKind::renamed, 1), renamed});
        f.advanceRunningWorkers(3000);

        const QList<FileTagAssignment> tags = f.store.fileTagAssignments();
        if (suppressed) {
            QCOMPARE(tags.size(), 1);
            QCOMPARE(standardizedPath(tags.first().fileURL), standardizedPath(f.url(QStringLiteral("a.txt"))));
            return;
        }
        QCOMPARE(f.fileNames(), (QStringList{QStringLiteral("keep.txt"), QStringLiteral("c.txt")}));
        QCOMPARE(tags.size(), 1);
        QCOMPARE(tags.first().tagID, f.tagID);
        QCOMPARE(standardizedPath(tags.first().fileURL), standardizedPath(f.url(QStringLiteral("c.txt"))));
    }

    // The status line tells what happened to the user's files: the echo of the store's own moves (a run's,
    // or the put-back of a run the ledger stopped) leaves what the run said, while a change of the user's
    // that follows them is told. The activity lists every event either way.
    void ownEventsLeaveTheStatusLine_data()
    {
        QTest::addColumn<bool>("thenTheUsers");
        QTest::addColumn<QString>("status");
        QTest::newRow("only the store's own moves") << false << QStringLiteral("Organizing stopped · organized 0 files");
        QTest::newRow("the user's file after them") << true << QStringLiteral("Added: b.txt");
    }
    void ownEventsLeaveTheStatusLine()
    {
        QFETCH(bool, thenTheUsers);
        QFETCH(QString, status);
        MonitoringFixture f;
        f.store.setIsBackgroundAutomationRunning(true);
        f.store.setAppLanguage(ZavikLanguage::english);
        f.store.setStatusMessage(QStringLiteral("Organizing stopped · organized 0 files"));
        QVERIFY(QFile::rename(f.path(QStringLiteral("w/a.txt")), f.path(QStringLiteral("w/c.txt"))));
        f.store.beginSuppressingSelfGeneratedEvents(
            QList<QUrl>{f.url(QStringLiteral("a.txt")), f.url(QStringLiteral("c.txt"))});
        QList<MonitorFileEvent> events{f.event(QStringLiteral("a.txt"), MonitorEventKind::renamed, 1),
                                       f.event(QStringLiteral("c.txt"), MonitorEventKind::renamed, 2)};
        if (thenTheUsers) {
            f.write(QStringLiteral("w/b.txt"), "bb");
            events.append(f.event(QStringLiteral("b.txt"), MonitorEventKind::created, 3));
        }

        f.store.recordMonitoredFileEvents(events);

        QCOMPARE(f.store.statusMessage(), status);
        QCOMPARE(f.store.monitorEvents().size(), events.size());
    }

    // The echo of the store's own move reaches it only once the GUI thread is free again: after a large
    // run, its rescan held that thread for seconds while the monitor's batches waited, the hold's five
    // seconds ran out meanwhile, and the moved files were then told as the user's renames. However late it
    // comes, the echo is the store's own: no "Renamed" on the status line, no file for the background
    // rules. Once the monitor has handed on everything from before the move's end, the user's next
    // change of that file is told again.
    void aLateEchoIsStillTheStoresOwn()
    {
        ScanningFixture f;
        WaitingFolderMonitor *monitor = nullptr;
        f.fixture.adjustDependencies = [&](ZavikStoreDependencies &dependencies) {
            f.scheduling.install(dependencies);
            dependencies.makeFolderMonitor = [&](FolderMonitor::OnChange onChange) {
                auto made = std::make_unique<WaitingFolderMonitor>(std::move(onChange));
                monitor = made.get();
                return std::unique_ptr<FolderMonitor>(std::move(made));
            };
        };
        ZavikStore &store = f.fixture.reopen();
        store.setAppLanguage(ZavikLanguage::english);
        const MonitoredFolder watched = f.folder(QStringLiteral("w"));
        store.setFolders({watched});
        store.setIsBackgroundAutomationRunning(true);
        store.createFolderMonitor();
        QVERIFY(monitor);
        const auto event = [&](const QString &name, quint64 id, const QString &previous = {}) {
            MonitorFileEvent made{standardizedFileURL(QUrl::fromLocalFile(f.path(QStringLiteral("w/") + name))),
                                  standardizedFileURL(watched.url), MonitorEventKind::renamed, id, false};
            if (!previous.isEmpty())
                made.previousFileURL = standardizedFileURL(QUrl::fromLocalFile(f.path(QStringLiteral("w/") + previous)));
            return made;
        };
        const QUrl a = QUrl::fromLocalFile(f.path(QStringLiteral("w/a01715.zip")));
        const QUrl moved = QUrl::fromLocalFile(f.path(QStringLiteral("w/Archives/a01715.zip")));
        f.write(QStringLiteral("w/Archives/a01715.zip"), "zip");
        store.beginSuppressingSelfGeneratedEvents(QList<QUrl>{a, moved});
        store.endSuppressingSelfGeneratedEvents({a, moved}, {moved});
        const QString runSaid = QStringLiteral("Organized 1 file · created snapshot 0A1B2C3D");
        store.setStatusMessage(runSaid);

        f.fixture.time.advance(60'000); // the rescan, and the batches waiting behind it
        QCOMPARE(monitor->waitingFences(), 1);
        monitor->handOn({event(QStringLiteral("a01715.zip"), 1),
                         event(QStringLiteral("Archives/a01715.zip"), 2, QStringLiteral("a01715.zip"))});
        QCoreApplication::sendPostedEvents();
        QCOMPARE(store.monitorEvents().size(), 2);
        QCOMPARE(store.statusMessage(), runSaid);
        QVERIFY(store.pendingBackgroundCandidates().isEmpty());
        QVERIFY(store.pendingSelfGeneratedOperationPaths().isEmpty());

        QVERIFY(QFile::rename(moved.toLocalFile(), f.path(QStringLiteral("w/Archives/mine.zip"))));
        monitor->handOn({event(QStringLiteral("Archives/a01715.zip"), 3),
                         event(QStringLiteral("Archives/mine.zip"), 4, QStringLiteral("Archives/a01715.zip"))});
        QCoreApplication::sendPostedEvents();
        QCOMPARE(store.statusMessage(), QStringLiteral("Renamed: mine.zip"));
    }

    // A transfer writes its file under a name of its own before it takes the file's name: that file is
    // the program's, never named on the status line, listed or queued for the rules; its events still move
    // the folder's resumption point on.
    void aTransfersTemporaryFileIsNeverNamed()
    {
        MonitoringFixture f;
        f.store.setIsBackgroundAutomationRunning(true);
        f.store.setAppLanguage(ZavikLanguage::english);
        f.store.setStatusMessage(QStringLiteral("Rule execution finished: processed 1 file"));
        const QString temporary = QFileInfo(QString::fromUtf8(zavik::filetree::partialName(
                                                QFile::encodeName(f.path(QStringLiteral("w"))))))
                                      .fileName();
        f.write(QStringLiteral("w/") + temporary, "abc");
        f.store.recordMonitoredFileEvents({f.event(temporary, MonitorEventKind::created, 1),
                                           f.event(temporary, MonitorEventKind::renamed, 2)});
        QCOMPARE(f.store.statusMessage(), QStringLiteral("Rule execution finished: processed 1 file"));
        QVERIFY(f.store.monitorEvents().isEmpty());
        QVERIFY(f.store.pendingBackgroundCandidates().isEmpty());
        QCOMPARE(f.store.folderMonitorEventIDs().value(urlPath(standardizedFileURL(f.watched.url))), quint64(2));
    }

    // The list, the status line, identifiers and the wait before evaluation.
    void aBatchIsListedAndItsIdentifiersKept()
    {
        MonitoringFixture f;
        QList<MonitorFileEvent> events;
        for (int i = 1; i <= 50; ++i) {
            f.write(QStringLiteral("w/f%1.txt").arg(i), "f");
            events.append(f.event(QStringLiteral("f%1.txt").arg(i), MonitorEventKind::changed, quint64(i)));
        }
        events.append(MonitorFileEvent{standardizedFileURL(f.watched.url), standardizedFileURL(f.watched.url),
                                       MonitorEventKind::rescanRequired, 7, false});
        f.store.recordMonitoredFileEvents(events);

        QCOMPARE(f.store.monitorEvents().size(), 40);
        const MonitorEvent &first = f.store.monitorEvents().first();
        QCOMPARE(first.kind, MonitorEventKind::rescanRequired);
        QCOMPARE(first.relativePath, first.folderPath); // the folder itself is not inside itself
        QCOMPARE(f.store.monitorEvents().at(1).relativePath, QStringLiteral("f50.txt"));
        QCOMPARE(f.store.statusMessage(), QStringLiteral("Full rescan needed: w"));
        const QString folderPath = urlPath(standardizedFileURL(f.watched.url));
        QCOMPARE(f.store.folderMonitorEventIDs().value(folderPath), quint64(50));

        // A lower identifier changes nothing; the latest event of a path wins. The status line reads in the
        // user's language.
        f.store.setAppLanguage(ZavikLanguage::german);
        f.store.recordMonitoredFileEvents({f.event(QStringLiteral("f3.txt"), MonitorEventKind::renamed, 4)});
        QCOMPARE(f.store.statusMessage(), QStringLiteral("Umbenannt: f3.txt"));
        QCOMPARE(f.store.folderMonitorEventIDs().value(folderPath), quint64(50));
        QCOMPARE(f.store.pendingBackgroundCandidates().size(), 50);
        QCOMPARE(f.store.pendingBackgroundCandidates().value(urlPath(standardizedFileURL(f.url(QStringLiteral("f3.txt"))))).kind,
                 MonitorEventKind::renamed);
        f.fixture.time.advance(1399);
        QCOMPARE(f.store.pendingBackgroundCandidates().size(), 50);
        f.fixture.time.advance(1);
        QVERIFY(f.store.pendingBackgroundCandidates().isEmpty());
    }

    // A quit before the delayed save still keeps the last identifiers: nothing can replay what they cover.
    void identifiersSurviveAQuitBeforeTheirSave()
    {
        MonitoringFixture f;
        QVERIFY(f.store.stateStore().load(false).has_value());
        f.store.recordMonitoredFileEvents({f.event(QStringLiteral("a.txt"), MonitorEventKind::changed, 41)});
        f.fixture.time.advance(600);
        f.store.prepareForTermination();

        const auto loaded = f.fixture.reopen().stateStore().load(false);
        QVERIFY(loaded && *loaded);
        QCOMPARE((*loaded)->folderMonitorEventIDs.value(urlPath(standardizedFileURL(f.watched.url))), quint64(41));
    }

    // Rescan requests during a scan lead to one rescan once it ends; own ones count too.
    void rescanWaitsForTheRunningScan()
    {
        MonitoringFixture f;
        f.store.setIsScanning(true);
        const MonitorFileEvent rescan{standardizedFileURL(f.watched.url), standardizedFileURL(f.watched.url),
                                      MonitorEventKind::rescanRequired, 3, true};
        f.store.recordMonitoredFileEvents({rescan});
        f.store.recordMonitoredFileEvents({rescan});
        f.fixture.time.advance(1000);
        QVERIFY(f.scheduling.workers.isEmpty());
        f.store.setIsScanning(false);
        f.fixture.time.advance(200);
        QVERIFY(f.store.isScanning());
        QCOMPARE(f.scheduling.workers.size(), 1);
        f.scheduling.runWorkers();
        QVERIFY(f.store.lastScanTrigger() == ScanTrigger::folderChange);
    }

    // The line asks for the rescan until the rescan has reported, and never after.
    void aRescanReportTakesThePlaceOfItsRequest()
    {
        MonitoringFixture f;
        f.store.recordMonitoredFileEvents(
            {MonitorFileEvent{standardizedFileURL(f.watched.url), standardizedFileURL(f.watched.url),
                              MonitorEventKind::rescanRequired, 3, false}});
        QCOMPARE(f.store.statusMessage(), QStringLiteral("Full rescan needed: w"));
        f.fixture.time.advance(200);
        QVERIFY(f.store.isScanning());
        f.scheduling.drainWorkers();
        QVERIFY(!f.store.isScanning());
        QVERIFY2(f.store.statusMessage().startsWith(QStringLiteral("Folder Change Review complete")),
                 qPrintable(f.store.statusMessage()));
    }

    // The merge of fresh records and removals into the list.
    void incrementalChangesMerge()
    {
        MonitoringFixture f;
        f.write(QStringLiteral("w/n10.txt"), "1");
        f.write(QStringLiteral("w/n2.txt"), "22");
        const auto record = [&f](const QString &name) {
            return *f.store.scanner().record(f.url(name), f.watched.url, false, false);
        };
        QList<FileRecord> files = f.store.files();
        files.append(files.first()); // a duplicate path collapses
        f.store.setFiles(files);
        const QUrl a = standardizedFileURL(f.url(QStringLiteral("a.txt")));
        const QUrl keep = standardizedFileURL(f.url(QStringLiteral("keep.txt")));
        f.store.setContentSearchIndex({{a, QStringLiteral("old")}, {keep, QStringLiteral("kept")}});
        OrganizationPlan plan;
        plan.sourceURL = keep;
        f.store.setPlans({plan});
        MonitoredFolder summarised = f.watched;
        summarised.fileCount = 2;
        summarised.totalBytes = 4;
        f.store.setFolders({summarised});

        FileRecord grown = record(QStringLiteral("a.txt"));
        grown.byteSize = 10;
        f.store.applyIncrementalMonitoredFileChanges(
            {record(QStringLiteral("n10.txt")), grown, record(QStringLiteral("n2.txt")), record(QStringLiteral("keep.txt"))},
            {f.url(QStringLiteral("keep.txt"))}, {{standardizedFileURL(f.url(QStringLiteral("n2.txt"))), QStringLiteral("fresh")}});

        QCOMPARE(f.fileNames(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("keep.txt"),
                                             QStringLiteral("n2.txt"), QStringLiteral("n10.txt")}));
        QCOMPARE(f.store.files().first().id, f.aID);
        QVERIFY(f.store.plans().isEmpty());
        QVERIFY(!f.store.contentSearchIndex().contains(a)); // re-read without fresh text
        QVERIFY(!f.store.contentSearchIndex().contains(keep));
        QCOMPARE(f.store.contentSearchIndex().value(standardizedFileURL(f.url(QStringLiteral("n2.txt")))),
                 QStringLiteral("fresh"));
        // a grew by 7, keep was removed (-1) and came back (+1), two new files (+3).
        QCOMPARE(f.store.folders().first().fileCount, 4);
        QCOMPARE(f.store.folders().first().totalBytes, 4 + 7 + 3);
    }

    // The list and the index change in place: the views hear of a batch only when it changed something,
    // and the files model shows the store's list afterwards either way.
    void viewsHearOnlyOfRealChanges()
    {
        MonitoringFixture f;
        const QUrl a = standardizedFileURL(f.url(QStringLiteral("a.txt")));
        f.store.setContentSearchIndex({{a, QStringLiteral("alpha")}});
        RecordListModelBase *model = f.store.filesModel();
        QSignalSpy files(&f.store, &ZavikStore::filesChanged);
        QSignalSpy index(&f.store, &ZavikStore::contentSearchIndexChanged);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);

        f.store.applyIncrementalMonitoredFileChanges({}, {f.url(QStringLiteral("never-listed.txt"))}, {});
        f.store.applyIncrementalMonitoredFileChanges({f.store.files().last()}, {}, {}); // re-read as it was
        QCOMPARE(files.count(), 0);
        QCOMPARE(index.count(), 0);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(model->count(), 2);
        QCOMPARE(f.store.contentSearchIndex().value(a), QStringLiteral("alpha"));

        f.store.applyIncrementalMonitoredFileChanges({}, {f.url(QStringLiteral("a.txt"))}, {});
        QCOMPARE(f.fileNames(), QStringList{QStringLiteral("keep.txt")});
        QCOMPARE(files.count(), 1);
        QCOMPARE(index.count(), 1);
        QCOMPARE(model->count(), 1);
        QVERIFY(f.store.contentSearchIndex().isEmpty());
    }

    // Completed logs bring the list up to date by action kind.
    void operationLogsReconcileTheList_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("destination"); // relative to the tree; empty: none
        QTest::addColumn<QStringList>("expectedFiles");
        QTest::addColumn<bool>("aKeepsIdentity");

        const QString keep = QStringLiteral("keep.txt");
        QTest::newRow("move inside") << RuleActionKind::moveToFolder << QStringLiteral("w/sub/a.txt")
                                     << QStringList{keep, QStringLiteral("a.txt")} << false;
        QTest::newRow("move out") << RuleActionKind::moveToFolder << QStringLiteral("out/a.txt")
                                  << QStringList{keep} << false;
        QTest::newRow("trash") << RuleActionKind::moveToTrash << QString() << QStringList{keep} << false;
        QTest::newRow("copy inside") << RuleActionKind::copyToFolder << QStringLiteral("w/b.txt")
                                     << QStringList{QStringLiteral("a.txt"), keep, QStringLiteral("b.txt")} << true;
        QTest::newRow("copy out") << RuleActionKind::copyToFolder << QStringLiteral("out/b.txt")
                                  << QStringList{QStringLiteral("a.txt"), keep} << true;
        QTest::newRow("tag") << RuleActionKind::assignLocalTag << QString()
                             << QStringList{QStringLiteral("a.txt"), keep} << true;
    }
    void operationLogsReconcileTheList()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, destination);
        QFETCH(QStringList, expectedFiles);
        QFETCH(bool, aKeepsIdentity);

        MonitoringFixture f;
        const QString source = f.path(QStringLiteral("w/a.txt"));
        const bool sourceGoes = kind == RuleActionKind::moveToFolder || kind == RuleActionKind::moveToTrash;
        if (!destination.isEmpty()) {
            QDir().mkpath(QFileInfo(f.path(destination)).path());
            QVERIFY(sourceGoes ? QFile::rename(source, f.path(destination)) : QFile::copy(source, f.path(destination)));
        } else if (sourceGoes) {
            QVERIFY(QFile::remove(source));
        }
        OperationLog log;
        log.actionKind = kind;
        log.sourceURL = QUrl::fromLocalFile(source);
        if (!destination.isEmpty()) log.destinationURL = QUrl::fromLocalFile(f.path(destination));

        f.store.reconcileMonitoredFilesAfterOperationLogs({log});
        f.scheduling.drainWorkers(); // the files are read again off the GUI thread

        QCOMPARE(f.fileNames(), expectedFiles);
        const std::optional<FileRecord> a = f.file(QStringLiteral("a.txt"));
        QCOMPARE(a.has_value() && a->id == f.aID, aKeepsIdentity);
    }

    // A large run is read again in pieces: every file lands once, however often it was logged, and the new
    // files join the list in its order whatever order the logs came in.
    void aLargeRunIsReadOnceInOrder()
    {
        MonitoringFixture f;
        QList<OperationLog> logs;
        QStringList expected{QStringLiteral("a.txt"), QStringLiteral("keep.txt")};
        for (int i = 0; i < 300; ++i) expected.append(QStringLiteral("n%1.txt").arg(i));
        for (int i = 299; i >= 0; --i) {
            const QString copy = f.path(QStringLiteral("w/n%1.txt").arg(i));
            QVERIFY(QFile::copy(f.path(QStringLiteral("w/keep.txt")), copy));
            OperationLog log;
            log.actionKind = RuleActionKind::copyToFolder;
            log.sourceURL = QUrl::fromLocalFile(f.path(QStringLiteral("w/keep.txt")));
            log.destinationURL = QUrl::fromLocalFile(copy);
            logs.append(log);
            if (i % 50 == 0) logs.append(log);
        }
        f.store.reconcileMonitoredFilesAfterOperationLogs(logs);
        f.scheduling.drainWorkers();
        QCOMPARE(f.fileNames(), expected);
    }

    // Re-reads land in the order they were asked for, whichever is read first, and never over the list of
    // a scan that replaced the file list after they were asked for.
    void rereadsLandInOrderAndNeverOverAScan()
    {
        const auto logOf = [](RuleActionKind kind, const QString &source, const QString &destination) {
            OperationLog log;
            log.actionKind = kind;
            log.sourceURL = QUrl::fromLocalFile(source);
            log.destinationURL = QUrl::fromLocalFile(destination);
            return log;
        };
        {
            MonitoringFixture f;
            QVERIFY(QFile::rename(f.path(QStringLiteral("w/a.txt")), f.path(QStringLiteral("w/b.txt"))));
            f.store.reconcileMonitoredFilesAfterOperationLogs({logOf(
                RuleActionKind::moveToFolder, f.path(QStringLiteral("w/a.txt")), f.path(QStringLiteral("w/b.txt")))});
            QVERIFY(QFile::copy(f.path(QStringLiteral("w/keep.txt")), f.path(QStringLiteral("w/c.txt"))));
            f.store.reconcileMonitoredFilesAfterOperationLogs({logOf(RuleActionKind::copyToFolder,
                                                                     f.path(QStringLiteral("w/keep.txt")),
                                                                     f.path(QStringLiteral("w/c.txt")))});
            QCOMPARE(f.scheduling.workers.size(), 2);
            f.scheduling.runWorker(1);
            QCOMPARE(f.fileNames(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("keep.txt")}));
            f.scheduling.runWorker(0);
            QCOMPARE(f.fileNames(),
                     (QStringList{QStringLiteral("keep.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}));
        }
        {
            MonitoringFixture f;
            QVERIFY(QFile::rename(f.path(QStringLiteral("w/a.txt")), f.path(QStringLiteral("w/b.txt"))));
            f.store.reconcileMonitoredFilesAfterOperationLogs({logOf(
                RuleActionKind::moveToFolder, f.path(QStringLiteral("w/a.txt")), f.path(QStringLiteral("w/b.txt")))});
            ScanResult scanned;
            scanned.files = {*f.file(QStringLiteral("keep.txt"))};
            f.store.applyScanResult(scanned, ScanTrigger::stateRefresh);
            f.scheduling.drainWorkers();
            QCOMPARE(f.fileNames(), QStringList{QStringLiteral("keep.txt")});
        }
    }

    // The store's monitor watches the enabled folders while automation runs and hands batches on.
    void monitorFollowsFoldersAndAutomation()
    {
        QList<RecordingFolderMonitor *> monitors;
        FolderMonitor::OnChange deliver;
        ScanningFixture f;
        f.fixture.adjustDependencies = [&](ZavikStoreDependencies &dependencies) {
            f.scheduling.install(dependencies);
            dependencies.makeFolderMonitor = [&](FolderMonitor::OnChange onChange) {
                deliver = onChange;
                auto monitor = std::make_unique<RecordingFolderMonitor>(std::move(onChange));
                monitors.append(monitor.get());
                return std::unique_ptr<FolderMonitor>(std::move(monitor));
            };
        };
        ZavikStore &store = f.fixture.reopen();
        MonitoredFolder one = f.folder(QStringLiteral("one"));
        MonitoredFolder two = f.folder(QStringLiteral("two"));
        store.setFolders({one, two});
        store.createFolderMonitor();
        store.updateFolderMonitoring();
        const QString onePath = urlPath(standardizedFileURL(one.url));
        const QString twoPath = urlPath(standardizedFileURL(two.url));
        QCOMPARE(monitors.size(), 1);
        QCOMPARE(monitors[0]->updates, (QList<QStringList>{{onePath, twoPath}}));

        two.isEnabled = false;
        store.setFolders({one, two});
        one.fileCount = 12; // a summary change watches nothing new
        store.setFolders({one, two});
        store.setIsBackgroundAutomationRunning(false);
        QCOMPARE(monitors[0]->updates, (QList<QStringList>{{onePath, twoPath}, {onePath}, {}}));

        store.setIsBackgroundAutomationRunning(true);
        store.restartFolderMonitoring();
        QCOMPARE(monitors.size(), 2);
        QCOMPARE(monitors[1]->updates, (QList<QStringList>{{onePath}}));

        deliver({MonitorFileEvent{standardizedFileURL(QUrl::fromLocalFile(f.path(QStringLiteral("one/x.txt")))),
                                  standardizedFileURL(one.url), MonitorEventKind::created, 9, false}});
        QVERIFY(store.monitorEvents().isEmpty()); // handed over through the event loop
        QCoreApplication::sendPostedEvents();
        QCOMPARE(store.monitorEvents().size(), 1);
        QCOMPARE(store.folderMonitorEventIDs().value(onePath), quint64(9));
    }
};

QTEST_GUILESS_MAIN(TestStoreMonitoring)
#include "tst_store_monitoring.moc"

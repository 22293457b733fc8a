#include "model/standardized_path.h"
#include "platform/event_coalescer.h"
#include "platform/file_event_flags.h"
#include "scanning/folder_monitor.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>

#include <sys/inotify.h>

using namespace zavik;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(MonitorEventKind)

namespace {

bool writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString kindName(MonitorEventKind kind)
{
    return zavik::CaseTable<MonitorEventKind>::rawValues[std::size_t(kind)];
}

QUrl folder(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// A monitor over one temporary folder, collecting what it hands on.
struct LiveMonitor {
    QTemporaryDir directory;
    QString root = QDir(directory.path()).canonicalPath();
    QList<QList<MonitorFileEvent>> batches;
    std::function<void()> onBatch; // after each batch is kept
    FolderMonitor monitor;

    explicit LiveMonitor(FolderMonitor::Options options = {.latency = 300ms})
        : monitor(
              [this](QList<MonitorFileEvent> batch) {
                  batches.append(batch);
                  if (onBatch) onBatch();
              },
              options)
    {
    }

    qsizetype eventsHandedOn() const
    {
        qsizetype count = 0;
        for (const QList<MonitorFileEvent> &batch : batches) count += batch.size();
        return count;
    }

    // Starts from a saved id, so the start-up rescan tells that the watches are in place.
    bool start(quint64 savedID)
    {
        MonitoredFolder watched;
        watched.url = QUrl::fromLocalFile(root);
        monitor.update({watched}, {{root, savedID}});
        return QTest::qWaitFor([&] { return !batches.isEmpty(); }, 5000);
    }

    QHash<QString, MonitorEventKind> kindsByRelativePath(const QList<MonitorFileEvent> &batch) const
    {
        QHash<QString, MonitorEventKind> kinds;
        for (const MonitorFileEvent &event : batch) kinds.insert(urlPath(event.fileURL).mid(root.size()), event.kind);
        return kinds;
    }
};

} // namespace

class TestFolderMonitor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classification_data()
    {
        QTest::addColumn<QList<quint32>>("masks");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("watched");
        QTest::addColumn<QString>("kind"); // empty: no event
        QTest::addColumn<QString>("folder");

        const QStringList w{QStringLiteral("/w")};
        QTest::newRow("removed and created") << QList<quint32>{IN_CREATE, IN_DELETE} << "/w/a.txt" << w << "删除" << "/w";
        QTest::newRow("renamed and created") << QList<quint32>{IN_CREATE, IN_MOVED_FROM} << "/w/a.txt" << w << "重命名" << "/w";
        QTest::newRow("created and written") << QList<quint32>{IN_CREATE, IN_MODIFY, IN_CLOSE_WRITE} << "/w/a.txt" << w << "新增" << "/w";
        QTest::newRow("attributes only") << QList<quint32>{IN_ATTRIB} << "/w/a.txt" << w << "属性更新" << "/w";
        QTest::newRow("modified only") << QList<quint32>{IN_MODIFY, IN_CLOSE_WRITE} << "/w/a.txt" << w << "修改" << "/w";
        QTest::newRow("a folder") << QList<quint32>{IN_CREATE | IN_ISDIR} << "/w/sub" << w << "" << "";
        QTest::newRow("overflow rescans the folder") << QList<quint32>{IN_Q_OVERFLOW | IN_ISDIR} << "/w/sub" << w << "需要全量复查" << "/w";
        QTest::newRow("inside .git") << QList<quint32>{IN_MODIFY} << "/w/.git/index" << w << "" << "";
        QTest::newRow(".gitignore") << QList<quint32>{IN_MODIFY} << "/w/.gitignore" << w << "修改" << "/w";
        QTest::newRow("node_modules") << QList<quint32>{IN_CREATE} << "/w/node_modules/x/a.js" << w << "" << "";
        QTest::newRow("resource fork") << QList<quint32>{IN_CREATE} << "/w/._photo.jpg" << w << "" << "";
        QTest::newRow("my.git.notes") << QList<quint32>{IN_CREATE} << "/w/my.git.notes" << w << "新增" << "/w";
        QTest::newRow("outside") << QList<quint32>{IN_CREATE} << "/wx/a.txt" << w << "" << "";
        QTest::newRow("deepest of siblings") << QList<quint32>{IN_CREATE} << "/a/bc/x" << QStringList{"/a/b", "/a/bc"} << "新增" << "/a/bc";
        QTest::newRow("deepest of nested") << QList<quint32>{IN_CREATE} << "/a/b/x.txt" << QStringList{"/a", "/a/b"} << "新增" << "/a/b";
    }

    // The masks inotify gives one path are OR-ed within the latency, then classified.
    void classification()
    {
        QFETCH(QList<quint32>, masks);
        QFETCH(QString, path);
        QFETCH(QStringList, watched);
        QFETCH(QString, kind);
        QFETCH(QString, folder);

        EventCoalescer coalescer(1000ms);
        const EventCoalescer::Clock::time_point start{};
        for (const quint32 mask : masks) coalescer.add(path, FileEventFlag::fromInotifyMask(mask), start + 100ms);
        QVERIFY(coalescer.takeDue(start + 1099ms).isEmpty());
        const QList<FileEventReport> reports = coalescer.takeDue(start + 1100ms);
        QCOMPARE(reports.size(), 1);

        QSet<QUrl> urls;
        for (const QString &watchedPath : watched) urls.insert(::folder(watchedPath));
        const auto event = FolderMonitor::classify(reports[0].path, reports[0].flags, 7, urls);
        QCOMPARE(event.has_value(), !kind.isEmpty());
        if (!event) return;
        QCOMPARE(kindName(event->kind), kind);
        QCOMPARE(event->folderURL, ::folder(folder));
        QCOMPARE(event->fileURL, kind == QStringLiteral("需要全量复查") ? ::folder(folder) : ::folder(path));
        QCOMPARE(event->eventID, quint64(7));
        QVERIFY(!event->isOwnProcess);
    }

    // Create, write, rename, delete and a new folder tree within one latency arrive as one batch, with
    // ids above the saved one.
    void liveChangesArriveAsOneBatch()
    {
        LiveMonitor live;
        QVERIFY(live.start(41));
        QCOMPARE(live.batches[0].size(), 1);
        QCOMPARE(live.batches[0][0].kind, MonitorEventKind::rescanRequired);
        QCOMPARE(live.batches[0][0].eventID, quint64(42));
        live.batches.clear();

        QVERIFY(writeFile(live.root + "/kept.txt"));
        QVERIFY(QFile::rename(live.root + "/kept.txt", live.root + "/moved.txt"));
        QVERIFY(writeFile(live.root + "/gone.txt"));
        QVERIFY(QFile::remove(live.root + "/gone.txt"));
        QVERIFY(QDir(live.root).mkpath("a/b"));
        QVERIFY(writeFile(live.root + "/a/b/deep.txt"));

        QTRY_VERIFY_WITH_TIMEOUT(!live.batches.isEmpty(), 5000);
        QCOMPARE(live.batches.size(), 1);
        const auto kinds = live.kindsByRelativePath(live.batches[0]);
        QCOMPARE(kinds.value("/kept.txt"), MonitorEventKind::renamed);
        QCOMPARE(kinds.value("/moved.txt"), MonitorEventKind::renamed);
        QCOMPARE(kinds.value("/gone.txt"), MonitorEventKind::removed);
        QCOMPARE(kinds.value("/a/b/deep.txt"), MonitorEventKind::created);
        QVERIFY(!kinds.contains("/a") && !kinds.contains("/a/b"));
        // Both halves of the rename were seen: the new name knows the old one, nothing else names one.
        for (const MonitorFileEvent &event : live.batches[0]) {
            const QString relative = urlPath(event.fileURL).mid(live.root.size());
            const QString previous =
                event.previousFileURL ? urlPath(*event.previousFileURL).mid(live.root.size()) : QString();
            QCOMPARE(previous, relative == QStringLiteral("/moved.txt") ? QStringLiteral("/kept.txt") : QString());
        }
        quint64 previous = 42;
        for (const MonitorFileEvent &event : live.batches[0]) {
            QVERIFY(event.eventID > previous);
            previous = event.eventID;
        }
    }

    // A run's echo of thousands of files is handed on in pieces, each in a turn of the event loop of its
    // own, and what is asked while one piece is handled (a quit, which stops the run at its next file) comes
    // before the next piece. Before, the whole echo was classified and handed on in one turn, and the user's
    // quit waited for it while the run moved more files.
    void aLongEchoLeavesTurnsBetweenItsPieces()
    {
        LiveMonitor live({.latency = 1000ms});
        QVERIFY(live.start(1));
        live.batches.clear();
        constexpr int count = 3'000;
        qsizetype handedOnWhenAsked = -1;
        live.onBatch = [&] {
            if (live.batches.size() == 1)
                QMetaObject::invokeMethod(
                    &live.monitor, [&] { handedOnWhenAsked = live.eventsHandedOn(); }, Qt::QueuedConnection);
        };
        for (int n = 0; n < count; ++n) QVERIFY(writeFile(live.root + QStringLiteral("/f%1.txt").arg(n)));

        QTRY_COMPARE_WITH_TIMEOUT(live.eventsHandedOn(), qsizetype(count), 20'000);
        QVERIFY(std::ranges::all_of(live.batches, [](const QList<MonitorFileEvent> &batch) { return batch.size() <= 1'024; }));
        QCOMPARE(handedOnWhenAsked, live.batches.first().size());
    }

    // The store holds its own operations' paths until the monitor has handed on every change made before
    // the operation ended, however long the pieces wait for the GUI thread: the fence it asks for then runs
    // only after the last of those changes was handed on, and at once where nothing was changed.
    void aFenceComesAfterEveryChangeMadeBeforeIt()
    {
        LiveMonitor live({.latency = 1000ms});
        QVERIFY(live.start(1));
        live.batches.clear();
        bool passedWithNothing = false;
        live.monitor.afterChangesSoFar([&] { passedWithNothing = true; });
        QTRY_VERIFY_WITH_TIMEOUT(passedWithNothing, 5000);
        QVERIFY(live.batches.isEmpty());

        constexpr int count = 3'000;
        for (int n = 0; n < count; ++n) QVERIFY(writeFile(live.root + QStringLiteral("/f%1.txt").arg(n)));
        qsizetype handedOnAtFence = -1;
        live.monitor.afterChangesSoFar([&] { handedOnAtFence = live.eventsHandedOn(); });
        QVERIFY(writeFile(live.root + QStringLiteral("/after.txt")));

        QTRY_VERIFY_WITH_TIMEOUT(handedOnAtFence >= 0, 20'000);
        QVERIFY(live.batches.size() > 1); // in pieces, the fence behind the last
        QVERIFY(handedOnAtFence >= count); // a change after the fence may share the last batch
    }

    void liveFileMoves_data()
    {
        QTest::addColumn<bool>("fromOutside");
        QTest::addColumn<bool>("toOutside");
        QTest::addColumn<bool>("thenAnotherChange"); // a file written right after the move
        QTest::addColumn<QString>("reported");       // the watched name whose event is checked
        QTest::addColumn<MonitorEventKind>("kind");
        QTest::addColumn<QString>("previous"); // the old name the event knows, if any
        QTest::newRow("moved in from elsewhere") << true << false << false << "/after.pdf" << MonitorEventKind::created
                                                 << "";
        QTest::newRow("renamed inside, new name") << false << false << false << "/after.pdf"
                                                  << MonitorEventKind::renamed << "/before.pdf";
        QTest::newRow("renamed inside, old name") << false << false << false << "/before.pdf"
                                                  << MonitorEventKind::renamed << "";
        QTest::newRow("moved out to elsewhere") << false << true << false << "/before.pdf" << MonitorEventKind::removed
                                                << "";
        QTest::newRow("moved out, then another file written") << false << true << true << "/before.pdf"
                                                              << MonitorEventKind::removed << "";
    }

    // A file moved in from a folder that is not watched arrives, and one moved out to such a folder is gone;
    // one moved within the watched tree is renamed, and its new name knows the old one.
    void liveFileMoves()
    {
        QFETCH(bool, fromOutside);
        QFETCH(bool, toOutside);
        QFETCH(bool, thenAnotherChange);
        QFETCH(QString, reported);
        QFETCH(MonitorEventKind, kind);
        QFETCH(QString, previous);
        LiveMonitor live;
        QTemporaryDir elsewhere;
        const QString source = (fromOutside ? elsewhere.path() : live.root) + "/before.pdf";
        const QString target = (toOutside ? elsewhere.path() : live.root) + "/after.pdf";
        QVERIFY(writeFile(source));
        QVERIFY(live.start(1));
        live.batches.clear();

        QVERIFY(QFile::rename(source, target));
        if (thenAnotherChange) QVERIFY(writeFile(live.root + "/next.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(!live.batches.isEmpty(), 5000);
        const auto event = std::ranges::find_if(live.batches[0], [&](const MonitorFileEvent &event) {
            return urlPath(event.fileURL) == live.root + reported;
        });
        QVERIFY(event != live.batches[0].cend());
        QCOMPARE(event->kind, kind);
        QCOMPARE(event->previousFileURL ? urlPath(*event->previousFileURL).mid(live.root.size()) : QString(), previous);
    }

    void liveDirectoryMoves_data()
    {
        QTest::addColumn<bool>("outside");
        QTest::newRow("moved out") << true;
        QTest::newRow("renamed inside") << false;
    }

    // A folder moved out or renamed leaves the store's records of its files stale: the folder is rescanned,
    // and a renamed folder's watches follow it.
    void liveDirectoryMoves()
    {
        QFETCH(bool, outside);
        LiveMonitor live;
        QTemporaryDir elsewhere;
        QVERIFY(QDir(live.root).mkpath("d/inner"));
        QVERIFY(live.start(1));
        live.batches.clear();

        const QString target = outside ? elsewhere.path() + "/d" : live.root + "/e";
        QVERIFY(QDir().rename(live.root + "/d", target));
        QTRY_VERIFY_WITH_TIMEOUT(!live.batches.isEmpty(), 5000);
        QCOMPARE(live.batches[0].size(), 1);
        QCOMPARE(live.batches[0][0].kind, MonitorEventKind::rescanRequired);
        QCOMPARE(live.batches[0][0].folderURL, folder(live.root));
        if (outside) return;

        live.batches.clear();
        QVERIFY(writeFile(live.root + "/e/inner/new.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(!live.batches.isEmpty(), 5000);
        QCOMPARE(live.kindsByRelativePath(live.batches[0]).value("/e/inner/new.txt"), MonitorEventKind::created);
    }

    // A tree moved in with hundreds of sibling folders is watched throughout: watching each sibling
    // adds to the watches of the tree while its parent's are still being read.
    void aFolderTreeMovedInIsWatchedThroughout()
    {
        constexpr int siblings = 300;
        LiveMonitor live;
        QTemporaryDir elsewhere;
        for (int i = 0; i < siblings; ++i)
            QVERIFY(QDir(elsewhere.path()).mkpath(QStringLiteral("tree/s%1").arg(i)));
        QVERIFY(live.start(1));
        live.batches.clear();

        QVERIFY(QDir().rename(elsewhere.path() + "/tree", live.root + "/tree"));
        QTRY_VERIFY_WITH_TIMEOUT(!live.batches.isEmpty(), 5000);
        live.batches.clear();
        for (int i = 0; i < siblings; ++i)
            QVERIFY(writeFile(live.root + QStringLiteral("/tree/s%1/new.txt").arg(i)));
        QSet<QString> created;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const QList<MonitorFileEvent> &batch : std::as_const(live.batches))
                    for (const MonitorFileEvent &event : batch)
                        if (event.kind == MonitorEventKind::created) created.insert(urlPath(event.fileURL));
                live.batches.clear();
                return created.size() == siblings;
            },
            5000));
    }

    // Running out of watches marks the folder incomplete with a rescan and one alert; once watches can be
    // added again (retried on update) the folder is complete and a rescan covers the gap.
    void watchLimit()
    {
        auto limit = std::make_shared<std::atomic<int>>(3);
        auto given = std::make_shared<QSet<int>>(); // touched on the watcher's thread only
        FolderMonitor::Options options{.latency = 200ms};
        options.addWatch = [limit, given](int fd, const QByteArray &path, quint32 mask) {
            if (given->size() >= *limit) return -ENOSPC;
            const int wd = ::inotify_add_watch(fd, path.constData(), mask);
            if (wd < 0) return -errno;
            given->insert(wd);
            return wd;
        };
        LiveMonitor live(options);
        for (const char *sub : {"d1", "d2", "d3", "d4"}) QVERIFY(QDir(live.root).mkpath(sub));
        QSignalSpy alerts(&live.monitor, &FolderMonitor::watchLimitReached);

        QVERIFY(live.start(5));
        QTRY_COMPARE_WITH_TIMEOUT(alerts.size(), 1, 5000);
        QCOMPARE(alerts[0][0].toString(), live.root);
        QCOMPARE(live.monitor.incompleteFolders(), QSet<QUrl>{folder(live.root)});
        QTRY_VERIFY_WITH_TIMEOUT(live.batches.size() >= 2, 5000); // the start's rescan and the limit's
        for (const auto &batch : std::as_const(live.batches)) QCOMPARE(batch[0].kind, MonitorEventKind::rescanRequired);
        QVERIFY(!FolderMonitor::watchLimitMessage(live.root, ZavikLanguage::english).contains(u'%'));
        QVERIFY(FolderMonitor::watchLimitMessage(live.root, ZavikLanguage::german).contains(live.root));

        live.batches.clear();
        *limit = 100;
        MonitoredFolder watched;
        watched.url = QUrl::fromLocalFile(live.root);
        live.monitor.update({watched}, {{live.root, 5}});
        QTRY_VERIFY_WITH_TIMEOUT(live.monitor.incompleteFolders().isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!live.batches.isEmpty(), 5000);
        QCOMPARE(live.batches[0][0].kind, MonitorEventKind::rescanRequired);
        QCOMPARE(alerts.size(), 1);

        live.batches.clear();
        for (const char *sub : {"d1", "d2", "d3", "d4"}) QVERIFY(writeFile(live.root + "/" + sub + "/f.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(!live.batches.isEmpty(), 5000);
        QCOMPARE(live.batches[0].size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestFolderMonitor)
#include "tst_folder_monitor.moc"

#include "platform/file_event_flags.h"
#include "scanning/trash_monitor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zavik;
using namespace std::chrono_literals;

class TestTrashMonitor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The home Trash, then per volume .Trash/<uid> under a real .Trash and .Trash-<uid>; links, missing
    // folders and repeats are left out.
    void roots()
    {
        QTemporaryDir directory;
        const QString base = QDir(directory.path()).canonicalPath();
        QDir dir(base);
        for (const char *path : {"home/Trash", "one/.Trash-501", "two/.Trash/501", "three", "four/real/501", "five/real"})
            QVERIFY(dir.mkpath(path));
        QVERIFY(QFile::link(base + "/four/real", base + "/four/.Trash"));      // .Trash through a link
        QVERIFY(QFile::link(base + "/five/real", base + "/five/.Trash-501"));  // the folder itself a link
        QVERIFY(dir.mkpath("two/.Trash-502"));                                 // another user's

        TrashMonitor::Options options;
        options.homeTrash = base + "/home/Trash";
        options.uid = 501;
        options.volumes = [base] {
            return QStringList{base + "/one", base + "/two", base + "/three", base + "/four", base + "/five", base + "/one/"};
        };
        const TrashMonitor monitor({}, options);
        QCOMPARE(monitor.trashRoots(),
                 (QStringList{base + "/home/Trash", base + "/one/.Trash-501", base + "/two/.Trash/501"}));
    }

    void acceptance_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<bool>("accepted");

        const QString bundle = QStringLiteral("/u/.Trash/files/Tool.app");
        QTest::newRow("bundle moved in") << bundle << (FileEventFlag::itemRenamed | FileEventFlag::itemIsDir) << true;
        QTest::newRow("bundle created") << bundle << (FileEventFlag::itemCreated | FileEventFlag::itemIsDir) << true;
        QTest::newRow("extended attributes only") << bundle << FileEventFlag::itemXattrMod << false;
        QTest::newRow("finder info only") << bundle << FileEventFlag::itemFinderInfoMod << false;
        QTest::newRow("modified") << bundle << FileEventFlag::itemModified << true;
        QTest::newRow("inode metadata") << bundle << FileEventFlag::itemInodeMetaMod << true;
        QTest::newRow("must scan, no item flag") << bundle << FileEventFlag::mustScanSubDirs << true;
        QTest::newRow("ids wrapped only") << bundle << FileEventFlag::eventIdsWrapped << false;
        QTest::newRow("neighbour of the root") << "/u/.Trash2/x" << FileEventFlag::itemCreated << false;
        QTest::newRow("the root itself") << "/u/.Trash" << FileEventFlag::itemCreated << true;
    }

    void acceptance()
    {
        QFETCH(QString, path);
        QFETCH(quint32, flags);
        QFETCH(bool, accepted);
        QCOMPARE(TrashMonitor::isAccepted(path, flags, {QStringLiteral("/u/.Trash")}), accepted);
    }

    // A folder moved into the Trash's files reaches the client with its path as reported.
    void liveBundleMovedIn()
    {
        QTemporaryDir directory;
        const QString base = QDir(directory.path()).canonicalPath();
        QVERIFY(QDir(base).mkpath("Trash/files"));
        QVERIFY(QDir(base).mkpath("Tool.app/Contents"));
        QStringList reported;
        TrashMonitor::Options options;
        options.homeTrash = base + "/Trash";
        options.volumes = [] { return QStringList(); };
        options.latency = 50ms;
        TrashMonitor monitor([&](const QString &path) { reported.append(path); }, options);
        QStringList watched;
        QObject::connect(&monitor, &TrashMonitor::watching, [&](const QString &path) { watched.append(path); });
        monitor.updateTrashRoots();
        QCOMPARE(monitor.monitoredPaths(), QSet<QString>{base + "/Trash"});
        // The watches are placed on the monitor's own thread.
        QTRY_COMPARE_WITH_TIMEOUT(watched, QStringList{base + "/Trash"}, 5000);

        QVERIFY(QDir().rename(base + "/Tool.app", base + "/Trash/files/Tool.app"));
        QTRY_VERIFY_WITH_TIMEOUT(!reported.isEmpty(), 5000);
        // Nothing inside the folder is reported.
        QCOMPARE(reported, QStringList{base + "/Trash/files/Tool.app"});
    }

    // A new account has no home Trash (nor, at times, the folder above it) until its first item is trashed.
    // The monitor follows the Trash from the moment it is made: the new Trash itself is reported, so that
    // its first items are looked for, and so is every item trashed after it.
    void homeTrashMadeLater_data()
    {
        QTest::addColumn<QString>("existing"); // what is there at the start, below the test's folder
        QTest::addColumn<QString>("lookout");  // the folder watched for the Trash's arrival
        QTest::newRow("the data folder is there") << QStringLiteral("data") << QStringLiteral("home/.local/share");
        QTest::newRow("only the home folder is there") << QStringLiteral("home") << QStringLiteral("home");
    }
    void homeTrashMadeLater()
    {
        QFETCH(QString, existing);
        QFETCH(QString, lookout);
        QTemporaryDir directory;
        const QString base = QDir(directory.path()).canonicalPath();
        QVERIFY(QDir(base).mkpath(existing));
        QVERIFY(QDir(base).mkpath("Tool"));
        const QString trash = base + "/home/.local/share/Trash";
        if (existing == "data") QVERIFY(QDir(base).mkpath("home/.local/share"));
        QStringList reported;
        TrashMonitor::Options options;
        options.homeTrash = trash;
        options.volumes = [] { return QStringList(); };
        options.latency = 50ms;
        TrashMonitor monitor([&](const QString &path) { reported.append(path); }, options);
        QStringList watched;
        QObject::connect(&monitor, &TrashMonitor::watching, [&](const QString &path) { watched.append(path); });
        monitor.updateTrashRoots();
        QVERIFY(monitor.monitoredPaths().isEmpty());

        // The watches are placed on the monitor's own thread: the Trash is made once the lookout's is.
        QTRY_COMPARE_WITH_TIMEOUT(watched, QStringList{base + '/' + lookout}, 5000);
        QVERIFY(QDir(base).mkpath("home/.local/share/Trash/files"));
        QTRY_VERIFY_WITH_TIMEOUT(reported.contains(trash), 5000);
        QCOMPARE(monitor.monitoredPaths(), QSet<QString>{trash});

        reported.clear();
        QTRY_VERIFY_WITH_TIMEOUT(watched.contains(trash), 5000);
        QVERIFY(QDir().rename(base + "/Tool", trash + "/files/Tool.desktop"));
        QTRY_VERIFY_WITH_TIMEOUT(reported.contains(trash + "/files/Tool.desktop"), 5000);
    }
};

QTEST_GUILESS_MAIN(TestTrashMonitor)
#include "tst_trash_monitor.moc"

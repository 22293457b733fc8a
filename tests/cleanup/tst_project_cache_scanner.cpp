/*
 * Checks which build and dependency folders ProjectCacheScanner finds below watched folders, which
 * project each is credited to, and how its files and bytes are counted. Every row builds a tree
 * whose file contents set the sizes, so the expected totals can be read off the row itself. Each
 * record found is turned into one line of text with cache, project, file count and bytes, and the
 * lines are compared in order.
 */
#include "cleanup/project_cache_scanner.h"
#include "cleanup/support_fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace zavik;

class ProjectCacheScannerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scan_data()
    {
        // Tree entries: "folder/", "file=content", "link->target", relative to the fixture. Folders:
        // "!" marks a disabled one. Found caches as "cache@project files/bytes".
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QStringList>("folders");
        // The token is cancelled before the scan starts, so a cancelled row expects nothing at
        // all.
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QStringList>("found");

        const QStringList watched{"w"};
        // The marker sits in the watched folder itself, so the search has to begin there and not
        // with its children. The content 123 counts as 3 bytes.
        QTest::newRow("a watched folder that is a project")
            << QStringList{"w/package.json=", "w/node_modules/a=123"} << watched << false
            << QStringList{"w/node_modules@w 1/3"};
        // The dist inside node_modules is only counted as part of it, with its 2 bytes. docs has
        // no marker of its own, so its build folder belongs to the nearest project above, w/app.
        QTest::newRow("caches at any depth, none inside a cache")
            << QStringList{"w/app/package.json=", "w/app/node_modules/somepkg/dist/x=12", "w/app/dist/y=1234",
                           "w/app/docs/build/z=1"}
            << watched << false
            << QStringList{"w/app/dist@w/app 1/4", "w/app/node_modules@w/app 1/2", "w/app/docs/build@w/app 1/1"};
        // A marker inside a cache starts a project of its own, so its dist is listed as well. Its
        // 2 bytes then count twice: within the 5 + 2 = 7 of node_modules and again on their own
        // line.
        QTest::newRow("a package with its own marker inside a watched project")
            << QStringList{"w/package.json=", "w/node_modules/somepkg/package.json=12345",
                           "w/node_modules/somepkg/dist/x=12"}
            << watched << false
            << QStringList{"w/node_modules@w 2/7", "w/node_modules/somepkg/dist@w/node_modules/somepkg 1/2"};
        // Names match in any case, but the record keeps the spelling found on disk.
        QTest::newRow("names in any case")
            << QStringList{"w/p/go.mod=", "w/p/Build/a=1", "w/p/DIST/b=22"} << watched << false
            << QStringList{"w/p/DIST@w/p 1/2", "w/p/Build@w/p 1/1"};
        // Here the marker is a folder, recognised by its ending. The project below .config has a
        // marker and a cache too, and is left out only because the search does not enter hidden
        // folders.
        QTest::newRow("a project file marks a project; hidden folders are not searched")
            << QStringList{"w/x/MyApp.xcodeproj/", "w/x/build/a=1", "w/.config/q/package.json=",
                           "w/.config/q/dist/a=1"}
            << watched << false << QStringList{"w/x/build@w/x 1/1"};
        QTest::newRow("an empty cache") << QStringList{"w/p/Cargo.toml=", "w/p/build/"} << watched << false
                                        << QStringList{"w/p/build@w/p 0/0"};
        // Only m.js counts, with 3 bytes. The link named up leads back to the watched folder, so
        // following it would go round in circles.
        QTest::newRow("hidden entries and links are not counted")
            << QStringList{"w/p/package.json=", "w/p/node_modules/.bin/tool=12345",
                           "w/p/node_modules/.package-lock.json=12345", "w/p/node_modules/m.js=123",
                           "w/p/node_modules/link->w/p/node_modules/m.js", "w/p/node_modules/up->w"}
            << watched << false << QStringList{"w/p/node_modules@w/p 1/3"};
        // The 9 bytes of big lead. The other two tie at 2 bytes, and comparing the numbers in the
        // paths puts app9 before app10, where plain text order would not.
        QTest::newRow("larger first, then numeric path order")
            << QStringList{"w/app10/package.json=", "w/app10/dist/a=12", "w/app9/package.json=", "w/app9/dist/a=12",
                           "w/big/package.json=", "w/big/target/a=123456789"}
            << watched << false
            << QStringList{"w/big/target@w/big 1/9", "w/app9/dist@w/app9 1/2", "w/app10/dist@w/app10 1/2"};
        // Each watched folder is searched for itself and the results are not merged, so anyone
        // adding up the totals counts such a cache twice.
        QTest::newRow("overlapping folders list a cache twice")
            << QStringList{"w/p/package.json=", "w/p/dist/a=1"} << QStringList{"w", "w/p"} << false
            << QStringList{"w/p/dist@w/p 1/1", "w/p/dist@w/p 1/1"};
        QTest::newRow("a disabled folder") << QStringList{"w/package.json=", "w/dist/a=1"} << QStringList{"!w"}
                                           << false << QStringList{};
        QTest::newRow("cancelled") << QStringList{"w/package.json=", "w/dist/a=1"} << watched << true
                                   << QStringList{};
    }

    void scan()
    {
        QFETCH(QStringList, tree);
        QFETCH(QStringList, folders);
        QFETCH(bool, cancelled);
        QFETCH(QStringList, found);

        QTemporaryDir dir;
        // Ends with a slash here, so cutting off base.size() characters leaves a relative path
        // without one at its front.
        const QString base = QDir(dir.path()).canonicalPath() + '/';
        support::buildTree(base, tree);
        QList<MonitoredFolder> watched;
        for (const QString &folder : folders) {
            // startsWith gives 0 or 1, which mid takes as the starting position: !w becomes w, and
            // w stays whole.
            MonitoredFolder monitored = MonitoredFolder::transient(QUrl::fromLocalFile(base + folder.mid(folder.startsWith('!'))));
            monitored.isEnabled = !folder.startsWith('!');
            watched.append(monitored);
        }
        CancellationToken token;
        if (cancelled) token.cancel();

        QStringList actual;
        for (const ProjectCacheRecord &record : ProjectCacheScanner().scan(watched, token)) {
            QCOMPARE(record.cacheName, record.cacheURL.fileName());
            // Holds for an empty cache too, so the date cannot depend on finding a file inside.
            QVERIFY(record.modifiedAt.has_value());
            // Both paths go in with a single call, so a percent sign in the first cannot be
            // mistaken for the place of the second.
            actual.append(QStringLiteral("%1@%2 %3/%4")
                              .arg(record.id().mid(base.size()), record.projectRootURL.toLocalFile().mid(base.size()))
                              .arg(record.fileCount)
                              .arg(record.totalBytes));
        }
        QCOMPARE(actual, found);
    }
};

QTEST_GUILESS_MAIN(ProjectCacheScannerTest)
#include "tst_project_cache_scanner.moc"

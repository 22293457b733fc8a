/*
 * Checks which folders EmptyFolderScanner reports as empty, under which root and in which order,
 * and what folderIsEmpty answers for a single path. Each row builds a small tree in a temporary
 * folder and runs the scanner with an invented environment: its own mount table, home folder,
 * media folders and user folders. The results are cut back to paths relative to the fixture and
 * compared as an ordered list, so a change in sorting fails as surely as a wrong folder.
 */
#include "cleanup/empty_folder_scanner.h"
#include "cleanup/support_fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace zavik;

class EmptyFolderScannerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scan_data()
    {
        // Tree entries: "folder/", "file", "link->target"; paths relative to the fixture, roots too
        // (an absolute root stays as it is). Found folders as "folder@root".
        QTest::addColumn<QStringList>("tree");
        // The order of the roots counts: the rows on nested roots differ in nothing else.
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QStringList>("found");

        const QStringList none;
        // The root is refused outright, so the test does not walk the real disk.
        QTest::newRow("the whole disk") << QStringList{"r/e/"} << QStringList{"/"} << none << false << none;
        QTest::newRow("a file") << QStringList{"r"} << QStringList{"r"} << none << false << none;
        QTest::newRow("a missing root") << none << QStringList{"r"} << none << false << none;
        // For this and the next two rows the refusal comes from the environment set up in scan(),
        // where net, media and image are mount points. The empty folder inside each would
        // otherwise be reported.
        QTest::newRow("a network volume") << QStringList{"net/e/"} << QStringList{"net"} << none << false << none;
        QTest::newRow("a removable volume") << QStringList{"media/e/"} << QStringList{"media"} << none << false
                                            << none;
        QTest::newRow("a loop-device image") << QStringList{"image/e/"} << QStringList{"image"} << none << false
                                             << none;
        // A root is never reported itself, even when it is empty.
        QTest::newRow("an empty root") << QStringList{"r/"} << QStringList{"r"} << none << false << none;
        // The exclusion lies above the root and still covers everything below it.
        QTest::newRow("a root inside an excluded folder")
            << QStringList{"x/r/e/"} << QStringList{"x/r"} << QStringList{"x"} << false << none;
        QTest::newRow("inside the settings folder")
            << QStringList{"home/.config/e/"} << QStringList{"home/.config"} << none << false << none;
        // Desktop is just as empty as e but is listed among the user folders, so only e is
        // reported.
        QTest::newRow("named user folders stay")
            << QStringList{"home/Desktop/", "home/e/"} << QStringList{"home"} << none << false
            << QStringList{"home/e@home"};
        // A hidden file keeps r/a from being empty, while the hidden folder .cache is itself
        // reported. The empty .git is not, yet it still counts as content of r/p.
        QTest::newRow("hidden entries count, .git is cut off")
            << QStringList{"r/a/.directory", "r/b/.cache/", "r/p/.git/"} << QStringList{"r"} << none << false
            << QStringList{"r/b/.cache@r"};
        // Only the innermost folder is reported: A contains B and so is not empty yet.
        QTest::newRow("a folder holding only an empty folder")
            << QStringList{"r/A/B/"} << QStringList{"r"} << none << false << QStringList{"r/A/B@r"};
        // Comparing paths as bare text would let r/Apps also exclude r/Apps Extra; the match has
        // to end at a folder boundary.
        QTest::newRow("an excluded folder beside a longer name")
            << QStringList{"r/Apps/", "r/Apps Extra/e/"} << QStringList{"r"} << QStringList{"r/Apps"} << false
            << QStringList{"r/Apps Extra/e@r"};
        // A folder reachable from two roots appears once, under the root that comes later in the
        // list: R/S here, R in the next row.
        QTest::newRow("nested roots, outer first") << QStringList{"R/S/E/"} << QStringList{"R", "R/S"} << none
                                                   << false << QStringList{"R/S/E@R/S"};
        QTest::newRow("nested roots, inner first") << QStringList{"R/S/E/"} << QStringList{"R/S", "R"} << none
                                                   << false << QStringList{"R/S/E@R"};
        // Depth decides first, so r/a/b/c leads. Between equally deep folders the numbers in the
        // names are compared as numbers, which puts b2 before b10.
        QTest::newRow("deepest first, then numeric names")
            << QStringList{"r/b10/", "r/a/x/", "r/b2/", "r/a/b/c/"} << QStringList{"r"} << none << false
            << QStringList{"r/a/b/c@r", "r/a/x@r", "r/b2@r", "r/b10@r"};
        // The file keep makes sure r is not empty for another reason; the link is neither followed
        // nor reported as a folder.
        QTest::newRow("a link to an empty folder") << QStringList{"target/", "r/link->target", "r/keep"}
                                                   << QStringList{"r"} << none << false << none;
        QTest::newRow("cancelled") << QStringList{"r/e/"} << QStringList{"r"} << none << true << none;
    }

    void scan()
    {
        QFETCH(QStringList, tree);
        QFETCH(QStringList, roots);
        QFETCH(QStringList, excluded);
        QFETCH(bool, cancelled);
        QFETCH(QStringList, found);

        QTemporaryDir dir;
        // Resolved first, so that a symbolic link in the path of the temporary folder cannot make
        // the mount points and the scanned paths disagree.
        const QString base = QDir(dir.path()).canonicalPath();
        const auto at = [&](const QString &relative) {
            return relative.startsWith('/') ? relative : base + '/' + relative;
        };
        support::buildTree(base + '/', tree);
        const QByteArray top = QFile::encodeName(base);
        EmptyFolderScanner::Environment environment;
        // The mount points must be built from the same base as the roots, in the file system's own
        // bytes. The entry for / makes the rest of the fixture count as an ordinary local disk.
        environment.mounts = [&] {
            return QList<MountEntry>{{"/dev/sda1", "/", "ext4"},
                                     {"server:/export", top + "/net", "nfs4"},
                                     {"/dev/sdb1", top + "/media", "vfat"},
                                     {"/dev/loop3", top + "/image", "ext4"}};
        };
        environment.homeFolder = at("home");
        // The fixture's "media" folder stands in for the user's media folder, which tests cannot create.
        environment.mediaFolders = QStringList{at("media")};
        environment.userFolders = QStringList{at("home/Desktop")};
        const EmptyFolderScanner scanner(environment);

        QList<QUrl> rootURLs, excludedURLs;
        for (const QString &root : roots) rootURLs.append(QUrl::fromLocalFile(at(root)));
        for (const QString &folder : excluded) excludedURLs.append(QUrl::fromLocalFile(at(folder)));
        CancellationToken token;
        if (cancelled) token.cancel();

        QStringList actual;
        for (const EmptyFolderRecord &record : scanner.scan(rootURLs, excludedURLs, token)) {
            QVERIFY(record.modifiedAt.has_value());
            // Cuts off the base and the slash after it, turning the full path of a folder into
            // r/a/x as the rows write it.
            actual.append(record.id().mid(base.size() + 1) + '@' + record.rootURL.toLocalFile().mid(base.size() + 1));
        }
        QCOMPARE(actual, found);
    }

    // What the clean-up asks right before it moves a folder.
    void folderIsEmpty()
    {
        QTemporaryDir dir;
        const QString base = dir.path() + '/';
        support::buildTree(base, {"empty/", "hidden/.directory", "full/a.txt", "link->empty"});
        // The qualifier is needed: this test slot has the same name and would hide the function.
        // The answer has three values, and nullopt means the folder could not be judged, which is
        // not the same as holding something.
        QCOMPARE(zavik::folderIsEmpty(base + "empty"), std::optional(true));
        QCOMPARE(zavik::folderIsEmpty(base + "hidden"), std::optional(false));
        QCOMPARE(zavik::folderIsEmpty(base + "full"), std::optional(false));
        QCOMPARE(zavik::folderIsEmpty(base + "missing"), std::nullopt);
        QCOMPARE(zavik::folderIsEmpty(base + "link"), std::nullopt); // never through a link
    }
};

QTEST_GUILESS_MAIN(EmptyFolderScannerTest)
#include "tst_empty_folder_scanner.moc"

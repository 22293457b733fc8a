#include "model/cancellation_token.h"
#include "model/standardized_path.h"

#include <QDir>
#include <QTest>

using namespace zavik;

class TestStandardizedPath : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standardizesPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QString home = QDir::homePath();
        QTest::newRow("clean") << "/a/b"
                               << "/a/b";
        QTest::newRow("trailing slash") << "/a/b/"
                                        << "/a/b";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("doubled separators") << "//a///b//"
                                            << "/a/b";
        QTest::newRow("single dots") << "/a/./b/."
                                     << "/a/b";
        QTest::newRow("double dots") << "/a/b/../c"
                                     << "/a/c";
        QTest::newRow("double dots past the root") << "/../../a"
                                                   << "/a";
        QTest::newRow("only double dots") << "/a/.."
                                          << "/";
        QTest::newRow("dots inside names stay") << "/a/..b/c.d/..."
                                                << "/a/..b/c.d/...";
        QTest::newRow("tilde") << "~" << home;
        QTest::newRow("tilde with path and slash") << "~/Docs/" << home + "/Docs";
        QTest::newRow("tilde of a user stays") << "~other/x"
                                               << "~other/x";
        QTest::newRow("relative keeps double dots") << "a/../b/./c/"
                                                    << "a/../b/c";
        QTest::newRow("relative leading dot") << "./a"
                                              << "a";
    }

    void standardizesPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(standardizedPath(path), expected);
    }

    void standardizesURLs()
    {
        QCOMPARE(standardizedPath(QUrl::fromLocalFile(QStringLiteral("/w/./x/../a b.pdf"))),
                 QStringLiteral("/w/a b.pdf"));
        QCOMPARE(standardizedFileURL(QUrl(QStringLiteral("file:///w/./x/../a.pdf"))),
                 QUrl(QStringLiteral("file:///w/a.pdf")));
    }

    void testsFolderContainment_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("under");
        QTest::newRow("same") << "/r/a"
                              << "/r/a" << true;
        QTest::newRow("child") << "/r/a/x"
                               << "/r/a" << true;
        QTest::newRow("deep") << "/r/a/x/y/z"
                              << "/r/a" << true;
        QTest::newRow("sibling sharing a prefix") << "/r/ab"
                                                  << "/r/a" << false;
        QTest::newRow("letter case differs") << "/r/A/x"
                                             << "/r/a" << false;
        QTest::newRow("parent") << "/r"
                                << "/r/a" << false;
    }

    void testsFolderContainment()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, under);
        QCOMPARE(isPathUnder(path, folder), under);
    }

    void cancellationIsSharedByCopies()
    {
        const CancellationToken token;
        const CancellationToken copy = token;
        QVERIFY(!copy.isCancelled());
        token.cancel();
        QVERIFY(copy.isCancelled());
        QVERIFY(!CancellationToken().isCancelled());
    }
};

QTEST_GUILESS_MAIN(TestStandardizedPath)
#include "tst_standardized_path.moc"

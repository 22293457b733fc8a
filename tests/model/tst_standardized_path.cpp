/*
 * Checks the path helpers that bring different spellings of one location to a single form, the
 * folder containment test that works on such paths, and the shared state of CancellationToken.
 * Strings go through standardizedPath(), which also expands the home folder; URLs go through
 * standardizedFileURL(), which is held to QUrl's own normalizing. Containment is tested on paths
 * that are already clean.
 */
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
        // Read at run time, so the tilde rows hold for whichever user runs the test.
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
        // There is nothing above the root, so the surplus ".." segments are dropped and "/../../a"
        // becomes "/a".
        QTest::newRow("double dots past the root") << "/../../a"
                                                   << "/a";
        // Going up from "/a" leaves the root itself, not an empty path.
        QTest::newRow("only double dots") << "/a/.."
                                          << "/";
        // Only a whole segment of one or two dots has a meaning; "..b", "c.d" and "..." are
        // ordinary names.
        QTest::newRow("dots inside names stay") << "/a/..b/c.d/..."
                                                << "/a/..b/c.d/...";
        QTest::newRow("tilde") << "~" << home;
        QTest::newRow("tilde with path and slash") << "~/Docs/" << home + "/Docs";
        // Only a bare "~" or "~/" means the home folder, so "~other/x" is left as a relative path.
        QTest::newRow("tilde of a user stays") << "~other/x"
                                               << "~other/x";
        // In a relative path ".." is kept, while "." segments and the trailing slash still go:
        // "a/../b/./c/" becomes "a/../b/c".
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
        // The result is a path and not a URL, so the space stays a space instead of becoming
        // "%20".
        QCOMPARE(standardizedPath(QUrl::fromLocalFile(QStringLiteral("/w/./x/../a b.pdf"))),
                 QStringLiteral("/w/a b.pdf"));
        QCOMPARE(standardizedFileURL(QUrl(QStringLiteral("file:///w/./x/../a.pdf"))),
                 QUrl(QStringLiteral("file:///w/a.pdf")));
    }

    // A URL taken as it is must be exactly what normalizing it would give.
    void fileURLsMatchNormalizing_data()
    {
        QTest::addColumn<QUrl>("url");
        const auto local = [](const char *path) { return QUrl::fromLocalFile(QString::fromUtf8(path)); };
        QTest::newRow("clean") << local("/w/x/a.pdf");
        QTest::newRow("root") << local("/");
        QTest::newRow("dot segment") << local("/w/./a.pdf");
        QTest::newRow("double dots") << local("/w/x/../a.pdf");
        QTest::newRow("trailing double dots") << local("/w/x/..");
        QTest::newRow("trailing dot") << local("/w/x/.");
        QTest::newRow("doubled slash") << local("/w//a.pdf");
        QTest::newRow("folder") << local("/w/x/");
        QTest::newRow("folder with a doubled slash") << local("/w/x//");
        QTest::newRow("folder ending in a dot") << local("/w/x/./");
        QTest::newRow("dots inside names") << local("/w/..a/b../.c/a..pdf");
        QTest::newRow("space, percent and hash") << local("/w/100% sure #1.txt");
        QTest::newRow("escaped dots") << QUrl(QStringLiteral("file:///w/%2E%2E/a.pdf"));
        QTest::newRow("non-Latin") << local("/w/Übersicht/日本語.txt");
        QTest::newRow("with a host") << QUrl(QStringLiteral("file://server/share/./a.txt"));
        // A URL of another scheme has to give the same result as normalizing too, although the
        // function is named for files.
        QTest::newRow("not a file") << QUrl(QStringLiteral("https://example.com/a//b/../c"));
    }

    void fileURLsMatchNormalizing()
    {
        QFETCH(QUrl, url);
        // The expected value is computed by QUrl, so a row needs only its input and no spelling of
        // the result.
        const QUrl normalized = url.adjusted(QUrl::NormalizePathSegments);
        QCOMPARE(standardizedFileURL(url), normalized);
        // Compares the encoded text as well, so the two must agree character by character and not
        // just as equal QUrl values.
        QCOMPARE(standardizedFileURL(url).toString(QUrl::FullyEncoded), normalized.toString(QUrl::FullyEncoded));
    }

    void testsFolderContainment_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("under");
        // A folder counts as being under itself.
        QTest::newRow("same") << "/r/a"
                              << "/r/a" << true;
        QTest::newRow("child") << "/r/a/x"
                               << "/r/a" << true;
        QTest::newRow("deep") << "/r/a/x/y/z"
                              << "/r/a" << true;
        // "/r/ab" begins with the text "/r/a", so a plain prefix test would accept it; the match
        // has to end at a separator.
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
        // cancel() can be called on a const token because the state lies behind it, shared with
        // the copy made earlier. The new token below shows that this state is not global.
        token.cancel();
        QVERIFY(copy.isCancelled());
        QVERIFY(!CancellationToken().isCancelled());
    }
};

QTEST_GUILESS_MAIN(TestStandardizedPath)
#include "tst_standardized_path.moc"

/*
 * Checks that the parent folder of a file URL is taken after its path is standardized, with a
 * table row for each shape of path.
 */
#include "engine/plan_paths.h"

#include <QtTest>

using namespace zavik::engine;

class TestPlanPaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Where the execution and its undo make a missing folder: the parent of the standardized path.
    void standardizedParentOfAFileURL_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("parent");
        const auto local = [](const char *path) { return QUrl::fromLocalFile(QString::fromUtf8(path)); };
        QTest::newRow("plain") << local("/w/x/a.pdf") << QStringLiteral("/w/x");
        QTest::newRow("dot segments") << local("/w/./x/../y/a.pdf") << QStringLiteral("/w/y");
        // The slash is dropped before the parent is taken: /w/x/ becomes /w/x, whose parent is /w.
        QTest::newRow("trailing slash") << local("/w/x/") << QStringLiteral("/w");
        // At the root the parent is a slash, not an empty string.
        QTest::newRow("item at the root") << local("/a.pdf") << QStringLiteral("/");
    }

    void standardizedParentOfAFileURL()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, parent);
        QCOMPARE(standardizedParentPath(url), parent);
    }
};

QTEST_GUILESS_MAIN(TestPlanPaths)
#include "tst_plan_paths.moc"

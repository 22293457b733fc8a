/*
 * Checks that tagNamesByURL() joins assignments to tags by identifier and groups the tag names
 * under each file's URL. Different spellings of one file must meet under one key, with the names
 * in assignment order.
 */
#include "model/tag_names_by_url.h"

#include <QTest>

using namespace zavik;

class TestTagNamesByURL : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesPerFile_data()
    {
        QTest::addColumn<QList<ZavikTag>>("tags");
        QTest::addColumn<QList<FileTagAssignment>>("assignments");
        QTest::addColumn<QStringList>("namesOfA"); // the names on /d/a.txt

        const ZavikTag work{QUuid::createUuid(), QStringLiteral("Work"), ZavikTagColor::blue};
        const ZavikTag home{QUuid::createUuid(), QStringLiteral("Home"), ZavikTagColor::rose};
        // Has the identifier of "Work" under another name, to show that the first tag listed wins.
        const ZavikTag sameID{work.id, QStringLiteral("Impostor"), ZavikTagColor::teal};
        const QUrl a = QUrl::fromLocalFile(QStringLiteral("/d/a.txt"));
        const auto on = [](const QUrl &url, const QUuid &tag) {
            return FileTagAssignment{QUuid::createUuid(), url, tag};
        };

        QTest::newRow("one file under two spellings, in assignment order")
            << QList<ZavikTag>{work, home}
            << QList<FileTagAssignment>{on(QUrl(QStringLiteral("file:///d/./a.txt")), home.id), on(a, work.id)}
            << QStringList{QStringLiteral("Home"), QStringLiteral("Work")};
        // The assignment points to a random identifier that no tag has. The file still gets its
        // key, with an empty list as the value.
        QTest::newRow("only a deleted tag leaves an empty list")
            << QList<ZavikTag>{work} << QList<FileTagAssignment>{on(a, QUuid::createUuid())} << QStringList{};
        QTest::newRow("a shared identifier is named by the first tag")
            << QList<ZavikTag>{work, sameID} << QList<FileTagAssignment>{on(a, work.id)}
            << QStringList{QStringLiteral("Work")};
    }
    void namesPerFile()
    {
        QFETCH(QList<ZavikTag>, tags);
        QFETCH(QList<FileTagAssignment>, assignments);
        QFETCH(QStringList, namesOfA);
        const QHash<QUrl, QStringList> names = tagNamesByURL(assignments, tags);
        // Comparing the whole key list also proves that "/d/./a.txt" left no second entry. With a
        // single key, QHash's unspecified order does not matter.
        QCOMPARE(names.keys(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/d/a.txt"))});
        QCOMPARE(names.value(QUrl::fromLocalFile(QStringLiteral("/d/a.txt"))), namesOfA);
    }
};

QTEST_GUILESS_MAIN(TestTagNamesByURL)
#include "tst_tag_names_by_url.moc"

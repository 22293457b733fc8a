#include "platform/directory_listing.h"
#include "support_tree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zavik;
using support::writeFile;

class TestDirectoryNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesWhereReadingIsCheaper_data()
    {
        QTest::addColumn<QString>("path"); // inside the test's folder
        QTest::addColumn<int>("lookups");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QStringList>("names");
        // Every entry counts, a dangling link too: an existence test would find it.
        QTest::newRow("small folder") << "small" << 16 << true << QStringList{"a.txt", "b.txt", "dangling"};
        QTest::newRow("no folder there") << "missing" << 16 << true << QStringList{};
        QTest::newRow("under a missing folder") << "missing/deeper" << 16 << true << QStringList{};
        QTest::newRow("a file, not a folder") << "small/a.txt" << 16 << true << QStringList{};
        // Hundreds of entries for a single test: testing it is cheaper than reading them all.
        QTest::newRow("large folder, one lookup") << "large" << 1 << false << QStringList{};
    }

    void namesWhereReadingIsCheaper()
    {
        QFETCH(QString, path);
        QFETCH(int, lookups);
        QFETCH(bool, answered);
        QFETCH(QStringList, names);
        QTemporaryDir root;
        writeFile(root.filePath(QStringLiteral("small/a.txt")), "a");
        writeFile(root.filePath(QStringLiteral("small/b.txt")), "b");
        QFile::link(QStringLiteral("nowhere"), root.filePath(QStringLiteral("small/dangling")));
        for (int i = 0; i < 300; ++i)
            writeFile(root.filePath(QStringLiteral("large/file-with-a-longer-name-%1.txt").arg(i)), "x");

        const auto found = directoryNamesIfCheaper(QFile::encodeName(root.filePath(path)), lookups);
        QCOMPARE(found.has_value(), answered);
        if (!found) return;
        QStringList listed;
        for (const QByteArray &name : *found)
            listed.append(QString::fromUtf8(name));
        listed.sort();
        QCOMPARE(listed, names);
    }

    void largeFolderListsEveryName()
    {
        QTemporaryDir root;
        for (int i = 0; i < 300; ++i)
            writeFile(root.filePath(QStringLiteral("large/f%1").arg(i)), "x");
        const auto found = directoryNamesIfCheaper(QFile::encodeName(root.filePath(QStringLiteral("large"))), 400);
        QVERIFY(found);
        QCOMPARE(found->size(), 300);
        QVERIFY(found->contains("f299"));
    }
};

QTEST_GUILESS_MAIN(TestDirectoryNames)
#include "tst_directory_names.moc"

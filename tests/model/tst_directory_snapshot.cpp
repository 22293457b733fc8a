#include "model/directory_snapshot.h"

#include <QTest>

using namespace zavik;

class TestDirectorySnapshot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entriesRoundTrip()
    {
        FileRecord record;
        record.url = QUrl::fromLocalFile(QStringLiteral("/r/a/f.txt"));
        record.name = QStringLiteral("f.txt");
        record.fileExtension = QStringLiteral("txt");
        record.folderURL = QUrl::fromLocalFile(QStringLiteral("/r"));
        for (const DirectorySnapshotEntry &entry :
             {DirectorySnapshotEntry::fileEntry(record), DirectorySnapshotEntry::subdirectoryEntry("/r/a/sub")}) {
            const QJsonObject json = entry.toJson();
            QCOMPARE(json.size(), 1);
            QVERIFY(json.begin()->toObject().contains(QStringLiteral("_0")));
            QCOMPARE(DirectorySnapshotEntry::fromJson(json), entry);
        }
        QCOMPARE(DirectorySnapshotEntry::subdirectoryEntry("/r/a").toJson(),
                 (QJsonObject{{"subdirectory", QJsonObject{{"_0", "/r/a"}}}}));
    }

    void readingRejectsMalformedEntries_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("detail");
        const QJsonObject path{{"_0", "/r/a"}};
        const QString keyCount = QStringLiteral("Invalid number of keys found, expected one.");
        QTest::newRow("both cases") << QJsonObject{{"file", path}, {"subdirectory", path}} << keyCount;
        QTest::newRow("neither case") << QJsonObject{{"other", path}} << keyCount;
        QTest::newRow("missing value") << QJsonObject{{"subdirectory", QJsonObject{{"x", 1}}}}
                                       << QStringLiteral("No value associated with key \"_0\".");
    }

    void readingRejectsMalformedEntries()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, detail);
        const auto decoded = DirectorySnapshotEntry::fromJson(json);
        QVERIFY(!decoded);
        QVERIFY2(decoded.error().description().contains(detail), qPrintable(decoded.error().description()));
    }

    void unknownKeysAreIgnored()
    {
        const QJsonObject json{{"subdirectory", QJsonObject{{"_0", "/r/a"}, {"extra", 1}}}, {"note", "x"}};
        QCOMPARE(DirectorySnapshotEntry::fromJson(json), DirectorySnapshotEntry::subdirectoryEntry("/r/a"));
    }
};

QTEST_GUILESS_MAIN(TestDirectorySnapshot)
#include "tst_directory_snapshot.moc"

#include "model/app_residual_record.h"

#include <QJsonArray>
#include <QTest>

using namespace zavik;

namespace {

using Kind = AppResidualItem::LocationKind;

AppResidualItem item(const QString &path, qint64 bytes = 0)
{
    return AppResidualItem{QUrl::fromLocalFile(path),
                           Kind::caches,
                           bytes,
                           1,
                           std::nullopt,
                           AppResidualMatchConfidence::high,
                           AppResidualMatchReason::exactBundleIdentifier};
}

QStringList paths(const QList<AppResidualItem> &items)
{
    QStringList list;
    for (const AppResidualItem &each : items)
        list.append(each.url.path());
    return list;
}

QJsonObject itemObject()
{
    return {{"url", "file:///home/u/.cache/com.example.tool"},
            {"locationKind", "Caches"},
            {"byteSize", 42},
            {"fileCount", 3}};
}

} // namespace

class AppResidualRecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void codingRoundTrips()
    {
        AppResidualItem full = item("/home/u/.config/Example Tool", 1024);
        full.locationKind = Kind::transientCaches;
        full.modifiedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
        full.matchConfidence = AppResidualMatchConfidence::low;
        full.matchReason = AppResidualMatchReason::nameToken;
        const AppResidualRecord record{"com.example.tool", "Example Tool", {full, item("/home/u/.cache/x")}};

        const QJsonObject json = record.toJson();
        QCOMPARE(json.keys(), QStringList({"bundleIdentifier", "displayName", "items"}));
        const QJsonObject first = json.value("items").toArray().at(0).toObject();
        QCOMPARE(first.value("locationKind").toString(), QString("Transient Caches"));
        QCOMPARE(first.value("matchReason").toString(), QString("nameToken"));
        QVERIFY(!json.value("items").toArray().at(1).toObject().contains("modifiedAt"));
        QCOMPARE(AppResidualRecord::fromJson(json).value(), record);
    }

    void decodingDefaults()
    {
        const auto decoded = AppResidualItem::fromJson(itemObject());
        QVERIFY(decoded);
        QCOMPARE(decoded->matchConfidence, AppResidualMatchConfidence::high);
        QCOMPARE(decoded->matchReason, AppResidualMatchReason::exactBundleIdentifier);
        QVERIFY(!decoded->modifiedAt);
        QCOMPARE(decoded->id(), QString("/home/u/.cache/com.example.tool"));
    }

    void decodingRefuses_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("path");

        for (const char *key : {"url", "locationKind", "byteSize", "fileCount"}) {
            QJsonObject without = itemObject();
            without.remove(key);
            QTest::addRow("item without %s", key) << without << QString(key);
        }
        QJsonObject kind = itemObject();
        kind.insert("locationKind", "Library");
        QTest::newRow("an unknown location kind") << kind << "locationKind";
        QJsonObject confidence = itemObject();
        confidence.insert("matchConfidence", "certain");
        QTest::newRow("an unknown confidence") << confidence << "matchConfidence";
        for (const char *key : {"bundleIdentifier", "displayName", "items"}) {
            QJsonObject record{{"bundleIdentifier", "a.b.c"}, {"displayName", "C"}, {"items", QJsonArray{}}};
            record.remove(key);
            QTest::addRow("record without %s", key) << record << QString(key);
        }
    }

    void decodingRefuses()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, path);
        const bool isRecord = !json.contains("url") && !json.contains("locationKind");
        const auto error =
            isRecord ? AppResidualRecord::fromJson(json).error() : AppResidualItem::fromJson(json).error();
        QCOMPARE(error.codingPath.join('/'), path);
    }

    void equalityCoversEveryField()
    {
        AppResidualItem dated = item("/c/a");
        dated.modifiedAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
        QVERIFY(item("/c/a") == item("/c/a"));
        QVERIFY(!(dated == item("/c/a")));
        QCOMPARE(qHash(item("/c/a"), 0), qHash(item("/c/a"), 0));

        const AppResidualScanTarget named{"a.b.c", "C", QString("c")};
        QVERIFY(!(named == AppResidualScanTarget{"a.b.c", "C", std::nullopt}));
        QVERIFY(!(named == AppResidualScanTarget{"a.b.c", "C", QString()}));
    }

    void itemOrder_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("ordered");
        QTest::newRow("numbers by value")
            << QStringList{"/c/Cache 10", "/c/Cache 2"} << QStringList{"/c/Cache 2", "/c/Cache 10"};
        QTest::newRow("letter case ignored")
            << QStringList{"/p/b.plist", "/p/A.plist"} << QStringList{"/p/A.plist", "/p/b.plist"};
    }

    void itemOrder()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, ordered);
        QList<AppResidualItem> items;
        for (const QString &path : given)
            items.append(item(path));
        sortInItemOrder(items);
        QCOMPARE(paths(items), ordered);
    }

    void itemOrderIsStable()
    {
        // Equal paths under the comparison keep their order of discovery.
        QList<AppResidualItem> items{item("/c/same", 1), item("/c/same", 2), item("/c/same", 3)};
        sortInItemOrder(items);
        QCOMPARE(items.at(0).byteSize, 1);
        QCOMPARE(items.at(2).byteSize, 3);
    }

    void recordOrder_data()
    {
        // Records as "identifier=size of each item,…".
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("ordered");
        constexpr qint64 MB = 1'000'000, GB = 1'000'000'000;
        const auto record = [](const QString &id, QList<qint64> sizes) {
            QStringList parts;
            for (qint64 size : sizes)
                parts.append(QString::number(size));
            return id + '=' + parts.join(',');
        };
        QTest::newRow("larger total first") << QStringList{record("a.b.small", {5 * MB}), record("a.b.large", {GB})}
                                            << QStringList{"a.b.large", "a.b.small"};
        QTest::newRow("the total of all items")
            << QStringList{record("a.b.one", {3}), record("a.b.two", {2, 2})} << QStringList{"a.b.two", "a.b.one"};
        QTest::newRow("equal totals by identifier")
            << QStringList{record("com.x.app10", {7}), record("com.x.app2", {7})}
            << QStringList{"com.x.app2", "com.x.app10"};
        QTest::newRow("zero size last") << QStringList{record("a.b.empty", {0, 0}), record("z.z.one", {1})}
                                        << QStringList{"z.z.one", "a.b.empty"};
    }

    void recordOrder()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, ordered);
        QList<AppResidualRecord> records;
        for (const QString &text : given) {
            const QStringList parts = text.split('=');
            AppResidualRecord record{parts.at(0), parts.at(0), {}};
            for (const QString &size : parts.at(1).split(','))
                record.items.append(item("/c/" + size, size.toLongLong()));
            records.append(record);
        }
        sortInRecordOrder(records);
        QStringList ids;
        for (const AppResidualRecord &record : records)
            ids.append(record.bundleIdentifier);
        QCOMPARE(ids, ordered);
    }
};

QTEST_GUILESS_MAIN(AppResidualRecordTest)
#include "tst_app_residual_record.moc"

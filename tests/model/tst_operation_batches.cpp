#include "model/operation_batch_record.h"
#include "model/operation_snapshot.h"

#include <QTest>

using namespace zavik;

namespace {

const QString batchId = QStringLiteral("4C1D7A80-2E5F-4B6A-9C3D-1F0E2D3C4B5A");
const QDateTime readingTime(QDate(2026, 12, 13), QTime(8, 0, 0), Qt::UTC);

// As every version has written it; older ones without the item's source file.
QJsonObject storedItem()
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("A1B2C3D4-0000-4000-8000-000000000001")},
        {QStringLiteral("fileName"), QStringLiteral("Report.pdf")},
        {QStringLiteral("sourceURL"), QStringLiteral("file:///home/u/Downloads/Report.pdf")},
        {QStringLiteral("plannedDestinationURL"), QStringLiteral("file:///home/u/Documents/PDF/Report.pdf")},
        {QStringLiteral("actionKind"), QStringLiteral("移动到文件夹")},
        {QStringLiteral("note"), QStringLiteral("PDF 归入文档")},
        {QStringLiteral("byteSize"), 4096},
    };
}

QJsonObject storedSnapshot()
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("A1B2C3D4-0000-4000-8000-0000000000FF")},
        {QStringLiteral("createdAt"), QStringLiteral("2026-12-13T07:59:00Z")},
        {QStringLiteral("items"), QJsonArray{storedItem()}},
    };
}

} // namespace

class TestOperationBatches : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void batchWithOnlyRequiredKeys()
    {
        const QJsonObject stored{{QStringLiteral("id"), batchId}, {QStringLiteral("totalCount"), 7}};
        const auto batch = OperationBatchRecord::fromJson(stored, readingTime);
        QVERIFY(batch);
        QCOMPARE(batch->id, QUuid(batchId));
        QCOMPARE(batch->createdAt, readingTime);
        QCOMPARE(batch->updatedAt, readingTime);
        QCOMPARE(batch->origin, OperationExecutionOrigin::manual);
        QCOMPARE(batch->status, OperationBatchStatus::interrupted);
        QCOMPARE(batch->totalCount, 7);
        QCOMPARE(batch->completedCount + batch->failedCount + batch->skippedCount, 0);
        QVERIFY(!batch->snapshotID && !batch->errorMessage);

        const QJsonObject written = batch->toJson();
        QVERIFY(!written.contains(QStringLiteral("snapshotID")));
        QVERIFY(!written.contains(QStringLiteral("errorMessage")));
        QCOMPARE(written.size(), 9);
        QCOMPARE(OperationBatchRecord::fromJson(written), batch);
    }

    void batchReading_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("failingKey"); // empty: reads

        const QJsonValue null(QJsonValue::Null);
        QTest::newRow("created without updated")
            << QJsonObject{{QStringLiteral("createdAt"), QStringLiteral("2026-05-01T10:00:00Z")}} << QStringList()
            << QString();
        QTest::newRow("snapshot null") << QJsonObject{{QStringLiteral("snapshotID"), null}} << QStringList()
                                       << QString();
        QTest::newRow("everything")
            << QJsonObject{{QStringLiteral("createdAt"), QStringLiteral("2026-05-01T10:00:00Z")},
                           {QStringLiteral("updatedAt"), QStringLiteral("2026-05-01T10:05:00Z")},
                           {QStringLiteral("snapshotID"), batchId},
                           {QStringLiteral("origin"), QStringLiteral("后台自动执行")},
                           {QStringLiteral("status"), QStringLiteral("部分失败")},
                           {QStringLiteral("completedCount"), 5},
                           {QStringLiteral("failedCount"), 1},
                           {QStringLiteral("skippedCount"), 1},
                           {QStringLiteral("errorMessage"), QStringLiteral("磁盘已满")}}
            << QStringList() << QString();
        QTest::newRow("no totalCount") << QJsonObject() << QStringList{QStringLiteral("totalCount")}
                                       << QStringLiteral("totalCount");
        QTest::newRow("totalCount null") << QJsonObject{{QStringLiteral("totalCount"), null}} << QStringList()
                                         << QStringLiteral("totalCount");
        QTest::newRow("no id") << QJsonObject() << QStringList{QStringLiteral("id")} << QStringLiteral("id");
        QTest::newRow("status case name") << QJsonObject{{QStringLiteral("status"), QStringLiteral("completed")}}
                                          << QStringList() << QStringLiteral("status");
        QTest::newRow("status other text") << QJsonObject{{QStringLiteral("status"), QStringLiteral("完成")}}
                                           << QStringList() << QStringLiteral("status");
        QTest::newRow("origin case name") << QJsonObject{{QStringLiteral("origin"), QStringLiteral("manual")}}
                                          << QStringList() << QStringLiteral("origin");
        QTest::newRow("counter as text") << QJsonObject{{QStringLiteral("failedCount"), QStringLiteral("1")}}
                                         << QStringList() << QStringLiteral("failedCount");
    }

    void batchReading()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QStringList, removed);
        QFETCH(QString, failingKey);

        QJsonObject stored{{QStringLiteral("id"), batchId}, {QStringLiteral("totalCount"), 7}};
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
            stored.insert(it.key(), it.value());
        for (const QString &key : removed)
            stored.remove(key);

        const auto batch = OperationBatchRecord::fromJson(stored, readingTime);
        if (!failingKey.isEmpty()) {
            QVERIFY(!batch);
            QCOMPARE(batch.error().codingPath, QStringList{failingKey});
            return;
        }
        QVERIFY2(batch, qPrintable(batch ? QString() : batch.error().description()));
        if (!stored.contains(QStringLiteral("updatedAt"))) QCOMPARE(batch->updatedAt, batch->createdAt);
        QCOMPARE(batch->snapshotID.has_value(), stored.value(QStringLiteral("snapshotID")).isString());
        QCOMPARE(OperationBatchRecord::fromJson(batch->toJson()), batch);
    }

    void snapshotStrictReading_data()
    {
        QTest::addColumn<QString>("itemKey");     // key changed inside the first item; empty: none
        QTest::addColumn<QString>("snapshotKey"); // key changed on the snapshot; empty: none
        QTest::addColumn<QJsonValue>("value");    // undefined: the key is removed
        QTest::addColumn<bool>("reads");

        const QJsonValue removed(QJsonValue::Undefined);
        QTest::newRow("complete") << QString() << QString() << removed << true;
        QTest::newRow("empty note") << "note" << QString() << QJsonValue(QString()) << true;
        QTest::newRow("no note") << "note" << QString() << removed << false;
        QTest::newRow("item id null") << "id" << QString() << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("unknown action") << "actionKind" << QString() << QJsonValue(QStringLiteral("moveToFolder"))
                                        << false;
        QTest::newRow("byteSize as text") << "byteSize" << QString() << QJsonValue(QStringLiteral("4096")) << false;
        QTest::newRow("no snapshot id") << QString() << "id" << removed << false;
        QTest::newRow("no createdAt") << QString() << "createdAt" << removed << false;
        QTest::newRow("malformed createdAt")
            << QString() << "createdAt" << QJsonValue(QStringLiteral("yesterday")) << false;
        QTest::newRow("no items") << QString() << "items" << removed << false;
        QTest::newRow("items empty") << QString() << "items" << QJsonValue(QJsonArray()) << true;
        const QJsonObject sourceFile{{QStringLiteral("device"), QStringLiteral("2049")},
                                     {QStringLiteral("inode"), QStringLiteral("18446744073709551615")},
                                     {QStringLiteral("modifiedNanoseconds"), 5},
                                     {QStringLiteral("modifiedSeconds"), 1'765'000'000},
                                     {QStringLiteral("size"), 4096}};
        QTest::newRow("with its source file") << "sourceFile" << QString() << QJsonValue(sourceFile) << true;
        QJsonObject noInode = sourceFile;
        noInode.remove(QStringLiteral("inode"));
        QTest::newRow("a source file without inode") << "sourceFile" << QString() << QJsonValue(noInode) << false;
    }

    void snapshotStrictReading()
    {
        QFETCH(QString, itemKey);
        QFETCH(QString, snapshotKey);
        QFETCH(QJsonValue, value);
        QFETCH(bool, reads);

        const auto change = [&](QJsonObject &object, const QString &key) {
            if (value.isUndefined())
                object.remove(key);
            else
                object.insert(key, value);
        };
        QJsonObject stored = storedSnapshot();
        if (!itemKey.isEmpty()) {
            QJsonObject item = storedItem();
            change(item, itemKey);
            stored.insert(QStringLiteral("items"), QJsonArray{item});
        }
        if (!snapshotKey.isEmpty()) change(stored, snapshotKey);

        const auto snapshot = OperationSnapshot::fromJson(stored);
        QCOMPARE(bool(snapshot), reads);
        if (snapshot) QCOMPARE(OperationSnapshot::fromJson(snapshot->toJson()), snapshot);
    }

    void snapshotItemRecordsItsPlan()
    {
        OrganizationPlan plan;
        plan.file.name = QStringLiteral("a.zip");
        plan.file.byteSize = 12;
        plan.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/a.zip"));
        plan.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Archives/a.zip"));
        plan.actionKind = RuleActionKind::archiveToFolder;
        plan.note = QStringLiteral("压缩包集中归档");

        const OperationSnapshotItem item = OperationSnapshotItem::forPlan(plan);
        QCOMPARE(item.fileName, plan.file.name);
        QCOMPARE(item.sourceURL, plan.sourceURL);
        QCOMPARE(item.plannedDestinationURL, plan.destinationURL);
        QCOMPARE(item.actionKind, plan.actionKind);
        QCOMPARE(item.note, plan.note);
        QCOMPARE(item.byteSize, 12);
        const QJsonObject written = item.toJson();
        QCOMPARE(written.size(), 7);
        QCOMPARE(written.value(QStringLiteral("actionKind")).toString(), QStringLiteral("归档到文件夹"));
    }
};

QTEST_GUILESS_MAIN(TestOperationBatches)
#include "tst_operation_batches.moc"

#include "persistence/operation_batch_ledger_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace zavik;

namespace {

QDateTime at(int minute, int millisecond = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(10, minute, 0, millisecond), QTimeZone::utc());
}

OperationBatchRecord batch(int minute, OperationBatchStatus status = OperationBatchStatus::completed)
{
    OperationBatchRecord record;
    record.createdAt = at(minute);
    record.updatedAt = at(minute, 500);
    record.status = status;
    record.totalCount = 3;
    return record;
}

// A second connection on the same file, for looking at and planting raw rows.
std::shared_ptr<DatabaseQueue> rawDatabase(const QTemporaryDir &dir)
{
    return *DatabaseQueue::open(dir.filePath(OperationBatchLedgerStore::databaseFileName()), {});
}

QList<SqlRow> rawRows(const QTemporaryDir &dir, const QString &sql)
{
    return *rawDatabase(dir)->read([&](SqliteConnection &db) { return db.fetchAll(sql); });
}

void insertRaw(const QTemporaryDir &dir, const SqlArguments &arguments)
{
    auto done = rawDatabase(dir)->write([&](SqliteConnection &db) {
        return db.execute(QStringLiteral("INSERT INTO operation_batches (id, createdAt, updatedAt, snapshotID, origin, "
                                         "status, totalCount, completedCount, failedCount, skippedCount) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          arguments);
    });
    QVERIFY(done);
}

} // namespace

class TestOperationBatchLedgerStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newFileGetsBothMigrations()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("a/OperationBatches"));
        QVERIFY(OperationBatchLedgerStore::open(folder));
        QVERIFY(OperationBatchLedgerStore::open(folder)); // a second opening finds nothing to do
        auto db = DatabaseQueue::open(QDir(folder).filePath(OperationBatchLedgerStore::databaseFileName()), {});
        QVERIFY(db);
        auto names = (*db)->read([](SqliteConnection &c) {
            return c.fetchAll(
                QStringLiteral("SELECT identifier FROM %1 ORDER BY rowid").arg(DatabaseQueue::migrationsTable()));
        });
        QVERIFY(names);
        QStringList applied;
        for (const SqlRow &row : *names)
            applied.append(*row.value(QStringLiteral("identifier")).toText());
        QCOMPARE(applied, (QStringList{QStringLiteral("create-operation-batches"),
                                       QStringLiteral("add-operation-batch-skipped-count")}));
        auto columns = (*db)->read(
            [](SqliteConnection &c) { return c.fetchAll(QStringLiteral("PRAGMA table_info(operation_batches)")); });
        QVERIFY(columns);
        QStringList shape;
        for (const SqlRow &row : *columns)
            shape.append(*row.value(QStringLiteral("name")).toText() + QLatin1Char(' ') +
                         *row.value(QStringLiteral("type")).toText());
        QCOMPARE(shape.join(QStringLiteral(", ")),
                 QStringLiteral(
                     "id TEXT, createdAt DATETIME, updatedAt DATETIME, snapshotID TEXT, origin TEXT, status TEXT, "
                     "totalCount INTEGER, completedCount INTEGER, failedCount INTEGER, skippedCount INTEGER"));
    }

    void olderFileGainsSkippedCount()
    {
        QTemporaryDir dir;
        {
            auto old = DatabaseQueue::open(dir.filePath(OperationBatchLedgerStore::databaseFileName()),
                                           {OperationBatchLedgerStore::migrations().first()});
            QVERIFY(old);
            QVERIFY((*old)->write([](SqliteConnection &db) {
                return db.execute(QStringLiteral("INSERT INTO operation_batches VALUES (?, ?, ?, NULL, ?, ?, 4, 4, 0)"),
                                  {SqlValue::uuid(QUuid::createUuid()), SqlValue::date(at(1)), SqlValue::date(at(2)),
                                   QStringLiteral("手动执行"), QStringLiteral("已完成")});
            }));
        }
        auto store = OperationBatchLedgerStore::open(dir.path());
        QVERIFY(store);
        auto batches = (*store)->allBatches();
        QVERIFY(batches);
        QCOMPARE(batches->size(), 1);
        QCOMPARE(batches->first().skippedCount, 0);
        QCOMPARE(batches->first().completedCount, 4);
    }

    void upsertReplacesEveryColumn()
    {
        QTemporaryDir dir;
        auto store = OperationBatchLedgerStore::open(dir.path());
        QVERIFY(store);
        OperationBatchRecord first = batch(1, OperationBatchStatus::running);
        first.snapshotID = QUuid::createUuid();
        first.errorMessage = QStringLiteral("磁盘已满");
        QVERIFY((*store)->upsert(first));

        OperationBatchRecord second;
        second.id = first.id;
        second.createdAt = at(5, 7);
        second.updatedAt = at(6, 8);
        second.origin = OperationExecutionOrigin::background;
        second.status = OperationBatchStatus::partialFailed;
        second.totalCount = 9;
        second.completedCount = 5;
        second.failedCount = 3;
        second.skippedCount = 1;
        QVERIFY((*store)->upsert(second));
        QVERIFY((*store)->upsert(batch(2))); // a new id adds a row

        auto batches = (*store)->allBatches();
        QVERIFY(batches);
        QCOMPARE(batches->size(), 2);
        QCOMPARE(batches->first(), second);

        const QList<SqlRow> rows =
            rawRows(dir, QStringLiteral("SELECT * FROM operation_batches WHERE createdAt = '2026-03-01 10:05:00.007'"));
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().value(QStringLiteral("snapshotID")).isNull());
        QCOMPARE(rows.first().value(QStringLiteral("id")).toBlob(), first.id.toRfc4122());
        QCOMPARE(rows.first().value(QStringLiteral("updatedAt")).toText(), QStringLiteral("2026-03-01 10:06:00.008"));
        QCOMPARE(rows.first().value(QStringLiteral("origin")).toText(), QStringLiteral("后台自动执行"));
        QCOMPARE(rows.first().value(QStringLiteral("status")).toText(), QStringLiteral("部分失败"));
    }

    void errorMessageIsNotStored()
    {
        QTemporaryDir dir;
        auto store = OperationBatchLedgerStore::open(dir.path());
        QVERIFY(store);
        OperationBatchRecord failed = batch(1, OperationBatchStatus::failed);
        failed.errorMessage = QStringLiteral("权限不足");
        QVERIFY((*store)->upsert(failed));
        auto batches = (*store)->allBatches();
        QVERIFY(batches);
        QCOMPARE(batches->size(), 1);
        QVERIFY(!batches->first().errorMessage);
        failed.errorMessage.reset();
        QCOMPARE(batches->first(), failed);
    }

    void unknownTextsFallBack_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("status");
        QTest::addColumn<OperationExecutionOrigin>("expectedOrigin");
        QTest::addColumn<OperationBatchStatus>("expectedStatus");
        QTest::newRow("known") << "后台自动执行"
                               << "执行中" << OperationExecutionOrigin::background << OperationBatchStatus::running;
        QTest::newRow("unknown origin") << "background"
                                        << "失败" << OperationExecutionOrigin::manual << OperationBatchStatus::failed;
        QTest::newRow("unknown status") << "手动执行"
                                        << "completed" << OperationExecutionOrigin::manual
                                        << OperationBatchStatus::interrupted;
    }

    void unknownTextsFallBack()
    {
        QFETCH(QString, origin);
        QFETCH(QString, status);
        QFETCH(OperationExecutionOrigin, expectedOrigin);
        QFETCH(OperationBatchStatus, expectedStatus);
        QTemporaryDir dir;
        auto store = OperationBatchLedgerStore::open(dir.path());
        QVERIFY(store);
        insertRaw(dir, {SqlValue::uuid(QUuid::createUuid()), SqlValue::date(at(1)), SqlValue::date(at(1)), SqlValue(),
                        origin, status, 1, 0, 0, 0});
        auto batches = (*store)->allBatches();
        QVERIFY(batches);
        QCOMPARE(batches->size(), 1);
        QCOMPARE(batches->first().origin, expectedOrigin);
        QCOMPARE(batches->first().status, expectedStatus);
    }

    void rowWithoutRequiredValueFailsTheRead()
    {
        QTemporaryDir dir;
        auto store = OperationBatchLedgerStore::open(dir.path());
        QVERIFY(store);
        QVERIFY((*store)->upsert(batch(1)));
        // SQLite keeps a text in an INTEGER column when it is no number.
        insertRaw(dir, {SqlValue::uuid(QUuid::createUuid()), SqlValue::date(at(2)), SqlValue::date(at(2)), SqlValue(),
                        QStringLiteral("手动执行"), QStringLiteral("已完成"), QStringLiteral("many"), 0, 0, 0});
        QVERIFY(!(*store)->allBatches());
    }

    void updateStatusTouchesOnlyItsColumns()
    {
        QTemporaryDir dir;
        auto store = OperationBatchLedgerStore::open(dir.path());
        QVERIFY(store);
        OperationBatchRecord running = batch(1, OperationBatchStatus::running);
        running.snapshotID = QUuid::createUuid();
        running.origin = OperationExecutionOrigin::background;
        QVERIFY((*store)->upsert(running));
        QVERIFY((*store)->updateStatus(running.id, OperationBatchStatus::completed, 2, 0, 1, at(9)));
        QVERIFY((*store)->updateStatus(QUuid::createUuid(), OperationBatchStatus::failed, 1, 1, 1, at(9)));

        OperationBatchRecord expected = running;
        expected.status = OperationBatchStatus::completed;
        expected.completedCount = 2;
        expected.skippedCount = 1;
        expected.updatedAt = at(9);
        auto batches = (*store)->allBatches();
        QVERIFY(batches);
        QCOMPARE(*batches, QList<OperationBatchRecord>{expected});
    }

    // Writes nobody waits for land in the order asked, and those still queued when the store closes
    // are written before it does.
    void laterWritesKeepTheirOrderAndSurviveClosing()
    {
        QTemporaryDir dir;
        OperationBatchRecord expected = batch(1, OperationBatchStatus::running);
        const OperationBatchRecord newer = batch(2);
        {
            auto store = OperationBatchLedgerStore::open(dir.path());
            QVERIFY(store);
            (*store)->upsertLater(expected);
            (*store)->updateStatusLater(expected.id, OperationBatchStatus::partialFailed, 3, 2, 1, at(9));
            (*store)->upsertLater(newer);
        }
        expected.status = OperationBatchStatus::partialFailed;
        expected.completedCount = 3;
        expected.failedCount = 2;
        expected.skippedCount = 1;
        expected.updatedAt = at(9);
        auto store = OperationBatchLedgerStore::open(dir.path());
        QVERIFY(store);
        auto batches = (*store)->allBatches();
        QVERIFY(batches);
        QCOMPARE(*batches, (QList<OperationBatchRecord>{newer, expected}));
    }

    void markRunningAsInterruptedMatchesExactText()
    {
        QTemporaryDir dir;
        auto store = OperationBatchLedgerStore::open(dir.path());
        QVERIFY(store);
        const OperationBatchRecord running = batch(1, OperationBatchStatus::running);
        const OperationBatchRecord completed = batch(2, OperationBatchStatus::completed);
        const OperationBatchRecord failed = batch(3, OperationBatchStatus::failed);
        for (const auto &record : {running, completed, failed})
            QVERIFY((*store)->upsert(record));
        const QUuid padded = QUuid::createUuid();
        insertRaw(dir, {SqlValue::uuid(padded), SqlValue::date(at(4)), SqlValue::date(at(4)), SqlValue(),
                        QStringLiteral("手动执行"), QStringLiteral("执行中 "), 1, 0, 0, 0});

        QVERIFY((*store)->markRunningAsInterrupted(at(30)));
        const QList<SqlRow> rows = rawRows(dir, QStringLiteral("SELECT * FROM operation_batches ORDER BY createdAt"));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).value(QStringLiteral("status")).toText(), QStringLiteral("已中断"));
        QCOMPARE(rows.at(0).value(QStringLiteral("updatedAt")).toDate(), at(30));
        QCOMPARE(rows.at(1).value(QStringLiteral("updatedAt")).toDate(), completed.updatedAt);
        QCOMPARE(rows.at(2).value(QStringLiteral("updatedAt")).toDate(), failed.updatedAt);
        QCOMPARE(rows.at(3).value(QStringLiteral("status")).toText(), QStringLiteral("执行中 "));
        QCOMPARE(rows.at(3).value(QStringLiteral("updatedAt")).toDate(), at(4));
    }

    void prune_data()
    {
        QTest::addColumn<qint64>("keeping");
        QTest::addColumn<QList<int>>("remainingMinutes");
        QTest::newRow("0") << qint64(0) << QList<int>{4, 3, 2, 1};
        QTest::newRow("negative") << qint64(-3) << QList<int>{4, 3, 2, 1};
        QTest::newRow("1") << qint64(1) << QList<int>{4};
        QTest::newRow("2") << qint64(2) << QList<int>{4, 3};
        QTest::newRow("all") << qint64(4) << QList<int>{4, 3, 2, 1};
        QTest::newRow("more") << qint64(1000) << QList<int>{4, 3, 2, 1};
    }

    void prune()
    {
        QFETCH(qint64, keeping);
        QFETCH(QList<int>, remainingMinutes);
        QTemporaryDir dir;
        auto store = OperationBatchLedgerStore::open(dir.path());
        QVERIFY(store);
        for (int minute : {2, 4, 1, 3})
            QVERIFY((*store)->upsert(batch(minute)));
        QVERIFY((*store)->prune(keeping));
        auto batches = (*store)->allBatches();
        QVERIFY(batches);
        QList<int> minutes;
        for (const auto &record : *batches)
            minutes.append(record.createdAt.time().minute());
        QCOMPARE(minutes, remainingMinutes);
    }

    void emptyTableListsNothing()
    {
        QTemporaryDir dir;
        auto store = OperationBatchLedgerStore::open(dir.path());
        QVERIFY(store);
        auto batches = (*store)->allBatches();
        QVERIFY(batches);
        QVERIFY(batches->isEmpty());
    }

    void folderThatCannotBeMadeFailsTheOpening()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto store = OperationBatchLedgerStore::open(dir.filePath(QStringLiteral("file/OperationBatches")));
        QVERIFY(!store);
        QCOMPARE(store.error().kind, PersistenceError::Kind::fileSystem);
    }
};

QTEST_GUILESS_MAIN(TestOperationBatchLedgerStore)
#include "tst_operation_batch_ledger_store.moc"

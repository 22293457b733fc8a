#include "persistence/database_queue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <atomic>
#include <sys/stat.h>

using namespace zavik;

namespace {

DatabaseMigration createTable(const QString &name, const QString &sql, int *runs = nullptr)
{
    return {name, [sql, runs](SqliteConnection &db) {
                if (runs) ++*runs;
                return db.execute(sql);
            }};
}

int permissions(const QString &path)
{
    struct stat info {};
    if (::stat(path.toUtf8().constData(), &info) != 0) return -1;
    return int(info.st_mode & 0777);
}

} // namespace

class TestDatabaseQueue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freshFileRunsMigrationsOnceInWalMode()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("test.sqlite"));
        int firstRuns = 0, secondRuns = 0;
        const QList<DatabaseMigration> migrations{
            createTable(QStringLiteral("one"), QStringLiteral("CREATE TABLE a (x INTEGER)"), &firstRuns),
            // Depends on the first having run before it.
            createTable(QStringLiteral("two"), QStringLiteral("ALTER TABLE a ADD COLUMN y TEXT"), &secondRuns)};

        for (int opening = 0; opening < 2; ++opening) {
            auto queue = DatabaseQueue::open(path, migrations);
            QVERIFY2(queue, qPrintable(queue ? QString() : queue.error().description()));
            auto mode =
                (*queue)->read([](SqliteConnection &db) { return db.fetchOne(QStringLiteral("PRAGMA journal_mode")); });
            QVERIFY(mode && *mode);
            QCOMPARE((*mode)->values().first().toText(), QStringLiteral("wal"));
            auto names = (*queue)->read([](SqliteConnection &db) {
                return db.fetchAll(
                    QStringLiteral("SELECT identifier FROM %1 ORDER BY rowid").arg(DatabaseQueue::migrationsTable()));
            });
            QVERIFY(names);
            QCOMPARE(names->size(), 2);
            QCOMPARE(names->at(0).value(QStringLiteral("identifier")).toText(), QStringLiteral("one"));
            QCOMPARE(names->at(1).value(QStringLiteral("identifier")).toText(), QStringLiteral("two"));
            QVERIFY((*queue)->write([](SqliteConnection &db) {
                return db.execute(QStringLiteral("INSERT INTO a (x, y) VALUES (?, ?)"), {1, QStringLiteral("y")});
            }));
            // The companions exist while the connection is open.
            QCOMPARE(permissions(path + QStringLiteral("-wal")), 0600);
            QCOMPARE(permissions(path + QStringLiteral("-shm")), 0600);
        }
        QCOMPARE(firstRuns, 1);
        QCOMPARE(secondRuns, 1);
        QCOMPARE(permissions(path), 0600);
    }

    void failingMigrationIsRolledBackAndRetried()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("test.sqlite"));
        const DatabaseMigration first = createTable(QStringLiteral("one"), QStringLiteral("CREATE TABLE a (x)"));
        const DatabaseMigration broken{QStringLiteral("two"), [](SqliteConnection &db) -> Persisted<void> {
                                           if (auto made = db.execute(QStringLiteral("CREATE TABLE b (x)")); !made)
                                               return made;
                                           return db.execute(QStringLiteral("INSERT INTO missing VALUES (1)"));
                                       }};
        auto failed = DatabaseQueue::open(path, {first, broken});
        QVERIFY(!failed);
        QCOMPARE(failed.error().kind, PersistenceError::Kind::database);

        int runs = 0;
        auto queue = DatabaseQueue::open(
            path, {first, createTable(QStringLiteral("two"), QStringLiteral("CREATE TABLE b (x)"), &runs)});
        QVERIFY(queue); // table b of the failed attempt was rolled back, so creating it again works
        QCOMPARE(runs, 1);
    }

    void failedWriteChangesNothing()
    {
        QTemporaryDir dir;
        auto queue = DatabaseQueue::open(
            dir.filePath(QStringLiteral("t.sqlite")),
            {createTable(QStringLiteral("one"), QStringLiteral("CREATE TABLE a (x INTEGER UNIQUE)"))});
        QVERIFY(queue);
        auto failed = (*queue)->write([](SqliteConnection &db) -> Persisted<void> {
            if (auto inserted = db.execute(QStringLiteral("INSERT INTO a VALUES (?)"), {1}); !inserted) return inserted;
            return db.execute(QStringLiteral("INSERT INTO a VALUES (?)"), {1});
        });
        QVERIFY(!failed);
        QCOMPARE(failed.error().primaryCode(), 19); // constraint
        auto count = (*queue)->read(
            [](SqliteConnection &db) { return db.fetchOne(QStringLiteral("SELECT COUNT(*) AS n FROM a")); });
        QVERIFY(count && *count);
        QCOMPARE((*count)->value(QStringLiteral("n")).toInteger(), 0);
        // The connection is usable again afterwards.
        QVERIFY((*queue)->write(
            [](SqliteConnection &db) { return db.execute(QStringLiteral("INSERT INTO a VALUES (?)"), {2}); }));
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<SqlValue>("value");
        QTest::newRow("null") << SqlValue();
        QTest::newRow("integer") << SqlValue(qint64(-9007199254740993LL));
        QTest::newRow("double") << SqlValue(0.1 + 0.2);
        QTest::newRow("text") << SqlValue(QStringLiteral("执行中 ' ; DROP TABLE v; --"));
        QTest::newRow("blob") << SqlValue(QByteArray("\x00\x01\xff", 3));
        QTest::newRow("empty blob") << SqlValue(QByteArray(""));
        QTest::newRow("uuid") << SqlValue::uuid(QUuid::createUuid());
    }

    void valuesRoundTrip()
    {
        QFETCH(SqlValue, value);
        QTemporaryDir dir;
        auto queue = DatabaseQueue::open(dir.filePath(QStringLiteral("t.sqlite")),
                                         {createTable(QStringLiteral("one"), QStringLiteral("CREATE TABLE v (x)"))});
        QVERIFY(queue);
        QVERIFY((*queue)->write(
            [&](SqliteConnection &db) { return db.execute(QStringLiteral("INSERT INTO v VALUES (?)"), {value}); }));
        auto row = (*queue)->read(
            [](SqliteConnection &db) { return db.fetchOne(QStringLiteral("SELECT x, typeof(x) AS t FROM v")); });
        QVERIFY(row && *row);
        QCOMPARE((*row)->value(QStringLiteral("x")), value);
        if (value.toBlob()) QCOMPARE((*row)->value(QStringLiteral("t")).toText(), QStringLiteral("blob"));
    }

    void identifiersAreSixteenRawBytes()
    {
        const QUuid id = QUuid::fromString(QStringLiteral("01234567-89AB-CDEF-0123-456789ABCDEF"));
        const SqlValue value = SqlValue::uuid(id);
        QCOMPARE(value.toBlob(), QByteArray::fromHex("0123456789abcdef0123456789abcdef"));
        QCOMPARE(value.toUuid(), id);
        QVERIFY(SqlValue::uuid(std::optional<QUuid>()).isNull());
        QVERIFY(!SqlValue(QByteArray(15, 'x')).toUuid());
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime millis(QDate(2024, 5, 1), QTime(8, 30, 0, 123), QTimeZone::utc());
        const QDateTime whole(QDate(2024, 5, 1), QTime(8, 30, 0), QTimeZone::utc());
        QTest::newRow("stored form") << "2024-05-01 08:30:00.123" << millis;
        QTest::newRow("whole seconds") << "2024-05-01 08:30:00" << whole;
        QTest::newRow("T separator") << "2024-05-01T08:30:00.123" << millis;
        QTest::newRow("Z") << "2024-05-01T08:30:00Z" << whole;
        QTest::newRow("offset") << "2024-05-01T10:30:00+02:00" << whole;
        QTest::newRow("garbage") << "yesterday" << QDateTime();
    }

    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = dateFromSqlText(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) QCOMPARE(*parsed, expected);
    }

    void dateTextIsUtcWithMilliseconds()
    {
        const QDateTime date(QDate(2024, 12, 31), QTime(23, 59, 59, 7), QTimeZone(3600));
        QCOMPARE(sqlDateText(date), QStringLiteral("2024-12-31 22:59:59.007"));
        QCOMPARE(SqlValue::date(date).toDate(), date);
    }

    void postedJobsRunInOrderAndDrain()
    {
        QTemporaryDir dir;
        auto queue = DatabaseQueue::open(dir.filePath(QStringLiteral("t.sqlite")),
                                         {createTable(QStringLiteral("one"), QStringLiteral("CREATE TABLE v (x)"))});
        QVERIFY(queue);
        std::shared_ptr<DatabaseQueue> database = *queue;
        for (int i = 0; i < 50; ++i)
            database->post([database, i] {
                // A write from inside a posted job runs inline on the worker.
                (void)database->write(
                    [i](SqliteConnection &db) { return db.execute(QStringLiteral("INSERT INTO v VALUES (?)"), {i}); });
            });
        database->drain();
        auto rows = database->read(
            [](SqliteConnection &db) { return db.fetchAll(QStringLiteral("SELECT x FROM v ORDER BY rowid")); });
        QVERIFY(rows);
        QCOMPARE(rows->size(), 50);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(rows->at(i).value(QStringLiteral("x")).toInteger(), i);
    }

    void lockedFileFailsAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.sqlite"));
        auto queue =
            DatabaseQueue::open(path, {createTable(QStringLiteral("one"), QStringLiteral("CREATE TABLE v (x)"))});
        QVERIFY(queue);
        auto other = SqliteConnection::open(path);
        QVERIFY(other);
        QVERIFY((*other)->execute(QStringLiteral("BEGIN IMMEDIATE")));
        auto blocked = (*queue)->write(
            [](SqliteConnection &db) { return db.execute(QStringLiteral("INSERT INTO v VALUES (1)")); });
        QVERIFY(!blocked);
        QCOMPARE(blocked.error().primaryCode(), 5); // SQLITE_BUSY, without waiting
        QVERIFY((*other)->execute(QStringLiteral("ROLLBACK")));
    }

    void notADatabaseIsReportedAsCorruption()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.sqlite"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, '\x5a'));
        file.close();
        auto queue = DatabaseQueue::open(path, {});
        QVERIFY(!queue);
        QVERIFY(queue.error().isCorruption());
    }

    void missingFolderFailsToOpen()
    {
        QTemporaryDir dir;
        auto queue = DatabaseQueue::open(dir.filePath(QStringLiteral("absent/t.sqlite")), {});
        QVERIFY(!queue);
        QVERIFY(!queue.error().isCorruption());
    }
};

QTEST_GUILESS_MAIN(TestDatabaseQueue)
#include "tst_database_queue.moc"

#include "persistence/operation_ledger_feed.h"
#include "persistence/operation_ledger_store.h"

#include "support_test_keys.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <atomic>
#include <thread>

using namespace zavik;

namespace {

const QDateTime fixedNow(QDate(2026, 12, 13), QTime(9, 0, 0), QTimeZone::utc());

OperationLog makeLog(int second, OperationLogOutcome outcome = OperationLogOutcome::completed)
{
    OperationLog log;
    log.createdAt = fixedNow.addSecs(second);
    log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/%1.pdf").arg(second));
    log.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Documents/%1.pdf").arg(second));
    log.summary = QStringLiteral("移动 %1").arg(second);
    log.outcome = outcome;
    return log;
}

struct Fixture {
    QTemporaryDir dir;
    TestKeys keys;
    std::unique_ptr<OperationLedgerStore> store;

    Fixture() { reopen(); }
    QString folder() const { return dir.filePath(QStringLiteral("OperationLedger")); }
    // Seals as the keys do, except a log whose payload holds "unsealable".
    OperationLedgerStore::Seal sealingAllButMarkedLogs() const
    {
        return [seal = keys.encrypt()](const QByteArray &plain) -> Persisted<QByteArray> {
            if (plain.contains("unsealable")) return std::unexpected(PersistenceError::sealing(QStringLiteral("no")));
            return seal(plain);
        };
    }
    QString databasePath() const { return QDir(folder()).filePath(OperationLedgerStore::databaseFileName()); }
    void reopen()
    {
        store.reset();
        store =
            std::make_unique<OperationLedgerStore>(folder(), keys.encrypt(), keys.decrypt(), [] { return fixedNow; });
    }
    std::shared_ptr<DatabaseQueue> raw() const { return *DatabaseQueue::open(databasePath(), {}); }
    QList<SqlRow> rows(const QString &sql) const
    {
        return *raw()->read([&](SqliteConnection &db) { return db.fetchAll(sql); });
    }
    QStringList appliedMigrations() const
    {
        QStringList names;
        const QString sql = QStringLiteral("SELECT identifier FROM %1").arg(DatabaseQueue::migrationsTable());
        for (const SqlRow &row : rows(sql))
            names.append(row.value(QStringLiteral("identifier")).toText().value_or(QString()));
        return names;
    }
    bool markerWritten() const
    {
        return !rows(QStringLiteral("SELECT * FROM ledger_migrations WHERE id = 'legacy-file-ledger'")).isEmpty();
    }
    // Rows written straight into the table, sealed under `key`, in one transaction.
    void plant(const QList<OperationLog> &logs, char key = 1)
    {
        TestKeys other;
        other.use(key);
        const auto seal = other.encrypt();
        QVERIFY(raw()->write([&](SqliteConnection &db) -> Persisted<void> {
            for (const OperationLog &log : logs)
                if (auto done = db.execute(
                        QStringLiteral("INSERT INTO operation_logs VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?)"),
                        {SqlValue::uuid(log.id), SqlValue::date(log.createdAt), SqlValue::uuid(log.executionBatchID),
                         rawValue(log.executionOrigin), rawValue(log.outcome), rawValue(log.actionKind),
                         SqlValue::uuid(log.snapshotID), *seal(jsonBytes(log.toJson()))});
                    !done)
                    return done;
            return {};
        }));
    }
    void writeLegacyFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(QDir(folder()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

QStringList summaries(const QList<OperationLog> &logs)
{
    QStringList list;
    for (const OperationLog &log : logs)
        list.append(log.summary);
    return list;
}

} // namespace

class TestOperationLedgerStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freshInstall()
    {
        Fixture f;
        QVERIFY(f.store->isAvailable());
        QVERIFY(!f.store->setupError());
        QCOMPARE(f.rows(QStringLiteral("PRAGMA journal_mode")).first().values().first().toText(),
                 QStringLiteral("wal"));
        QCOMPARE(f.appliedMigrations(), (QStringList{"create-operation-logs", "index-operation-logs-snapshot"}));
        QVERIFY(!f.markerWritten());
        QVERIFY(f.store->loadLogs().isEmpty());
        QVERIFY(f.markerWritten());
        QCOMPARE(f.rows(QStringLiteral("SELECT appliedAt FROM ledger_migrations")).first().values().first().toText(),
                 QStringLiteral("2026-12-13 09:00:00.000"));
    }

    void appendingTwiceKeepsOneRowWithTheLaterVersion()
    {
        Fixture f;
        OperationLog log = makeLog(1);
        log.executionBatchID = QUuid::createUuid();
        f.store->appendAsynchronously(log);
        log.canUndo = false;
        log.canRedo = true;
        log.summary = QStringLiteral("later");
        f.store->appendAsynchronously(log);
        f.store->waitForPendingAppends();
        const QList<SqlRow> rows = f.rows(QStringLiteral("SELECT * FROM operation_logs"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("id")).toBlob(), log.id.toRfc4122());
        QCOMPARE(rows.first().value(QStringLiteral("executionBatchID")).toUuid(), log.executionBatchID);
        QCOMPARE(rows.first().value(QStringLiteral("outcome")).toText(), QStringLiteral("已完成"));
        QVERIFY(rows.first().value(QStringLiteral("payload")).toBlob()->startsWith("box:")); // sealed, not plain
        const QList<OperationLog> loaded = f.store->loadLogs();
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().summary, QStringLiteral("later"));
        QVERIFY(loaded.first().canRedo);
    }

    void damagedDatabaseIsMovedAside()
    {
        Fixture f;
        f.store.reset();
        for (const char *suffix : {"", "-wal", "-shm"}) {
            QFile file(f.databasePath() + QLatin1String(suffix));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray noise(4096, Qt::Uninitialized);
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
            noise.replace(0, 16, "not a database!!");
            file.write(noise);
        }
        f.reopen();
        QVERIFY2(f.store->isAvailable(),
                 qPrintable(f.store->setupError() ? f.store->setupError()->description() : QString()));
        const QString quarantine = f.databasePath() + QStringLiteral(".corrupt-%1").arg(fixedNow.toSecsSinceEpoch());
        // SQLite itself drops companions it cannot use when the first opening fails; whatever is left
        // moves along with the database.
        QVERIFY(QFile::exists(quarantine));
        QCOMPARE(f.store->damagedLedgerKeptAside(), quarantine);
        f.store->appendAsynchronously(makeLog(1));
        f.store->waitForPendingAppends();
        QCOMPARE(f.store->loadLogs().size(), 1);

        // Damaged again within the same second: the quarantine name is taken, so nothing can be moved.
        f.store.reset();
        QFile::remove(f.databasePath() + QStringLiteral("-wal"));
        QFile::remove(f.databasePath() + QStringLiteral("-shm"));
        QFile damaged(f.databasePath());
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        f.reopen();
        QVERIFY(!f.store->isAvailable());
        QVERIFY(f.store->setupError()->isCorruption());
        QVERIFY(f.store->damagedLedgerKeptAside().isEmpty());
        QVERIFY(QFile::exists(f.databasePath()));
    }

    void appendWithoutDatabaseReportsWhy()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("OperationLedger")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TestKeys keys;
        OperationLedgerStore store(blocker.fileName(), keys.encrypt(), keys.decrypt());
        QVERIFY(!store.isAvailable());
        QCOMPARE(store.setupError()->kind, PersistenceError::Kind::fileSystem);
        std::atomic<int> calls = 0;
        PersistenceError reported;
        store.appendAsynchronously(makeLog(1), [&](const PersistenceError &error) {
            reported = error;
            ++calls;
        });
        // A call's list is written as one: each of its logs is reported.
        store.appendAsynchronously(QList<OperationLog>{makeLog(2), makeLog(3)},
                                   [&](const PersistenceError &) { ++calls; });
        store.waitForPendingAppends();
        QCOMPARE(calls.load(), 3);
        QCOMPARE(reported, *store.setupError());
        QVERIFY(store.loadLogs().isEmpty());
        QCOMPARE(store.outcomeCounts(QUuid::createUuid()), OperationLogOutcomeCounts());
        QCOMPARE(OperationLedgerStore::unavailableError().description(), QStringLiteral("The operation ledger is unavailable"));
    }

    void aListReachesTheLedgerWhole()
    {
        Fixture f;
        const QList<OperationLog> logs{makeLog(1), makeLog(2), makeLog(3)};
        f.store->appendAsynchronously(logs);
        f.store->waitForPendingAppends();
        QCOMPARE(f.store->loadLogs().size(), 3);
    }

    // A large list is sealed on several threads: every log that seals is written as it was given, and
    // each one that does not is reported once.
    void aLargeListIsSealedWholeDespiteFailures()
    {
        Fixture f;
        OperationLedgerStore store(f.folder(), f.sealingAllButMarkedLogs(), f.keys.decrypt(), [] { return fixedNow; });
        QList<OperationLog> logs;
        QStringList expected;
        for (int second = 0; second < 300; ++second) {
            OperationLog log = makeLog(second);
            if (second % 7 == 3) log.ruleName = QStringLiteral("unsealable");
            else expected.prepend(log.summary); // the ledger loads the newest first
            logs.append(log);
        }
        std::atomic<int> reported = 0;
        store.appendAsynchronously(logs, [&](const PersistenceError &) { ++reported; });
        store.waitForPendingAppends();
        QCOMPARE(reported.load(), 300 - expected.size());
        const QList<OperationLog> loaded = store.loadLogs();
        QCOMPARE(summaries(loaded), expected);
        for (const OperationLog &log : loaded) QCOMPARE(log, logs.at(fixedNow.secsTo(log.createdAt)));
    }

    // A run hands its logs over one by one while the ledger seals and writes earlier ones: every log is
    // written once and in the order given (logs of one second are undone in that order), and a refused
    // one is told, not lost among the written.
    void aFeedWritesEveryLogInTheOrderItCame_data()
    {
        QTest::addColumn<int>("unsealableEvery");
        QTest::newRow("all written") << 0;
        QTest::newRow("every seventh refused") << 7;
    }
    void aFeedWritesEveryLogInTheOrderItCame()
    {
        QFETCH(int, unsealableEvery);
        Fixture f;
        OperationLedgerStore store(f.folder(), f.sealingAllButMarkedLogs(), f.keys.decrypt(), [] { return fixedNow; });
        QList<OperationLog> logs;
        QStringList expected;
        QSet<QUuid> expectedIDs;
        for (int i = 0; i < 600; ++i) {
            OperationLog log = makeLog(0); // one second: only the order of writing orders them
            log.id = QUuid::createUuid();
            log.summary = QStringLiteral("move %1").arg(i);
            if (unsealableEvery && i % unsealableEvery == 3) {
                log.ruleName = QStringLiteral("unsealable");
            } else {
                expected.prepend(log.summary); // the ledger loads the newest first
                expectedIDs.insert(log.id);
            }
            logs.append(log);
        }
        OperationLedgerFeed feed(store);
        std::thread worker([&] {
            for (const OperationLog &log : std::as_const(logs)) feed.add(log);
        });
        worker.join();
        QCOMPARE(feed.finish(), expectedIDs);
        QCOMPARE(feed.hasRefused(), unsealableEvery != 0);
        QCOMPARE(summaries(store.loadLogs()), expected);
    }

    void sealingFailureIsReportedOnTheCallersThread()
    {
        Fixture f;
        f.keys.makeUnavailable();
        std::optional<PersistenceError> reported;
        f.store->appendAsynchronously(makeLog(1), [&](const PersistenceError &error) { reported = error; });
        QVERIFY(reported); // before anything was queued
        QCOMPARE(reported->kind, PersistenceError::Kind::key);
        f.keys.use(1);
        f.store->waitForPendingAppends();
        QVERIFY(f.store->loadLogs().isEmpty());
    }

    // Each class of outcome up to its own capacity, newest first over both: a quit run's files never
    // begun, recorded after the files it moved, never keep those out.
    void loadLimitsAndOrder()
    {
        Fixture f;
        QList<OperationLog> logs;
        for (int i = 0; i < 10'001; ++i)
            logs.append(makeLog(i));
        for (int i = 0; i < 2'001; ++i)
            logs.append(makeLog(20'000 + i, OperationLogOutcome::interrupted));
        // Two logs at the newest second: the one written later comes first.
        const qsizetype newest = logs.size() - 1;
        logs[newest].createdAt = logs[newest - 1].createdAt;
        f.plant(logs);
        const QList<OperationLog> loaded = f.store->loadLogs();
        QCOMPARE(loaded.size(), 12'000);
        QCOMPARE(std::ranges::count(loaded, OperationLogOutcome::completed, &OperationLog::outcome), 10'000);
        QCOMPARE(loaded.at(0).id, logs[newest].id);
        QCOMPARE(loaded.at(1).id, logs[newest - 1].id);
        QCOMPARE(loaded.at(1'999).id, logs[10'002].id); // the oldest interrupted one is left out
        QCOMPARE(loaded.at(2'000).id, logs[10'000].id); // then the completed ones, newest first
        QCOMPARE(loaded.last().id, logs[1].id);         // the oldest is left out
    }

    // The whole of one execution by its batch or its snapshot, newest first, however much else the ledger
    // holds; its completed rows that do not open are named, its other ones are not.
    void logsOfOneExecution()
    {
        Fixture f;
        const QUuid batch = QUuid::createUuid();
        const QUuid snapshot = QUuid::createUuid();
        QList<OperationLog> run;
        for (auto outcome : {OperationLogOutcome::completed, OperationLogOutcome::completed,
                             OperationLogOutcome::interrupted}) {
            OperationLog log = makeLog(int(run.size()), outcome);
            log.executionBatchID = batch;
            log.snapshotID = snapshot;
            run.append(log);
        }
        OperationLog other = makeLog(9);
        other.executionBatchID = QUuid::createUuid();
        other.snapshotID = QUuid::createUuid();
        f.plant(run + QList<OperationLog>{other});
        OperationLog unreadable = makeLog(4);
        unreadable.executionBatchID = batch;
        unreadable.snapshotID = snapshot;
        OperationLog unreadableSkipped = makeLog(5, OperationLogOutcome::skipped);
        unreadableSkipped.executionBatchID = batch;
        unreadableSkipped.snapshotID = snapshot;
        f.plant({unreadable, unreadableSkipped}, 2); // another key

        for (const auto &found : {f.store->logsOfBatch(batch), f.store->logsOfSnapshot(snapshot)}) {
            QCOMPARE(summaries(found.logs), (QStringList{"移动 2", "移动 1", "移动 0"}));
            QCOMPARE(found.unreadableCompleted, QList<QUuid>{unreadable.id});
        }
        // What the caller holds already is left out, opened or not.
        const auto rest = f.store->logsOfBatch(batch, {run[1].id, unreadable.id});
        QCOMPARE(summaries(rest.logs), (QStringList{"移动 2", "移动 0"}));
        QVERIFY(rest.unreadableCompleted.isEmpty());
        QVERIFY(f.store->logsOfBatch(QUuid::createUuid()).logs.isEmpty());
        const QString plan =
            f.rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM operation_logs WHERE snapshotID = x'00'"))
                .first()
                .value(QStringLiteral("detail"))
                .toText()
                .value_or(QString());
        QVERIFY2(plan.contains(QStringLiteral("operation_logs_snapshot")), qPrintable(plan));
    }

    // A pipeline's steps are often made within one second, and undo walks them newest first: every read
    // gives the logs of one instant in the reverse of the order they were written, whatever their
    // identifiers, after the ledger is opened again, and an amended log keeps its place.
    void logsOfOneSecondComeBackInTheOrderTheyWereWritten()
    {
        Fixture f;
        const QUuid batch = QUuid::createUuid();
        const QUuid snapshot = QUuid::createUuid();
        QList<OperationLog> steps;
        // Identifiers falling as the steps go, so that an order by identifier puts the first step first.
        for (const char *id : {"ffffffff-ffff-4fff-bfff-ffffffffffff", "88888888-8888-4888-8888-888888888888",
                               "00000000-0000-4000-8000-000000000001"}) {
            OperationLog log = makeLog(0);
            log.id = QUuid(QString::fromLatin1(id));
            log.summary = QString::fromLatin1(id).left(1);
            log.executionBatchID = batch;
            log.snapshotID = snapshot;
            steps.append(log);
        }
        for (const OperationLog &log : std::as_const(steps))
            f.store->appendAsynchronously(log);
        steps.first().canUndo = false; // amended after the others were written
        f.store->appendAsynchronously(steps.first());
        f.store->waitForPendingAppends();
        f.reopen();

        const QStringList newestFirst{"0", "8", "f"};
        QCOMPARE(summaries(f.store->loadLogs()), newestFirst);
        QCOMPARE(summaries(f.store->logsOfBatch(batch).logs), newestFirst);
        QCOMPARE(summaries(f.store->logsOfSnapshot(snapshot).logs), newestFirst);
        QCOMPARE(summaries(f.store->reconciledLogs({})), newestFirst);
        QVERIFY(!f.store->loadLogs().last().canUndo);
    }

    // A ledger written before the snapshot index keeps its logs and gains the index when it is opened.
    void anOlderLedgerGainsTheSnapshotIndex()
    {
        Fixture f;
        f.store.reset();
        QFile::remove(f.databasePath());
        QVERIFY(DatabaseQueue::open(f.databasePath(), {OperationLedgerStore::migrations().first()}));
        OperationLog log = makeLog(1);
        log.snapshotID = QUuid::createUuid();
        f.plant({log});
        f.reopen();
        QCOMPARE(f.appliedMigrations(), (QStringList{"create-operation-logs", "index-operation-logs-snapshot"}));
        QCOMPARE(summaries(f.store->logsOfSnapshot(*log.snapshotID).logs), QStringList{"移动 1"});
        QCOMPARE(summaries(f.store->loadLogs()), QStringList{"移动 1"});
    }

    void unopenableRowsAreSkippedAndKept()
    {
        Fixture f;
        const OperationLog first = makeLog(1);
        const OperationLog overwritten = makeLog(5);
        f.plant({first, makeLog(3), overwritten});
        f.plant({makeLog(2)}, 2); // another key
        QVERIFY(f.raw()->write([&](SqliteConnection &db) -> Persisted<void> {
            if (auto done =
                    db.execute(QStringLiteral("INSERT INTO operation_logs VALUES (?, '2026-12-13 09:00:04.000', NULL, "
                                              "'', '', '', NULL, NULL, ?)"),
                               {SqlValue::uuid(QUuid::createUuid()), QByteArray("box:\x01{\"id\":7}")});
                !done)
                return done;
            // A sealed payload copied over another row: it opens, but it is not that row's log.
            return db.execute(QStringLiteral("UPDATE operation_logs SET payload = "
                                             "(SELECT payload FROM operation_logs WHERE id = ?) WHERE id = ?"),
                              {SqlValue::uuid(first.id), SqlValue::uuid(overwritten.id)});
        }));
        QCOMPARE(summaries(f.store->loadLogs()), (QStringList{"移动 3", "移动 1"}));
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM operation_logs")).size(), 5);

        f.keys.makeUnavailable();
        QVERIFY(f.store->loadLogs().isEmpty());
    }

    void outcomeCounts()
    {
        Fixture f;
        const QUuid batch = QUuid::createUuid();
        QList<OperationLog> logs;
        for (auto outcome : {OperationLogOutcome::completed, OperationLogOutcome::completed,
                             OperationLogOutcome::failed, OperationLogOutcome::interrupted}) {
            OperationLog log = makeLog(int(logs.size()), outcome);
            log.executionBatchID = batch;
            logs.append(log);
        }
        logs.append(makeLog(9, OperationLogOutcome::skipped)); // no batch
        f.plant(logs);
        QVERIFY(f.raw()->write([&](SqliteConnection &db) {
            return db.execute(QStringLiteral("INSERT INTO operation_logs VALUES (?, '2026-12-13 09:00:04.000', ?, '', "
                                             "'done', '', NULL, NULL, x'00')"),
                              {SqlValue::uuid(QUuid::createUuid()), SqlValue::uuid(batch)});
        }));
        QCOMPARE(f.store->outcomeCounts(batch), (OperationLogOutcomeCounts{2, 1, 0, 1}));
        QCOMPARE(f.store->outcomeCounts(QUuid::createUuid()), OperationLogOutcomeCounts());
    }

    void reconciledLogs()
    {
        Fixture f;
        QList<OperationLog> existing;
        for (int i = 0; i < 13000; ++i)
            existing.append(
                makeLog(20000 - i, i < 11000 ? OperationLogOutcome::completed : OperationLogOutcome::failed));
        OperationLog ledgerCopy = existing.first();
        ledgerCopy.summary = QStringLiteral("ledger copy");
        OperationLog beyondTheCut = existing.last(); // not among the 12000 taken, so the ledger's copy counts
        beyondTheCut.summary = QStringLiteral("from the ledger");
        OperationLog tieA = makeLog(30000), tieB = makeLog(30000);
        f.plant({ledgerCopy, beyondTheCut, tieA, tieB});

        const QList<OperationLog> merged = f.store->reconciledLogs(existing);
        const auto count = [&](OperationLogOutcome outcome) {
            return std::count_if(merged.cbegin(), merged.cend(),
                                 [&](const OperationLog &log) { return log.outcome == outcome; });
        };
        QCOMPARE(count(OperationLogOutcome::completed), 10000);
        QCOMPARE(count(OperationLogOutcome::failed), 1001); // 1000 taken from memory and the ledger's one
        QCOMPARE(merged.at(0).id, tieB.id); // written after tieA
        QCOMPARE(merged.at(2).summary, existing.first().summary);
        QVERIFY(std::any_of(merged.cbegin(), merged.cend(),
                            [&](const OperationLog &log) { return log.summary == "from the ledger"; }));
        QVERIFY(std::none_of(merged.cbegin(), merged.cend(),
                             [&](const OperationLog &log) { return log.id == existing.at(12998).id; }));
        QVERIFY(std::is_sorted(merged.cbegin(), merged.cend(),
                               [](const OperationLog &a, const OperationLog &b) { return a.createdAt > b.createdAt; }));
    }

    void legacyImport()
    {
        Fixture f;
        f.store.reset();
        const auto seal = f.keys.encrypt();
        OperationLog first = makeLog(1), replaced = makeLog(2);
        replaced.id = first.id;
        replaced.summary = QStringLiteral("the later file");
        f.writeLegacyFile(QStringLiteral("a.zaviklog"), *seal(jsonBytes(first.toJson())));
        f.writeLegacyFile(QStringLiteral("b.zaviklog"), *seal(jsonBytes(replaced.toJson())));
        f.writeLegacyFile(QStringLiteral("c.zaviklog"), *seal("{\"outcome\": \"unknown\"}"));
        f.writeLegacyFile(QStringLiteral("d.ZAVIKLOG"), *seal(jsonBytes(makeLog(3).toJson())));
        // Both files carry one identifier; which one wins follows the folder's listing order.
        QString later;
        for (const QString &name : QDir(f.folder()).entryList(QDir::Files, QDir::Unsorted))
            if (name == QLatin1String("a.zaviklog") || name == QLatin1String("b.zaviklog")) later = name;
        f.reopen();

        const QList<OperationLog> loaded = f.store->loadLogs();
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().summary, later == QLatin1String("b.zaviklog") ? replaced.summary : first.summary);
        QVERIFY(f.markerWritten());
        QCOMPARE(QDir(f.folder()).entryList({QStringLiteral("*.zaviklog")}, QDir::Files | QDir::CaseSensitive).size(),
                 3);
        const QList<SqlRow> rows = f.rows(QStringLiteral("SELECT payload FROM operation_logs"));
        QFile kept(QDir(f.folder()).filePath(later));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(rows.first().values().first().toBlob(), kept.readAll()); // stored as read, not sealed again

        // A later launch reads the files again and writes nothing.
        QVERIFY(f.raw()->write(
            [](SqliteConnection &db) { return db.execute(QStringLiteral("DELETE FROM operation_logs")); }));
        f.reopen();
        QVERIFY(f.store->loadLogs().isEmpty());
    }

    void legacyImportWaitsForEveryFileToOpen_data()
    {
        QTest::addColumn<bool>("keyUnavailable");
        QTest::newRow("key unavailable") << true;
        QTest::newRow("file sealed under another key") << false;
    }

    void legacyImportWaitsForEveryFileToOpen()
    {
        QFETCH(bool, keyUnavailable);
        Fixture f;
        f.store.reset();
        const OperationLog good = makeLog(1);
        f.writeLegacyFile(QStringLiteral("good.zaviklog"), *f.keys.encrypt()(jsonBytes(good.toJson())));
        if (keyUnavailable) {
            f.keys.makeUnavailable();
        } else {
            TestKeys other;
            other.use(2);
            f.writeLegacyFile(QStringLiteral("other.zaviklog"), *other.encrypt()(jsonBytes(makeLog(2).toJson())));
        }
        f.reopen();
        QVERIFY(f.store->loadLogs().size() <= 1);
        QVERIFY(!f.markerWritten());
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM operation_logs")).size(), keyUnavailable ? 0 : 1);

        // A later launch, with the key back and the stray file gone, completes the import.
        f.keys.use(1);
        QFile::remove(QDir(f.folder()).filePath(QStringLiteral("other.zaviklog")));
        f.reopen();
        QCOMPARE(summaries(f.store->loadLogs()), QStringList{good.summary});
        QVERIFY(f.markerWritten());
    }

    // A store that goes first finishes the appends it queued: none runs on afterwards, when its folder may
    // be gone, or at the process's exit what its writing reads.
    void aStoreThatGoesFinishesItsQueuedAppends()
    {
        Fixture f;
        auto looked = std::make_shared<std::atomic<bool>>(false);
        const OperationLog later = makeLog(2);
        // The queue is held after the first append until the test has looked, or for half a second while the
        // store waits for it.
        f.store->appendAsynchronously({makeLog(1)}, {}, [looked](const QList<QUuid> &) {
            const QDeadlineTimer held(500);
            while (!*looked && !held.hasExpired())
                std::this_thread::yield();
        });
        f.store->appendAsynchronously(later);
        f.store.reset();
        const QList<SqlRow> written = f.rows(QStringLiteral("SELECT id FROM operation_logs"));
        *looked = true;
        QCOMPARE(written.size(), 2);
    }

    void waitCoversFailedAppends()
    {
        Fixture f;
        std::atomic<int> failures = 0;
        const auto count = [&](const PersistenceError &) { ++failures; };
        // An outside writer holds the file, so these appends fail with SQLite's busy error.
        auto other = SqliteConnection::open(f.databasePath());
        QVERIFY(other);
        QVERIFY((*other)->execute(QStringLiteral("BEGIN IMMEDIATE")));
        for (int i = 0; i < 5; ++i)
            f.store->appendAsynchronously(makeLog(i), count);
        f.store->waitForPendingAppends();
        QCOMPARE(failures.load(), 5);
        QVERIFY((*other)->execute(QStringLiteral("ROLLBACK")));
        f.store->appendAsynchronously(makeLog(9), count);
        f.store->waitForPendingAppends();
        QCOMPARE(failures.load(), 5);
        QCOMPARE(f.store->loadLogs().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestOperationLedgerStore)
#include "tst_operation_ledger_store.moc"

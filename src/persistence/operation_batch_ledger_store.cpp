#include "persistence/operation_batch_ledger_store.h"

#include "persistence/zavik_storage_namespace.h"
#include "platform/private_file.h"

#include <QDir>
#include <QPromise>

using namespace zavik;

namespace {

// One row of operation_batches, read and written by column name.
struct BatchRow {
    QUuid id;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QUuid> snapshotID;
    QString origin;
    QString status;
    qint64 totalCount = 0;
    qint64 completedCount = 0;
    qint64 failedCount = 0;
    qint64 skippedCount = 0;

    static BatchRow fromRecord(const OperationBatchRecord &batch)
    {
        return {batch.id,          batch.createdAt,        batch.updatedAt,
                batch.snapshotID,  rawValue(batch.origin), rawValue(batch.status),
                batch.totalCount,  batch.completedCount,   batch.failedCount,
                batch.skippedCount};
    }

    // Every column but snapshotID must hold a value of its kind.
    static Persisted<BatchRow> fromRow(const SqlRow &row)
    {
        BatchRow batch;
        const auto missing = [](const char *column) {
            return std::unexpected(PersistenceError::coding(
                QStringLiteral("operation_batches: no value in column %1").arg(QLatin1String(column))));
        };
        const auto id = row.value(QStringLiteral("id")).toUuid();
        if (!id) return missing("id");
        batch.id = *id;
        const auto createdAt = row.value(QStringLiteral("createdAt")).toDate();
        if (!createdAt) return missing("createdAt");
        batch.createdAt = *createdAt;
        const auto updatedAt = row.value(QStringLiteral("updatedAt")).toDate();
        if (!updatedAt) return missing("updatedAt");
        batch.updatedAt = *updatedAt;
        const SqlValue snapshot = row.value(QStringLiteral("snapshotID"));
        if (!snapshot.isNull()) {
            batch.snapshotID = snapshot.toUuid();
            if (!batch.snapshotID) return missing("snapshotID");
        }
        const auto origin = row.value(QStringLiteral("origin")).toText();
        if (!origin) return missing("origin");
        batch.origin = *origin;
        const auto status = row.value(QStringLiteral("status")).toText();
        if (!status) return missing("status");
        batch.status = *status;
        const struct {
            const char *column;
            qint64 &field;
        } counters[] = {{"totalCount", batch.totalCount},
                        {"completedCount", batch.completedCount},
                        {"failedCount", batch.failedCount},
                        {"skippedCount", batch.skippedCount}};
        for (const auto &counter : counters) {
            const auto value = row.value(QLatin1String(counter.column)).toInteger();
            if (!value) return missing(counter.column);
            counter.field = *value;
        }
        return batch;
    }

    SqlArguments arguments() const
    {
        return {SqlValue::uuid(id),
                SqlValue::date(createdAt),
                SqlValue::date(updatedAt),
                SqlValue::uuid(snapshotID),
                origin,
                status,
                totalCount,
                completedCount,
                failedCount,
                skippedCount};
    }

    // Unknown texts fall back to manual and interrupted: a batch of unknown state is not still running.
    OperationBatchRecord toRecord() const
    {
        OperationBatchRecord batch;
        batch.id = id;
        batch.createdAt = createdAt;
        batch.updatedAt = updatedAt;
        batch.snapshotID = snapshotID;
        batch.origin = origin == rawValue(OperationExecutionOrigin::background) ? OperationExecutionOrigin::background
                                                                                : OperationExecutionOrigin::manual;
        batch.status = caseFromRaw<OperationBatchStatus>(status).value_or(OperationBatchStatus::interrupted);
        batch.totalCount = totalCount;
        batch.completedCount = completedCount;
        batch.failedCount = failedCount;
        batch.skippedCount = skippedCount;
        batch.errorMessage.reset();
        return batch;
    }
};

// The writes as jobs that own their values, so that a posted one outlives its caller's arguments.
auto upsertJob(BatchRow row)
{
    return [row = std::move(row)](SqliteConnection &db) -> Persisted<void> {
        SqlArguments update = row.arguments().mid(1);
        update.append(SqlValue::uuid(row.id));
        auto updated = db.execute(QStringLiteral("UPDATE operation_batches SET createdAt = ?, updatedAt = ?, "
                                                 "snapshotID = ?, origin = ?, status = ?, totalCount = ?, "
                                                 "completedCount = ?, failedCount = ?, skippedCount = ? WHERE id = ?"),
                                  update);
        if (!updated || db.changes() > 0) return updated;
        return db.execute(QStringLiteral("INSERT INTO operation_batches (id, createdAt, updatedAt, snapshotID, origin, "
                                         "status, totalCount, completedCount, failedCount, skippedCount) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          row.arguments());
    };
}

auto updateStatusJob(const QUuid &id, OperationBatchStatus status, qint64 completedCount, qint64 failedCount,
                     qint64 skippedCount, const QDateTime &updatedAt)
{
    return [arguments = SqlArguments{rawValue(status), completedCount, failedCount, skippedCount,
                                     SqlValue::date(updatedAt), SqlValue::uuid(id)}](SqliteConnection &db) {
        return db.execute(QStringLiteral("UPDATE operation_batches\n"
                                         "SET status = ?, completedCount = ?, failedCount = ?, skippedCount = ?, "
                                         "updatedAt = ?\n"
                                         "WHERE id = ?"),
                          arguments);
    };
}

} // namespace

QString OperationBatchLedgerStore::defaultDirectory()
{
    return QDir(ZavikStorageNamespace::appSupportDirectory()).filePath(QStringLiteral("OperationBatches"));
}

QList<DatabaseMigration> OperationBatchLedgerStore::migrations()
{
    return {{QStringLiteral("create-operation-batches"),
             [](SqliteConnection &db) {
                 return db.execute(QStringLiteral("CREATE TABLE operation_batches (\n"
                                                  "    id TEXT PRIMARY KEY,\n"
                                                  "    createdAt DATETIME NOT NULL,\n"
                                                  "    updatedAt DATETIME NOT NULL,\n"
                                                  "    snapshotID TEXT,\n"
                                                  "    origin TEXT NOT NULL,\n"
                                                  "    status TEXT NOT NULL,\n"
                                                  "    totalCount INTEGER NOT NULL,\n"
                                                  "    completedCount INTEGER NOT NULL,\n"
                                                  "    failedCount INTEGER NOT NULL\n"
                                                  ")"));
             }},
            {QStringLiteral("add-operation-batch-skipped-count"), [](SqliteConnection &db) {
                 return db.execute(QStringLiteral(
                     "ALTER TABLE operation_batches ADD COLUMN skippedCount INTEGER NOT NULL DEFAULT 0"));
             }}};
}

Persisted<std::unique_ptr<OperationBatchLedgerStore>> OperationBatchLedgerStore::open(const QString &directory)
{
    if (auto made = PrivateFiles::ensureDirectory(directory); !made)
        return std::unexpected(PersistenceError::fileSystem(made.error().description()));
    auto dbQueue = DatabaseQueue::open(QDir(directory).filePath(databaseFileName()), migrations(),
                                       QStringLiteral("zavik.batches"));
    if (!dbQueue) return std::unexpected(dbQueue.error());
    return std::unique_ptr<OperationBatchLedgerStore>(new OperationBatchLedgerStore(std::move(*dbQueue)));
}

Persisted<void> OperationBatchLedgerStore::upsert(const OperationBatchRecord &batch)
{
    return m_dbQueue->write(upsertJob(BatchRow::fromRecord(batch)));
}

void OperationBatchLedgerStore::upsertLater(const OperationBatchRecord &batch)
{
    m_dbQueue->writeLater(upsertJob(BatchRow::fromRecord(batch)));
}

QFuture<void> OperationBatchLedgerStore::earlierWritesDone()
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> future = done->future();
    m_dbQueue->post([done] { done->finish(); });
    return future;
}

Persisted<void> OperationBatchLedgerStore::updateStatus(const QUuid &id, OperationBatchStatus status,
                                                        qint64 completedCount, qint64 failedCount, qint64 skippedCount,
                                                        const QDateTime &updatedAt)
{
    return m_dbQueue->write(updateStatusJob(id, status, completedCount, failedCount, skippedCount, updatedAt));
}

void OperationBatchLedgerStore::updateStatusLater(const QUuid &id, OperationBatchStatus status, qint64 completedCount,
                                                  qint64 failedCount, qint64 skippedCount, const QDateTime &updatedAt)
{
    m_dbQueue->writeLater(updateStatusJob(id, status, completedCount, failedCount, skippedCount, updatedAt));
}

Persisted<QList<OperationBatchRecord>> OperationBatchLedgerStore::allBatches()
{
    return m_dbQueue->read([](SqliteConnection &db) -> Persisted<QList<OperationBatchRecord>> {
        auto rows = db.fetchAll(QStringLiteral("SELECT * FROM operation_batches ORDER BY createdAt DESC"));
        if (!rows) return std::unexpected(rows.error());
        QList<OperationBatchRecord> batches;
        batches.reserve(rows->size());
        for (const SqlRow &row : *rows) {
            auto batch = BatchRow::fromRow(row);
            if (!batch) return std::unexpected(batch.error());
            batches.append(batch->toRecord());
        }
        return batches;
    });
}

Persisted<void> OperationBatchLedgerStore::markRunningAsInterrupted(const QDateTime &updatedAt)
{
    return m_dbQueue->write([&](SqliteConnection &db) {
        return db.execute(QStringLiteral("UPDATE operation_batches\n"
                                         "SET status = ?, updatedAt = ?\n"
                                         "WHERE status = ?"),
                          {rawValue(OperationBatchStatus::interrupted), SqlValue::date(updatedAt),
                           rawValue(OperationBatchStatus::running)});
    });
}

Persisted<void> OperationBatchLedgerStore::prune(qint64 keeping)
{
    if (keeping < 1) return {};
    return m_dbQueue->write([&](SqliteConnection &db) {
        return db.execute(QStringLiteral("DELETE FROM operation_batches\n"
                                         "WHERE id NOT IN (\n"
                                         "    SELECT id FROM operation_batches\n"
                                         "    ORDER BY createdAt DESC\n"
                                         "    LIMIT ?\n"
                                         ")"),
                          {keeping});
    });
}

#pragma once

#include "model/operation_batch_record.h"
#include "persistence/database_queue.h"

#include <QFuture>

// Every execution batch as one plain row of "OperationBatches/batches.sqlite"; nothing here is sealed.
// The store hands each change over as it happens (without waiting for the disk) and reconciles its own
// list with this one after launch.
class OperationBatchLedgerStore {
public:
    // Creates `directory` (by default the data directory's "OperationBatches"), opens or creates
    // "batches.sqlite" in it and migrates it; fails with the first error met.
    static zavik::Persisted<std::unique_ptr<OperationBatchLedgerStore>>
    open(const QString &directory = defaultDirectory());

    // Writes the whole record, replacing every column of an existing row with the same id.
    zavik::Persisted<void> upsert(const OperationBatchRecord &batch);
    // The same writes, run after everything asked of the ledger before them; their outcome is dropped.
    void upsertLater(const OperationBatchRecord &batch);
    // Finishes once every write handed over before it has been made, or has failed; never blocks.
    QFuture<void> earlierWritesDone();
    // An id without a row changes nothing and is no error.
    zavik::Persisted<void> updateStatus(const QUuid &id, OperationBatchStatus status, qint64 completedCount,
                                        qint64 failedCount, qint64 skippedCount, const QDateTime &updatedAt);
    void updateStatusLater(const QUuid &id, OperationBatchStatus status, qint64 completedCount, qint64 failedCount,
                           qint64 skippedCount, const QDateTime &updatedAt);
    // Newest createdAt first; error messages are never stored, so none comes back.
    zavik::Persisted<QList<OperationBatchRecord>> allBatches();
    zavik::Persisted<void> markRunningAsInterrupted(const QDateTime &updatedAt);
    // Keeps the `keeping` newest batches by createdAt; below 1 nothing happens.
    zavik::Persisted<void> prune(qint64 keeping);

    static QString databaseFileName() { return QStringLiteral("batches.sqlite"); }
    static QString defaultDirectory();
    static QList<zavik::DatabaseMigration> migrations();

private:
    explicit OperationBatchLedgerStore(std::shared_ptr<zavik::DatabaseQueue> dbQueue) : m_dbQueue(std::move(dbQueue)) {}

    std::shared_ptr<zavik::DatabaseQueue> m_dbQueue;
};

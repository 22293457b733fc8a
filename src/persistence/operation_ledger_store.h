#pragma once

#include "model/operation_log.h"
#include "persistence/database_queue.h"

#include <QSet>

#include <mutex>

// Every operation log, sealed whole under the local key, in "OperationLedger/ledger.sqlite", with a few
// plain columns beside it for ordering and counting. Appends are encoded and sealed on the caller's
// thread and written on the process-wide queue "zavik.operation-ledger". Never fails to construct: a
// database that cannot be had leaves the store unavailable with the reason in `setupError`.
class OperationLedgerStore {
public:
    using Seal = std::function<zavik::Persisted<QByteArray>(const QByteArray &)>;
    using ErrorHandler = std::function<void(const zavik::PersistenceError &)>;
    using Clock = std::function<QDateTime()>;
    // Told once per append call, after its write, of the identifiers of the logs that reached the database.
    using WrittenHandler = std::function<void(const QList<QUuid> &written)>;

    static constexpr qsizetype loadLimit = 12'000;

    // The data directory's "OperationLedger", sealed under the local key.
    OperationLedgerStore();
    OperationLedgerStore(const QString &ledgerDirectory, Seal encrypt, Seal decrypt,
                         Clock now = &QDateTime::currentDateTimeUtc);
    // Waits for the appends queued so far: none runs on once the store is gone.
    ~OperationLedgerStore();

    bool isAvailable() const { return m_core->dbQueue != nullptr; }
    const std::optional<zavik::PersistenceError> &setupError() const { return m_core->setupError; }
    // Where a damaged ledger found at construction was moved before a fresh one took its place; empty
    // when none was.
    const QString &damagedLedgerKeptAside() const { return m_core->damagedLedgerKeptAside; }

    // Returns at once; `onError` (callable from any thread) hears of a sealing failure on this thread and of
    // a write failure on the append queue. Nothing reports success.
    void appendAsynchronously(const OperationLog &log, ErrorHandler onError = {});
    // The logs of one call, written together in one transaction; `onError` hears once per log not written.
    void appendAsynchronously(const QList<OperationLog> &logs, ErrorHandler onError = {});
    // The same, telling `onWritten` (on the append queue, or at once when nothing could be sealed) which
    // logs were written, so that a caller can keep the others for another attempt.
    void appendAsynchronously(const QList<OperationLog> &logs, ErrorHandler onError, WrittenHandler onWritten);
    // Returns once every append queued before the call has finished, failed ones included.
    void waitForPendingAppends();

    // The newest logs, newest first: at most `OperationLog::completedCapacity` completed ones and
    // `OperationLog::otherCapacity` others, so that a run's many unfinished files never keep its finished
    // ones out. Rows that do not open or decode are left out. Runs the one-time import of the older
    // per-log files first.
    QList<OperationLog> loadLogs();
    // Every log of one execution, named by its batch or by its snapshot, newest first, whatever the
    // history in memory still holds of it; and which of its completed rows do not open. Rows of the
    // identifiers in `held` (the caller has those logs) are left unopened and out.
    struct ExecutionLogs {
        QList<OperationLog> logs;
        QList<QUuid> unreadableCompleted; // completed rows that do not open
    };
    ExecutionLogs logsOfBatch(const QUuid &executionBatchID, const QSet<QUuid> &held = {}) const;
    ExecutionLogs logsOfSnapshot(const QUuid &snapshotID, const QSet<QUuid> &held = {}) const;
    OperationLogOutcomeCounts outcomeCounts(const QUuid &executionBatchID) const;
    // The in-memory logs (the first `loadLimit` of them) merged with the ledger's, newest first, capped.
    QList<OperationLog> reconciledLogs(const QList<OperationLog> &existing);

    static QString databaseFileName() { return QStringLiteral("ledger.sqlite"); }
    static QString defaultDirectory();
    static QString legacyFileExtension() { return QStringLiteral("zaviklog"); }
    static QString legacyImportMarker() { return QStringLiteral("legacy-file-ledger"); }
    static QList<zavik::DatabaseMigration> migrations();
    static zavik::PersistenceError unavailableError();

private:
    struct Core {
        QString ledgerDirectory;
        Seal encrypt;
        Seal decrypt;
        Clock now;
        std::shared_ptr<zavik::DatabaseQueue> dbQueue;
        std::optional<zavik::PersistenceError> setupError;
        QString damagedLedgerKeptAside;
    };

    zavik::Persisted<std::shared_ptr<zavik::DatabaseQueue>> openDatabase(const QString &path) const;
    ExecutionLogs logsWhere(const QString &column, const QUuid &value, const QSet<QUuid> &held) const;
    void importLegacyFileLedgerIfNeeded();

    std::shared_ptr<Core> m_core;
    std::mutex m_importLock;
    bool m_legacyImportAttempted = false;
};

#include "persistence/operation_ledger_store.h"

#include "model/zavik_localizer.h"
#include "persistence/local_sealing.h"
#include "persistence/operation_log_payload.h"
#include "persistence/serial_worker.h"
#include "persistence/zavik_storage_namespace.h"
#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <functional>

using namespace zavik;

namespace {

// One row of operation_logs. Only the payload is read back; the other columns serve ordering, counting
// and the indexes.
struct LogRow {
    QUuid id;
    QDateTime createdAt;
    std::optional<QUuid> executionBatchID;
    QString origin;
    QString outcome;
    QString actionKind;
    std::optional<QUuid> ruleID;
    std::optional<QUuid> snapshotID;
    QByteArray payload;

    static LogRow fromLog(const OperationLog &log, QByteArray payload)
    {
        return {log.id,
                log.createdAt,
                log.executionBatchID,
                rawValue(log.executionOrigin),
                rawValue(log.outcome),
                rawValue(log.actionKind),
                log.ruleID,
                log.snapshotID,
                std::move(payload)};
    }

    // Writes by identifier: an existing row has every other column replaced.
    Persisted<void> save(SqliteConnection &db) const
    {
        return db.execute(
            QStringLiteral("INSERT INTO operation_logs (id, createdAt, executionBatchID, origin, outcome, "
                           "actionKind, ruleID, snapshotID, payload) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
                           "ON CONFLICT (id) DO UPDATE SET createdAt = excluded.createdAt, "
                           "executionBatchID = excluded.executionBatchID, origin = excluded.origin, "
                           "outcome = excluded.outcome, actionKind = excluded.actionKind, "
                           "ruleID = excluded.ruleID, snapshotID = excluded.snapshotID, "
                           "payload = excluded.payload"),
            {SqlValue::uuid(id), SqlValue::date(createdAt), SqlValue::uuid(executionBatchID), origin, outcome,
             actionKind, SqlValue::uuid(ruleID), SqlValue::uuid(snapshotID), payload});
    }
};

Persisted<void> markLegacyImportApplied(SqliteConnection &db, const QDateTime &now)
{
    return db.execute(QStringLiteral("INSERT OR IGNORE INTO ledger_migrations (id, appliedAt) VALUES (?, ?)"),
                      {OperationLedgerStore::legacyImportMarker(), SqlValue::date(now)});
}

// Half the cores at most: a large run seals its logs while the file list reads its files again, and the
// user waits for the list, not for the ledger.
class SealingPool : public QThreadPool {
public:
    SealingPool() { setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2)); }
};
Q_GLOBAL_STATIC(SealingPool, sealingPool)

// Sealing costs tens of microseconds a log (its JSON, then the cipher), so a large hand-over is sealed on
// several cores, in order. The first log goes alone: a key still to be read or made is fetched once.
QList<Persisted<QByteArray>> sealedPayloads(const OperationLedgerStore::Seal &encrypt, const QList<OperationLog> &logs)
{
    const auto seal = [&encrypt](const OperationLog &log) { return encrypt(operationLogPayload(log)); };
    constexpr qsizetype sealedInParallelFrom = 64;
    if (logs.size() < sealedInParallelFrom) {
        QList<Persisted<QByteArray>> sealed;
        sealed.reserve(logs.size());
        for (const OperationLog &log : logs) sealed.append(seal(log));
        return sealed;
    }
    QList<Persisted<QByteArray>> sealed{seal(logs.first())};
    sealed.append(QtConcurrent::blockingMapped<QList<Persisted<QByteArray>>>(sealingPool(), logs.sliced(1), seal));
    return sealed;
}

// A sealed payload copied over another row still opens, so the log must also be the one the row is
// keyed by; otherwise one log would show twice and the row's own would be gone unnoticed.
std::optional<OperationLog> openLog(const OperationLedgerStore::Seal &decrypt, const QByteArray &payload,
                                    const std::optional<QUuid> &rowID)
{
    if (!rowID) return std::nullopt;
    const auto plain = decrypt(payload);
    if (!plain) return std::nullopt;
    auto log = decodeRecord<OperationLog>(*plain, QStringLiteral("OperationLog"));
    if (!log || log->id != *rowID) return std::nullopt;
    return std::move(*log);
}

struct StoredPayload {
    std::optional<QUuid> rowID;
    QByteArray payload;
};

// Newest first; logs of the same instant in the reverse of the order they were first written, which is the
// order they were made: an identifier is random, and undo walks a run's logs in this order. A row rewritten
// in place (an amended log) keeps its rowid, so it keeps its place.
const QString newestFirst = QStringLiteral("createdAt DESC, rowid DESC");

SerialWorker &appendQueue()
{
    static SerialWorker queue(QStringLiteral("zavik.operation-ledger"));
    return queue;
}

} // namespace

OperationLedgerStore::OperationLedgerStore()
    : OperationLedgerStore(defaultDirectory(), LocalSealing::encrypt(), LocalSealing::decrypt())
{
}

QString OperationLedgerStore::defaultDirectory()
{
    return QDir(ZavikStorageNamespace::appSupportDirectory()).filePath(QStringLiteral("OperationLedger"));
}

OperationLedgerStore::OperationLedgerStore(const QString &ledgerDirectory, Seal encrypt, Seal decrypt, Clock now)
    : m_core(std::make_shared<Core>())
{
    m_core->ledgerDirectory = ledgerDirectory;
    m_core->encrypt = std::move(encrypt);
    m_core->decrypt = std::move(decrypt);
    m_core->now = std::move(now);
    if (auto made = PrivateFiles::ensureDirectory(ledgerDirectory); !made) {
        m_core->setupError = PersistenceError::fileSystem(made.error().description());
        return;
    }
    if (auto dbQueue = openDatabase(QDir(ledgerDirectory).filePath(databaseFileName()))) {
        // Executions wait for each log's commit before their next file. With write-ahead logging a commit
        // survives a killed process without an fsync of its own; a power cut may lose the last ones.
        (void)(*dbQueue)->configure(QStringLiteral("PRAGMA synchronous = NORMAL"));
        m_core->dbQueue = std::move(*dbQueue);
    } else
        m_core->setupError = dbQueue.error();
}

PersistenceError OperationLedgerStore::unavailableError()
{
    return PersistenceError::unavailable(ZavikLocalizer::phrase(QStringLiteral("操作日志账本不可用"), ZavikLanguage::system));
}

QList<DatabaseMigration> OperationLedgerStore::migrations()
{
    return {{QStringLiteral("create-operation-logs"), [](SqliteConnection &db) -> Persisted<void> {
                 for (const QString &sql :
                      {QStringLiteral("CREATE TABLE operation_logs (\n"
                                      "    id TEXT PRIMARY KEY,\n"
                                      "    createdAt DATETIME NOT NULL,\n"
                                      "    executionBatchID TEXT,\n"
                                      "    origin TEXT NOT NULL,\n"
                                      "    outcome TEXT NOT NULL,\n"
                                      "    actionKind TEXT NOT NULL,\n"
                                      "    ruleID TEXT,\n"
                                      "    snapshotID TEXT,\n"
                                      "    payload BLOB NOT NULL\n"
                                      ")"),
                       QStringLiteral("CREATE INDEX operation_logs_created_at ON operation_logs (createdAt)"),
                       QStringLiteral("CREATE INDEX operation_logs_batch ON operation_logs (executionBatchID)"),
                       QStringLiteral("CREATE TABLE ledger_migrations (\n"
                                      "    id TEXT PRIMARY KEY,\n"
                                      "    appliedAt DATETIME NOT NULL\n"
                                      ")")})
                     if (auto done = db.execute(sql); !done) return done;
                 return {};
             }},
            // Undo and redo read a whole execution by its snapshot, as they read it by its batch.
            {QStringLiteral("index-operation-logs-snapshot"), [](SqliteConnection &db) {
                 return db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS operation_logs_snapshot ON "
                                                  "operation_logs (snapshotID)"));
             }}};
}

// A damaged file (or one that is no database at all) is moved aside with its companions, named by the
// current second, and a fresh ledger takes its place. A quarantine name that is taken already makes the
// move fail, and then the second opening fails too.
Persisted<std::shared_ptr<DatabaseQueue>> OperationLedgerStore::openDatabase(const QString &path) const
{
    const QString label = QStringLiteral("zavik.ledger-db");
    auto first = DatabaseQueue::open(path, migrations(), label);
    if (first || !first.error().isCorruption() || !QFileInfo::exists(path)) return first;
    const QString quarantine =
        path + QStringLiteral(".corrupt-") + QString::number(m_core->now().toMSecsSinceEpoch() / 1000);
    // QFile never replaces an existing target.
    const bool movedAside = QFile::rename(path, quarantine);
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::rename(path + suffix, quarantine + suffix);
    auto second = DatabaseQueue::open(path, migrations(), label);
    if (second && movedAside) m_core->damagedLedgerKeptAside = quarantine;
    return second;
}

void OperationLedgerStore::appendAsynchronously(const OperationLog &log, ErrorHandler onError)
{
    appendAsynchronously(QList<OperationLog>{log}, std::move(onError));
}

void OperationLedgerStore::appendAsynchronously(const QList<OperationLog> &logs, ErrorHandler onError)
{
    appendAsynchronously(logs, std::move(onError), {});
}

void OperationLedgerStore::appendAsynchronously(const QList<OperationLog> &logs, ErrorHandler onError,
                                                WrittenHandler onWritten)
{
    const auto report = [onError](const PersistenceError &error, qsizetype times) {
        for (qsizetype i = 0; onError && i < times; ++i) onError(error);
    };
    QList<LogRow> rows;
    rows.reserve(logs.size());
    // A log that cannot be sealed is reported at once; the others are still written.
    QList<Persisted<QByteArray>> payloads = sealedPayloads(m_core->encrypt, logs);
    for (qsizetype i = 0; i < logs.size(); ++i) {
        if (!payloads[i]) report(payloads[i].error(), 1);
        else rows.append(LogRow::fromLog(logs.at(i), std::move(*payloads[i])));
    }
    if (rows.isEmpty()) {
        if (onWritten) onWritten({});
        return;
    }
    appendQueue().post([core = m_core, rows = std::move(rows), report, onWritten] {
        QList<QUuid> written;
        if (!core->dbQueue) {
            report(core->setupError.value_or(unavailableError()), rows.size());
        } else if (auto saved = core->dbQueue->write([&](SqliteConnection &db) -> Persisted<void> {
                       for (const LogRow &row : rows)
                           if (auto saved = row.save(db); !saved) return saved;
                       return {};
                   });
                   !saved) {
            report(saved.error(), rows.size());
        } else {
            for (const LogRow &row : rows)
                written.append(row.id);
        }
        if (onWritten) onWritten(written);
    });
}

void OperationLedgerStore::waitForPendingAppends()
{
    appendQueue().drain();
}

// As with the scan baseline: the queue is the process's and outlives the folder and, at exit, the statics.
OperationLedgerStore::~OperationLedgerStore()
{
    waitForPendingAppends();
}

QList<OperationLog> OperationLedgerStore::loadLogs()
{
    importLegacyFileLedgerIfNeeded();
    if (!m_core->dbQueue) return {};
    auto payloads = m_core->dbQueue->read([](SqliteConnection &db) -> Persisted<QList<StoredPayload>> {
        // Each class of outcome up to its own capacity: a quit run's thousands of files never begun are
        // newer than the files it moved, and would otherwise take every place.
        struct Row {
            QString createdAt;
            qint64 written = 0; // the row's place in the order of writing
            StoredPayload stored;
        };
        QList<Row> rows;
        for (const auto &[comparison, limit] : {std::pair{QStringLiteral("="), OperationLog::completedCapacity},
                                                std::pair{QStringLiteral("<>"), OperationLog::otherCapacity}}) {
            auto fetched = db.fetchAll(QStringLiteral("SELECT rowid, id, createdAt, payload FROM operation_logs\n"
                                                      "WHERE outcome %1 ?\nORDER BY %2\nLIMIT ?")
                                           .arg(comparison, newestFirst),
                                       {rawValue(OperationLogOutcome::completed), qint64(limit)});
            if (!fetched) return std::unexpected(fetched.error());
            for (const SqlRow &row : *fetched)
                rows.append({row.value(QStringLiteral("createdAt")).toText().value_or(QString()),
                             row.value(QStringLiteral("rowid")).toInteger().value_or(0),
                             {row.value(QStringLiteral("id")).toUuid(),
                              row.value(QStringLiteral("payload")).toBlob().value_or(QByteArray())}});
        }
        // The order the database gives one class, over both.
        std::ranges::stable_sort(rows, [](const Row &a, const Row &b) {
            return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.written > b.written;
        });
        QList<StoredPayload> payloads;
        payloads.reserve(rows.size());
        for (Row &row : rows)
            payloads.append(std::move(row.stored));
        return payloads;
    });
    if (!payloads) return {};
    // Each payload is opened on its own, so a damaged row costs only that row.
    QList<OperationLog> logs;
    logs.reserve(payloads->size());
    for (const StoredPayload &stored : std::as_const(*payloads))
        if (auto log = openLog(m_core->decrypt, stored.payload, stored.rowID)) logs.append(std::move(*log));
    return logs;
}

OperationLedgerStore::ExecutionLogs OperationLedgerStore::logsOfBatch(const QUuid &executionBatchID,
                                                                     const QSet<QUuid> &held) const
{
    return logsWhere(QStringLiteral("executionBatchID"), executionBatchID, held);
}

OperationLedgerStore::ExecutionLogs OperationLedgerStore::logsOfSnapshot(const QUuid &snapshotID,
                                                                        const QSet<QUuid> &held) const
{
    return logsWhere(QStringLiteral("snapshotID"), snapshotID, held);
}

// `column` is one of the two indexed identifier columns, never a caller's text.
OperationLedgerStore::ExecutionLogs OperationLedgerStore::logsWhere(const QString &column, const QUuid &value,
                                                                   const QSet<QUuid> &held) const
{
    ExecutionLogs result;
    if (!m_core->dbQueue) return result;
    struct Row {
        StoredPayload stored;
        bool isCompleted = false;
    };
    auto rows = m_core->dbQueue->read([&](SqliteConnection &db) -> Persisted<QList<Row>> {
        auto fetched = db.fetchAll(QStringLiteral("SELECT id, outcome, payload FROM operation_logs WHERE %1 = ?\n"
                                                  "ORDER BY %2")
                                       .arg(column, newestFirst),
                                   {SqlValue::uuid(value)});
        if (!fetched) return std::unexpected(fetched.error());
        QList<Row> rows;
        rows.reserve(fetched->size());
        for (const SqlRow &row : *fetched)
            rows.append({{row.value(QStringLiteral("id")).toUuid(),
                          row.value(QStringLiteral("payload")).toBlob().value_or(QByteArray())},
                         row.value(QStringLiteral("outcome")).toText() == rawValue(OperationLogOutcome::completed)});
        return rows;
    });
    if (!rows) return result;
    // Opening is the cost (tens of microseconds a row): what the caller holds is not opened again.
    for (const Row &row : std::as_const(*rows)) {
        if (row.stored.rowID && held.contains(*row.stored.rowID)) continue;
        if (auto log = openLog(m_core->decrypt, row.stored.payload, row.stored.rowID))
            result.logs.append(std::move(*log));
        else if (row.isCompleted && row.stored.rowID)
            result.unreadableCompleted.append(*row.stored.rowID);
    }
    return result;
}

OperationLogOutcomeCounts OperationLedgerStore::outcomeCounts(const QUuid &executionBatchID) const
{
    OperationLogOutcomeCounts counts;
    if (!m_core->dbQueue) return counts;
    auto rows = m_core->dbQueue->read([&](SqliteConnection &db) {
        return db.fetchAll(QStringLiteral("SELECT outcome, COUNT(*) AS count FROM operation_logs WHERE "
                                          "executionBatchID = ? GROUP BY outcome"),
                           {SqlValue::uuid(executionBatchID)});
    });
    if (!rows) return counts;
    for (const SqlRow &row : *rows) {
        const auto outcome =
            caseFromRaw<OperationLogOutcome>(row.value(QStringLiteral("outcome")).toText().value_or(QString()));
        const auto count = row.value(QStringLiteral("count")).toInteger();
        if (!outcome || !count) continue; // no text, a text outside the four outcomes, or no count
        switch (*outcome) {
        case OperationLogOutcome::completed:
            counts.completed = int(*count);
            break;
        case OperationLogOutcome::failed:
            counts.failed = int(*count);
            break;
        case OperationLogOutcome::skipped:
            counts.skipped = int(*count);
            break;
        case OperationLogOutcome::interrupted:
            counts.interrupted = int(*count);
            break;
        }
    }
    return counts;
}

QList<OperationLog> OperationLedgerStore::reconciledLogs(const QList<OperationLog> &existing)
{
    QList<OperationLog> merged = existing.first(std::min(existing.size(), loadLimit));
    QSet<QUuid> known;
    known.reserve(merged.size());
    for (const OperationLog &log : std::as_const(merged))
        known.insert(log.id);
    for (OperationLog &log : loadLogs())
        if (!known.contains(log.id)) merged.append(std::move(log));
    // Both lists stand newest first, the logs of one second in the order they were made; a stable sort by
    // time alone keeps that order, which undo walks (a pipeline's steps are often made within one second,
    // and its payloads keep whole seconds only).
    std::ranges::stable_sort(merged, std::greater<>(), &OperationLog::createdAt);
    trimToCapacity(merged);
    return merged;
}

// Older versions kept one sealed log per "zaviklog" file in the ledger folder. They are read at the first
// load of every process while they lie there, and written into the ledger until the marker row says the
// import was applied. The marker is set only when every file could be read and opened: a key that is
// unavailable for now, or a file that does not open, leaves it unset so a later launch tries again. A file
// that opens but no longer decodes can never be imported and does not hold the marker back.
void OperationLedgerStore::importLegacyFileLedgerIfNeeded()
{
    std::lock_guard lock(m_importLock);
    if (m_legacyImportAttempted) return;
    m_legacyImportAttempted = true;
    if (!m_core->dbQueue) return;

    const QDir folder(m_core->ledgerDirectory);
    QStringList legacyFiles;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        if (QFileInfo(name).suffix() == legacyFileExtension()) legacyFiles.append(folder.filePath(name));

    if (legacyFiles.isEmpty()) {
        (void)m_core->dbQueue->write([&](SqliteConnection &db) { return markLegacyImportApplied(db, m_core->now()); });
        return;
    }

    QList<LogRow> rows;
    bool everyFileOpened = true;
    for (const QString &path : std::as_const(legacyFiles)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            everyFileOpened = false;
            continue;
        }
        const QByteArray bytes = file.readAll();
        const auto plain = m_core->decrypt(bytes);
        if (!plain) {
            everyFileOpened = false;
            continue;
        }
        if (auto log = decodeRecord<OperationLog>(*plain, QStringLiteral("OperationLog")))
            rows.append(LogRow::fromLog(*log, bytes)); // the sealed bytes as they were, not sealed again
    }

    (void)m_core->dbQueue->write([&](SqliteConnection &db) -> Persisted<void> {
        auto marker =
            db.fetchOne(QStringLiteral("SELECT 1 FROM ledger_migrations WHERE id = ?"), {legacyImportMarker()});
        if (!marker) return std::unexpected(marker.error());
        if (*marker) return {};
        for (const LogRow &row : std::as_const(rows))
            if (auto saved = row.save(db); !saved) return saved;
        return everyFileOpened ? markLegacyImportApplied(db, m_core->now()) : Persisted<void>();
    });
}

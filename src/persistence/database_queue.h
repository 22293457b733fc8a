#pragma once

#include "persistence/serial_worker.h"
#include "persistence/sqlite_connection.h"

namespace zavik {

// A schema step applied once per database file, in registration order, inside its own transaction.
struct DatabaseMigration {
    QString name;
    std::function<Persisted<void>(SqliteConnection &)> apply;
};

// The one serialised connection to a database file: a worker thread owns the connection and runs every
// access in turn. Writes are one transaction each, rolled back whole when the job reports an error;
// reads run in a read transaction so they see one committed state. Calls made from inside a posted job
// run inline on the worker.
class DatabaseQueue {
public:
    // Opens (creating when missing, owner-only permissions) the file, switches it to write-ahead logging
    // and applies the migrations not yet recorded in it. No busy timeout: a file locked by another process
    // fails at once.
    static Persisted<std::shared_ptr<DatabaseQueue>> open(const QString &path,
                                                          const QList<DatabaseMigration> &migrations,
                                                          const QString &label = QStringLiteral("zavik.database"));
    ~DatabaseQueue();

    // `job` takes the connection and returns Persisted<T>.
    template <typename F> std::invoke_result_t<F, SqliteConnection &> write(F &&job)
    {
        return transaction(QStringLiteral("BEGIN IMMEDIATE"), std::forward<F>(job));
    }
    // A write nobody waits for: it runs on the worker after everything posted before it, and its
    // outcome is dropped.
    template <typename F> void writeLater(F job)
    {
        m_queue.post([this, job = std::move(job)]() mutable { (void)write(job); });
    }
    template <typename F> std::invoke_result_t<F, SqliteConnection &> read(F &&job)
    {
        return transaction(QStringLiteral("BEGIN DEFERRED"), std::forward<F>(job));
    }

    // Runs one statement outside any transaction, for connection settings such as pragmas.
    Persisted<void> configure(const QString &statement)
    {
        return m_queue.sync([&] { return m_connection->execute(statement); });
    }

    // Runs `job` on the worker later, after everything posted before it.
    void post(std::function<void()> job) { m_queue.post(std::move(job)); }
    // Returns once every job posted before the call has run.
    void drain() { m_queue.drain(); }
    bool isCurrent() const { return m_queue.isCurrent(); }
    QString path() const { return m_path; }

    // The name of the table in which applied migrations are recorded.
    static QString migrationsTable();

private:
    DatabaseQueue(const QString &path, const QString &label) : m_path(path), m_queue(label) {}
    Persisted<void> setUp(const QList<DatabaseMigration> &migrations);

    template <typename F> std::invoke_result_t<F, SqliteConnection &> transaction(const QString &begin, F &&job)
    {
        using Result = std::invoke_result_t<F, SqliteConnection &>;
        return m_queue.sync([&]() -> Result {
            SqliteConnection &connection = *m_connection;
            if (connection.isInTransaction())
                return std::unexpected(
                    PersistenceError::database(21 /* SQLITE_MISUSE */, QStringLiteral("nested transaction")));
            if (auto begun = connection.execute(begin); !begun) return std::unexpected(begun.error());
            Result result = job(connection);
            if (!result) {
                rollback(connection);
                return result;
            }
            if (auto committed = connection.execute(QStringLiteral("COMMIT")); !committed) {
                rollback(connection);
                return std::unexpected(committed.error());
            }
            return result;
        });
    }
    static void rollback(SqliteConnection &connection);

    QString m_path;
    SerialWorker m_queue;
    std::unique_ptr<SqliteConnection> m_connection;
};

} // namespace zavik

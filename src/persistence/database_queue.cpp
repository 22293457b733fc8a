#include "persistence/database_queue.h"

#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zavik {

namespace {

// SQLite gives the -wal and -shm companions the permissions of the database file, so making the main
// file owner-only before the first open covers all three.
void ensureOwnerOnlyFile(const QString &path)
{
    const QByteArray native = path.toUtf8();
    const int descriptor = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        ::fchmod(descriptor, 0600);
        ::close(descriptor);
    }
}

} // namespace

QString DatabaseQueue::migrationsTable()
{
    return QStringLiteral("zavik_schema_migrations");
}

Persisted<std::shared_ptr<DatabaseQueue>>
DatabaseQueue::open(const QString &path, const QList<DatabaseMigration> &migrations, const QString &label)
{
    std::shared_ptr<DatabaseQueue> queue(new DatabaseQueue(path, label));
    auto ready = queue->m_queue.sync([&] { return queue->setUp(migrations); });
    if (!ready) return std::unexpected(ready.error());
    return queue;
}

DatabaseQueue::~DatabaseQueue()
{
    // Jobs still queued run first; the connection closes on the thread that used it.
    m_queue.sync([this] { m_connection.reset(); });
}

void DatabaseQueue::rollback(SqliteConnection &connection)
{
    if (connection.isInTransaction()) (void)connection.execute(QStringLiteral("ROLLBACK"));
}

Persisted<void> DatabaseQueue::setUp(const QList<DatabaseMigration> &migrations)
{
    ensureOwnerOnlyFile(m_path);
    auto connection = SqliteConnection::open(m_path);
    if (!connection) return std::unexpected(connection.error());
    m_connection = std::move(*connection);

    if (auto wal = m_connection->execute(QStringLiteral("PRAGMA journal_mode = WAL")); !wal) return wal;

    const QString table = migrationsTable();
    if (auto created = m_connection->execute(
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (identifier TEXT NOT NULL PRIMARY KEY)").arg(table));
        !created)
        return created;
    auto applied = m_connection->fetchAll(QStringLiteral("SELECT identifier FROM %1").arg(table));
    if (!applied) return std::unexpected(applied.error());
    QSet<QString> names;
    for (const SqlRow &row : *applied)
        names.insert(row.value(QStringLiteral("identifier")).toText().value_or(QString()));

    for (const DatabaseMigration &migration : migrations) {
        if (names.contains(migration.name)) continue;
        auto done = transaction(QStringLiteral("BEGIN IMMEDIATE"), [&](SqliteConnection &db) -> Persisted<void> {
            if (auto step = migration.apply(db); !step) return step;
            return db.execute(QStringLiteral("INSERT INTO %1 (identifier) VALUES (?)").arg(table), {migration.name});
        });
        if (!done) return done;
        names.insert(migration.name);
    }
    return {};
}

} // namespace zavik

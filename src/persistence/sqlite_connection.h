#pragma once

#include "persistence/persistence_error.h"
#include "persistence/sqlite_value.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

namespace zavik {

// One open SQLite connection. Every value reaches SQL through a bound parameter; statements are
// prepared once and kept. Used only on its DatabaseQueue's worker thread.
class SqliteConnection {
public:
    static Persisted<std::unique_ptr<SqliteConnection>> open(const QString &path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Runs one statement to its end; rows it yields are discarded.
    Persisted<void> execute(const QString &sql, const SqlArguments &arguments = {});
    Persisted<QList<SqlRow>> fetchAll(const QString &sql, const SqlArguments &arguments = {});
    Persisted<std::optional<SqlRow>> fetchOne(const QString &sql, const SqlArguments &arguments = {});

    // Rows changed by the last INSERT, UPDATE or DELETE.
    qint64 changes() const;
    // The most parameters one statement may take.
    int variableLimit() const;
    bool isInTransaction() const;
    QString path() const { return m_path; }

private:
    SqliteConnection(sqlite3 *handle, const QString &path) : m_handle(handle), m_path(path) {}
    Persisted<sqlite3_stmt *> prepare(const QString &sql, const SqlArguments &arguments);
    PersistenceError lastError() const;
    PersistenceError error(int code) const;

    sqlite3 *m_handle = nullptr;
    QString m_path;
    QHash<QString, sqlite3_stmt *> m_statements;
};

} // namespace zavik

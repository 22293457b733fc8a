#include "persistence/sqlite_connection.h"

#include <sqlite3.h>

namespace zavik {

namespace {

// Statements built for one call (a long IN list) would otherwise pile up; past this many the cache
// starts over.
constexpr qsizetype maximumCachedStatements = 64;

struct StatementReset {
    sqlite3_stmt *statement;
    ~StatementReset()
    {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

SqlValue columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return SqlValue(qint64(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
        return SqlValue(QByteArray(bytes, sqlite3_column_bytes(statement, column)));
    }
    default:
        return SqlValue();
    }
}

} // namespace

Persisted<std::unique_ptr<SqliteConnection>> SqliteConnection::open(const QString &path)
{
    // Each connection serves one thread at a time, but by default every allocation of every connection
    // takes one process-wide lock to keep memory statistics nobody reads: the ledger and the search index
    // writing at once spent a fifth of their time waiting on it. The setting only takes before the
    // library starts, so it is made once, ahead of the first connection.
    [[maybe_unused]] static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    sqlite3 *handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr);
    if (code != SQLITE_OK) {
        const PersistenceError failure =
            PersistenceError::database(handle ? sqlite3_extended_errcode(handle) : code,
                                       QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code)));
        sqlite3_close_v2(handle);
        return std::unexpected(failure);
    }
    sqlite3_extended_result_codes(handle, 1);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(handle, path));
}

SqliteConnection::~SqliteConnection()
{
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_handle);
}

PersistenceError SqliteConnection::lastError() const
{
    return PersistenceError::database(sqlite3_extended_errcode(m_handle), QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

PersistenceError SqliteConnection::error(int code) const
{
    // The connection's message belongs to the latest failing call, which is this one.
    return PersistenceError::database(code, QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

Persisted<sqlite3_stmt *> SqliteConnection::prepare(const QString &sql, const SqlArguments &arguments)
{
    sqlite3_stmt *statement = m_statements.value(sql);
    if (!statement) {
        const QByteArray text = sql.toUtf8();
        const int code = sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                            &statement, nullptr);
        if (code != SQLITE_OK) return std::unexpected(lastError());
        if (!statement)
            return std::unexpected(PersistenceError::database(SQLITE_MISUSE, QStringLiteral("empty statement")));
        if (m_statements.size() >= maximumCachedStatements) {
            for (sqlite3_stmt *old : std::as_const(m_statements))
                sqlite3_finalize(old);
            m_statements.clear();
        }
        m_statements.insert(sql, statement);
    }

    if (sqlite3_bind_parameter_count(statement) != arguments.size())
        return std::unexpected(
            PersistenceError::database(SQLITE_RANGE, QStringLiteral("statement takes %1 arguments, %2 given")
                                                         .arg(sqlite3_bind_parameter_count(statement))
                                                         .arg(arguments.size())));
    for (int index = 0; index < arguments.size(); ++index) {
        const SqlValue::Storage &value = arguments.at(index).storage();
        const int position = index + 1;
        int code = SQLITE_OK;
        if (const auto *integer = std::get_if<qint64>(&value)) {
            code = sqlite3_bind_int64(statement, position, *integer);
        } else if (const auto *real = std::get_if<double>(&value)) {
            code = sqlite3_bind_double(statement, position, *real);
        } else if (const auto *text = std::get_if<QString>(&value)) {
            const QByteArray utf8 = text->toUtf8();
            code = sqlite3_bind_text64(statement, position, utf8.constData(), sqlite3_uint64(utf8.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (const auto *bytes = std::get_if<QByteArray>(&value)) {
            // A zero-length blob stays a blob, never NULL.
            code = bytes->isEmpty() ? sqlite3_bind_zeroblob(statement, position, 0)
                                    : sqlite3_bind_blob64(statement, position, bytes->constData(),
                                                          sqlite3_uint64(bytes->size()), SQLITE_TRANSIENT);
        } else {
            code = sqlite3_bind_null(statement, position);
        }
        if (code != SQLITE_OK) {
            const PersistenceError failure = error(code);
            sqlite3_clear_bindings(statement);
            return std::unexpected(failure);
        }
    }
    return statement;
}

Persisted<void> SqliteConnection::execute(const QString &sql, const SqlArguments &arguments)
{
    auto statement = prepare(sql, arguments);
    if (!statement) return std::unexpected(statement.error());
    StatementReset reset{*statement};
    for (;;) {
        const int code = sqlite3_step(*statement);
        if (code == SQLITE_DONE) return {};
        if (code != SQLITE_ROW) return std::unexpected(error(sqlite3_extended_errcode(m_handle)));
    }
}

Persisted<QList<SqlRow>> SqliteConnection::fetchAll(const QString &sql, const SqlArguments &arguments)
{
    auto statement = prepare(sql, arguments);
    if (!statement) return std::unexpected(statement.error());
    StatementReset reset{*statement};
    const int columnCount = sqlite3_column_count(*statement);
    auto names = std::make_shared<QStringList>();
    for (int column = 0; column < columnCount; ++column)
        names->append(QString::fromUtf8(sqlite3_column_name(*statement, column)));
    std::shared_ptr<const QStringList> columns = std::move(names);

    QList<SqlRow> rows;
    for (;;) {
        const int code = sqlite3_step(*statement);
        if (code == SQLITE_DONE) return rows;
        if (code != SQLITE_ROW) return std::unexpected(error(sqlite3_extended_errcode(m_handle)));
        QList<SqlValue> values;
        values.reserve(columnCount);
        for (int column = 0; column < columnCount; ++column)
            values.append(columnValue(*statement, column));
        rows.append(SqlRow(columns, std::move(values)));
    }
}

Persisted<std::optional<SqlRow>> SqliteConnection::fetchOne(const QString &sql, const SqlArguments &arguments)
{
    auto rows = fetchAll(sql, arguments);
    if (!rows) return std::unexpected(rows.error());
    if (rows->isEmpty()) return std::optional<SqlRow>();
    return std::optional<SqlRow>(rows->first());
}

qint64 SqliteConnection::changes() const
{
    return sqlite3_changes64(m_handle);
}

int SqliteConnection::variableLimit() const
{
    return sqlite3_limit(m_handle, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
}

bool SqliteConnection::isInTransaction() const
{
    return sqlite3_get_autocommit(m_handle) == 0;
}

} // namespace zavik

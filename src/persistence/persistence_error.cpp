#include "persistence/persistence_error.h"

#include <sqlite3.h>

namespace zavik {

bool PersistenceError::isCorruption() const
{
    return kind == Kind::database && (primaryCode() == SQLITE_CORRUPT || primaryCode() == SQLITE_NOTADB);
}

QString PersistenceError::description() const
{
    if (kind == Kind::database) return QStringLiteral("SQLite error %1: %2").arg(code).arg(message);
    return message;
}

PersistenceError PersistenceError::database(int code, const QString &message)
{
    return {Kind::database, code, message};
}

PersistenceError PersistenceError::fileSystem(const QString &message, int code)
{
    return {Kind::fileSystem, code, message};
}

PersistenceError PersistenceError::key(const QString &message)
{
    return {Kind::key, 0, message};
}

PersistenceError PersistenceError::sealing(const QString &message)
{
    return {Kind::sealing, 0, message};
}

PersistenceError PersistenceError::coding(const QString &message)
{
    return {Kind::coding, 0, message};
}

PersistenceError PersistenceError::unavailable(const QString &message)
{
    return {Kind::unavailable, 0, message};
}

} // namespace zavik

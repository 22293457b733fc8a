#pragma once

#include <QString>

#include <expected>

namespace zavik {

// One error type for the stores of this folder: what failed (the database, the file system, the local
// key, sealing, coding) and the underlying code and message, so callers can tell a damaged database or
// a missing key from a plain failure.
struct PersistenceError {
    enum class Kind { database, fileSystem, key, sealing, coding, unavailable };

    Kind kind = Kind::database;
    int code = 0; // SQLite's extended result code for database errors, errno for file-system ones
    QString message;

    bool operator==(const PersistenceError &) const = default;

    int primaryCode() const { return code & 0xff; }
    // SQLITE_CORRUPT or SQLITE_NOTADB: the file is damaged or is no database at all.
    bool isCorruption() const;
    QString description() const;

    static PersistenceError database(int code, const QString &message);
    static PersistenceError fileSystem(const QString &message, int code = 0);
    static PersistenceError key(const QString &message);
    static PersistenceError sealing(const QString &message);
    static PersistenceError coding(const QString &message);
    static PersistenceError unavailable(const QString &message);
};

template <typename T> using Persisted = std::expected<T, PersistenceError>;

} // namespace zavik

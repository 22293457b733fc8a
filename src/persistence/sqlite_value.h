#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>
#include <variant>

namespace zavik {

// One SQLite value, bound to a statement or read from a row. Identifiers travel as their 16 raw bytes
// and dates as UTC text "yyyy-MM-dd HH:mm:ss.SSS", which sorts chronologically.
class SqlValue {
public:
    using Storage = std::variant<std::monostate, qint64, double, QString, QByteArray>;

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(int value) : m_storage(qint64(value)) {}
    SqlValue(qint64 value) : m_storage(value) {}
    SqlValue(double value) : m_storage(value) {}
    SqlValue(const QString &value) : m_storage(value) {}
    SqlValue(const QByteArray &value) : m_storage(value) {}

    static SqlValue uuid(const QUuid &id);
    static SqlValue uuid(const std::optional<QUuid> &id);
    static SqlValue date(const QDateTime &date);

    bool operator==(const SqlValue &) const = default;

    const Storage &storage() const { return m_storage; }
    bool isNull() const { return std::holds_alternative<std::monostate>(m_storage); }
    std::optional<qint64> toInteger() const;
    std::optional<double> toDouble() const;
    std::optional<QString> toText() const;
    std::optional<QByteArray> toBlob() const;
    std::optional<QUuid> toUuid() const;
    std::optional<QDateTime> toDate() const;

private:
    Storage m_storage;
};

using SqlArguments = QList<SqlValue>;

QString sqlDateText(const QDateTime &date);
// Also takes the forms without milliseconds and with a "T" separator or an explicit offset; a date
// without an offset is UTC.
std::optional<QDateTime> dateFromSqlText(const QString &text);

// One fetched row; values are looked up by column name.
class SqlRow {
public:
    SqlRow(std::shared_ptr<const QStringList> columns, QList<SqlValue> values)
        : m_columns(std::move(columns)), m_values(std::move(values))
    {
    }

    const QStringList &columns() const { return *m_columns; }
    const QList<SqlValue> &values() const { return m_values; }
    // The null value when the row has no such column.
    SqlValue value(const QString &column) const;
    bool hasColumn(const QString &column) const { return m_columns->contains(column); }

private:
    std::shared_ptr<const QStringList> m_columns;
    QList<SqlValue> m_values;
};

} // namespace zavik

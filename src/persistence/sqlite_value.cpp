#include "persistence/sqlite_value.h"

namespace zavik {

SqlValue SqlValue::uuid(const QUuid &id)
{
    return SqlValue(id.toRfc4122());
}

SqlValue SqlValue::uuid(const std::optional<QUuid> &id)
{
    return id ? uuid(*id) : SqlValue();
}

SqlValue SqlValue::date(const QDateTime &date)
{
    return SqlValue(sqlDateText(date));
}

std::optional<qint64> SqlValue::toInteger() const
{
    if (const auto *value = std::get_if<qint64>(&m_storage)) return *value;
    return std::nullopt;
}

std::optional<double> SqlValue::toDouble() const
{
    if (const auto *value = std::get_if<double>(&m_storage)) return *value;
    if (const auto *value = std::get_if<qint64>(&m_storage)) return double(*value);
    return std::nullopt;
}

std::optional<QString> SqlValue::toText() const
{
    if (const auto *value = std::get_if<QString>(&m_storage)) return *value;
    return std::nullopt;
}

std::optional<QByteArray> SqlValue::toBlob() const
{
    if (const auto *value = std::get_if<QByteArray>(&m_storage)) return *value;
    return std::nullopt;
}

std::optional<QUuid> SqlValue::toUuid() const
{
    if (const auto *bytes = std::get_if<QByteArray>(&m_storage); bytes && bytes->size() == 16)
        return QUuid::fromRfc4122(*bytes);
    if (const auto *text = std::get_if<QString>(&m_storage); text && text->size() == 36) {
        const QUuid id = QUuid::fromString(*text);
        if (!id.isNull() || *text == QLatin1String("00000000-0000-0000-0000-000000000000")) return id;
    }
    return std::nullopt;
}

std::optional<QDateTime> SqlValue::toDate() const
{
    if (const auto *text = std::get_if<QString>(&m_storage)) return dateFromSqlText(*text);
    return std::nullopt;
}

QString sqlDateText(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

std::optional<QDateTime> dateFromSqlText(const QString &text)
{
    QString iso = text.trimmed();
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
    // Without an offset the text names UTC; appending the designator keeps it from being read as local
    // time (where it could fall into a daylight-saving gap). Texts with their own offset keep it.
    QDateTime date = QDateTime::fromString(iso + QLatin1Char('Z'), Qt::ISODateWithMs);
    if (!date.isValid()) date = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!date.isValid() || date.timeSpec() == Qt::LocalTime) return std::nullopt;
    return date.toUTC();
}

SqlValue SqlRow::value(const QString &column) const
{
    const qsizetype index = m_columns->indexOf(column);
    return index < 0 ? SqlValue() : m_values.at(index);
}

} // namespace zavik

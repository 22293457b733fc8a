#include "model/record_coding.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimeZone>

#include <algorithm>

namespace zavik {

QString DecodeError::description() const
{
    QString where = record;
    for (const QString &key : codingPath)
        where += (key.startsWith(QLatin1String("Index ")) ? QStringLiteral("[%1]").arg(key.mid(6)) : QLatin1Char('.') + key);
    return where.isEmpty() ? detail : where + QStringLiteral(": ") + detail;
}

DecodeError DecodeError::keyNotFound(const QString &key)
{
    return {Kind::keyNotFound, {}, {}, QStringLiteral("No value associated with key \"%1\".").arg(key)};
}

DecodeError DecodeError::valueNotFound(const QString &what)
{
    return {Kind::valueNotFound, {}, {}, QStringLiteral("Expected a value for \"%1\" but found null instead.").arg(what)};
}

DecodeError DecodeError::typeMismatch(const QString &expectedType, const QJsonValue &found)
{
    return {Kind::typeMismatch, {}, {},
            QStringLiteral("Expected to decode %1 but found %2 instead.").arg(expectedType, jsonTypeName(found))};
}

DecodeError DecodeError::dataCorrupted(const QString &detail)
{
    return {Kind::dataCorrupted, {}, {}, detail};
}

QString jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("a dictionary");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

void RecordReader::fail(DecodeError error, const QString &key)
{
    if (m_error)
        return;
    if (!key.isEmpty())
        error.codingPath.prepend(key);
    error.record = m_record; // the path is relative to the outermost record, so it names that one
    m_error = std::move(error);
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(const QString &text)
{
    // Only the plain 36-character form counts; QUuid would also take braces.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

// Qt has no year 0 and writes nothing for years before 1, but the "distant past" that stands in for a
// missing file date falls in ISO year 0000. That year is leap like 0004, so it is shifted there and back.
static constexpr qint64 secondsFromYear0To4 = 1461LL * 24 * 60 * 60;

// A stored date names an instant with a four-digit year in UTC (Qt counts ISO year 0000 as -1). The
// reader refuses anything outside, and the writer pins such an instant (or an invalid date) to the
// nearer end, so every text it writes reads back.
static const QDateTime &earliestStoredDate()
{
    static const QDateTime earliest(QDate(-1, 1, 1), QTime(0, 0), Qt::UTC);
    return earliest;
}

static const QDateTime &latestStoredDate()
{
    static const QDateTime latest(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    return latest;
}

static bool isStoredDateRange(const QDateTime &utc)
{
    return utc >= earliestStoredDate() && utc <= latestStoredDate();
}

QString isoDateText(const QDateTime &date)
{
    QDateTime utc = date.isValid() ? date.toUTC() : earliestStoredDate();
    utc = std::clamp(utc, earliestStoredDate(), latestStoredDate());
    if (utc.date().year() == -1) {
        const QString shifted = utc.addSecs(secondsFromYear0To4).toString(Qt::ISODate);
        return QStringLiteral("0000") + shifted.mid(4);
    }
    return utc.toString(Qt::ISODate);
}

static std::optional<QDateTime> parsedIsoDate(const QString &text)
{
    if (text.startsWith(QLatin1String("0000-"))) {
        const auto shifted = parsedIsoDate(QStringLiteral("0004") + text.mid(4));
        if (!shifted) return std::nullopt;
        return shifted->addSecs(-secondsFromYear0To4);
    }
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid() || date.timeSpec() == Qt::LocalTime)
        return std::nullopt; // an internet date-time always carries its offset
    return date.toUTC();
}

std::optional<QDateTime> dateFromIsoText(const QString &text)
{
    auto date = parsedIsoDate(text);
    if (!date || !isStoredDateRange(*date)) return std::nullopt; // an offset can push a date past the range
    return date;
}

Decoded<QUuid> JsonCoding<QUuid>::decode(const QJsonValue &json)
{
    if (!json.isString())
        return std::unexpected(DecodeError::typeMismatch(QStringLiteral("UUID"), json));
    if (const auto id = uuidFromText(json.toString()))
        return *id;
    return std::unexpected(DecodeError::dataCorrupted(
        QStringLiteral("Attempted to decode UUID from invalid UUID string.")));
}

Decoded<QDateTime> JsonCoding<QDateTime>::decode(const QJsonValue &json)
{
    if (!json.isString())
        return std::unexpected(DecodeError::typeMismatch(QStringLiteral("Date"), json));
    if (const auto date = dateFromIsoText(json.toString()))
        return *date;
    return std::unexpected(DecodeError::dataCorrupted(QStringLiteral("Expected date string to be ISO8601-formatted.")));
}

Decoded<QUrl> JsonCoding<QUrl>::decode(const QJsonValue &json)
{
    if (!json.isString())
        return std::unexpected(DecodeError::typeMismatch(QStringLiteral("URL"), json));
    const QUrl url(json.toString(), QUrl::StrictMode);
    if (!url.isValid() || json.toString().isEmpty())
        return std::unexpected(DecodeError::dataCorrupted(QStringLiteral("Invalid URL string.")));
    return url;
}

QByteArray jsonBytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Decoded<QJsonObject> jsonObjectFromBytes(const QByteArray &bytes, const QString &record)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        DecodeError error = DecodeError::dataCorrupted(
            QStringLiteral("The given data was not valid JSON: %1.").arg(parseError.errorString()));
        error.record = record;
        return std::unexpected(error);
    }
    if (!document.isObject()) {
        DecodeError error = DecodeError::typeMismatch(QStringLiteral("Dictionary"),
                                                      document.isArray() ? QJsonValue(document.array()) : QJsonValue());
        error.record = record;
        return std::unexpected(error);
    }
    return document.object();
}

} // namespace zavik

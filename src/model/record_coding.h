#pragma once

// The stored-record conventions, written once: JSON objects keyed by field name (QJsonObject keeps keys
// sorted), optional fields omitted when empty, null read as missing, unknown keys ignored, lists read
// whole, cases by exact raw value, UUIDs upper-case, dates ISO 8601 UTC with whole seconds. Decoding
// stops at the first error, which names the record and the key path.

#include "model/canonical_text.h"
#include "model/case_set.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <cmath>
#include <expected>
#include <optional>

namespace zavik {

struct DecodeError {
    enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted };

    Kind kind = Kind::dataCorrupted;
    QString record;         // the record being decoded, e.g. "OrganizationRule"
    QStringList codingPath; // keys (and "Index N" for list elements) leading to the failing value
    QString detail;

    bool operator==(const DecodeError &) const = default;

    // "OrganizationRule.conditionKind: No value associated with key …"
    QString description() const;

    static DecodeError keyNotFound(const QString &key);
    static DecodeError valueNotFound(const QString &expectedType);
    static DecodeError typeMismatch(const QString &expectedType, const QJsonValue &found);
    static DecodeError dataCorrupted(const QString &detail);
};

template <typename T> using Decoded = std::expected<T, DecodeError>;

QString jsonTypeName(const QJsonValue &value);

// Text forms shared by every record.
QString uuidText(const QUuid &id);                  // 36 characters, upper-case hex
std::optional<QUuid> uuidFromText(const QString &); // either case; nullopt when malformed
QString isoDateText(const QDateTime &date);         // "2026-01-31T12:00:00Z"
std::optional<QDateTime> dateFromIsoText(const QString &);

template <typename T> struct JsonCoding;

template <typename T>
concept JsonRecord = requires(const T &value, const QJsonObject &object) {
    { value.toJson() } -> std::same_as<QJsonObject>;
    { T::fromJson(object) } -> std::same_as<Decoded<T>>;
};

template <> struct JsonCoding<bool> {
    static QJsonValue encode(bool value) { return value; }
    static Decoded<bool> decode(const QJsonValue &json)
    {
        if (!json.isBool())
            return std::unexpected(DecodeError::typeMismatch(QStringLiteral("Bool"), json));
        return json.toBool();
    }
};

template <> struct JsonCoding<QString> {
    static QJsonValue encode(const QString &value) { return value; }
    static Decoded<QString> decode(const QJsonValue &json)
    {
        if (!json.isString())
            return std::unexpected(DecodeError::typeMismatch(QStringLiteral("String"), json));
        return json.toString();
    }
};

template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct JsonCoding<T> {
    static QJsonValue encode(T value) { return static_cast<qint64>(value); }
    static Decoded<T> decode(const QJsonValue &json)
    {
        if (!json.isDouble())
            return std::unexpected(DecodeError::typeMismatch(QStringLiteral("Int"), json));
        const double number = json.toDouble();
        if (std::trunc(number) != number || number < double(std::numeric_limits<T>::min()) ||
            number > double(std::numeric_limits<T>::max()))
            return std::unexpected(DecodeError::dataCorrupted(
                QStringLiteral("Parsed JSON number <%1> does not fit.").arg(number)));
        return static_cast<T>(json.toInteger());
    }
};

template <> struct JsonCoding<double> {
    static QJsonValue encode(double value) { return value; }
    static Decoded<double> decode(const QJsonValue &json)
    {
        if (!json.isDouble())
            return std::unexpected(DecodeError::typeMismatch(QStringLiteral("Double"), json));
        return json.toDouble();
    }
};

template <> struct JsonCoding<QUuid> {
    static QJsonValue encode(const QUuid &value) { return uuidText(value); }
    static Decoded<QUuid> decode(const QJsonValue &json);
};

template <> struct JsonCoding<QDateTime> {
    static QJsonValue encode(const QDateTime &value) { return isoDateText(value); }
    static Decoded<QDateTime> decode(const QJsonValue &json);
};

template <> struct JsonCoding<QUrl> {
    static QJsonValue encode(const QUrl &value) { return value.toString(QUrl::FullyEncoded); }
    static Decoded<QUrl> decode(const QJsonValue &json);
};

template <CaseSet E> struct JsonCoding<E> {
    static QJsonValue encode(E value) { return rawValue(value); }
    static Decoded<E> decode(const QJsonValue &json)
    {
        if (!json.isString())
            return std::unexpected(DecodeError::typeMismatch(QStringLiteral("String"), json));
        if (const auto value = caseFromRaw<E>(json.toString()))
            return *value;
        return std::unexpected(DecodeError::dataCorrupted(
            QStringLiteral("Cannot initialize %1 from invalid String value %2").arg(caseTypeName<E>(), json.toString())));
    }
};

template <JsonRecord T> struct JsonCoding<T> {
    static QJsonValue encode(const T &value) { return value.toJson(); }
    static Decoded<T> decode(const QJsonValue &json)
    {
        if (!json.isObject())
            return std::unexpected(DecodeError::typeMismatch(QStringLiteral("Dictionary"), json));
        return T::fromJson(json.toObject());
    }
};

template <typename T> struct JsonCoding<QList<T>> {
    static QJsonValue encode(const QList<T> &list)
    {
        QJsonArray array;
        for (const T &element : list)
            array.append(JsonCoding<T>::encode(element));
        return array;
    }
    static Decoded<QList<T>> decode(const QJsonValue &json)
    {
        if (!json.isArray())
            return std::unexpected(DecodeError::typeMismatch(QStringLiteral("Array"), json));
        const QJsonArray array = json.toArray();
        QList<T> list;
        list.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue element = array.at(i);
            auto decoded = element.isNull() ? Decoded<T>(std::unexpected(DecodeError::valueNotFound(QStringLiteral("element"))))
                                            : JsonCoding<T>::decode(element);
            if (!decoded) {
                DecodeError error = std::move(decoded).error();
                error.codingPath.prepend(QStringLiteral("Index %1").arg(i));
                return std::unexpected(std::move(error));
            }
            list.append(std::move(*decoded));
        }
        return list;
    }
};

template <typename T> struct JsonCoding<QMap<QString, T>> {
    static QJsonValue encode(const QMap<QString, T> &map)
    {
        QJsonObject object;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), JsonCoding<T>::encode(it.value()));
        return object;
    }
    static Decoded<QMap<QString, T>> decode(const QJsonValue &json)
    {
        if (!json.isObject())
            return std::unexpected(DecodeError::typeMismatch(QStringLiteral("Dictionary"), json));
        const QJsonObject object = json.toObject();
        QMap<QString, T> map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            auto decoded = JsonCoding<T>::decode(it.value());
            if (!decoded) {
                DecodeError error = std::move(decoded).error();
                error.codingPath.prepend(it.key());
                return std::unexpected(std::move(error));
            }
            map.insert(it.key(), std::move(*decoded));
        }
        return map;
    }
};

// Reads one record's keys in order and keeps the first error; later reads do nothing once one failed.
class RecordReader {
public:
    RecordReader(const QJsonObject &object, QString record) : m_object(object), m_record(std::move(record)) {}

    // Present and not null.
    bool has(const QString &key) const
    {
        const auto it = m_object.constFind(key);
        return it != m_object.constEnd() && !it->isNull();
    }

    template <typename T> void required(const QString &key, T &field)
    {
        if (m_error)
            return;
        const auto it = m_object.constFind(key);
        if (it == m_object.constEnd())
            return fail(DecodeError::keyNotFound(key), key);
        if (it->isNull())
            return fail(DecodeError::valueNotFound(key), key);
        decodeInto(key, *it, field);
    }

    // Leaves `field` as it is (its default) when the key is absent or null; returns whether a value was read.
    template <typename T> bool optional(const QString &key, T &field)
    {
        if (m_error || !has(key))
            return false;
        decodeInto(key, m_object.value(key), field);
        return !m_error;
    }

    template <typename T> bool optional(const QString &key, std::optional<T> &field)
    {
        if (m_error || !has(key))
            return false;
        T value{};
        decodeInto(key, m_object.value(key), value);
        if (!m_error)
            field = std::move(value);
        return !m_error;
    }

    bool failed() const { return m_error.has_value(); }
    const std::optional<DecodeError> &error() const { return m_error; }
    void fail(DecodeError error, const QString &key = {});

    template <typename T> Decoded<T> finish(T &&value)
    {
        if (m_error)
            return std::unexpected(*m_error);
        return std::forward<T>(value);
    }

private:
    template <typename T> void decodeInto(const QString &key, const QJsonValue &json, T &field)
    {
        auto decoded = JsonCoding<T>::decode(json);
        if (!decoded)
            return fail(std::move(decoded).error(), key);
        field = std::move(*decoded);
    }

    QJsonObject m_object;
    QString m_record;
    std::optional<DecodeError> m_error;
};

class RecordWriter {
public:
    template <typename T> RecordWriter &set(const QString &key, const T &value)
    {
        m_object.insert(key, JsonCoding<T>::encode(value));
        return *this;
    }

    // An optional field without a value is left out: no key, no null.
    template <typename T> RecordWriter &set(const QString &key, const std::optional<T> &value)
    {
        if (value)
            m_object.insert(key, JsonCoding<T>::encode(*value));
        return *this;
    }

    QJsonObject object() const { return m_object; }

private:
    QJsonObject m_object;
};

// Whole documents: compact JSON with sorted keys, and the reverse.
QByteArray jsonBytes(const QJsonObject &object);
Decoded<QJsonObject> jsonObjectFromBytes(const QByteArray &bytes, const QString &record);

template <JsonRecord T> QByteArray encodeRecord(const T &value)
{
    return jsonBytes(value.toJson());
}

template <JsonRecord T> Decoded<T> decodeRecord(const QByteArray &bytes, const QString &record)
{
    auto object = jsonObjectFromBytes(bytes, record);
    if (!object)
        return std::unexpected(object.error());
    return T::fromJson(*object);
}

} // namespace zavik

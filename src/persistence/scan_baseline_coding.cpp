#include "persistence/scan_baseline_coding.h"

#include <cmath>

using namespace zavik;

namespace {

constexpr qint64 referenceDateMsecsSinceEpoch = 978307200000LL; // 2001-01-01 00:00:00 UTC
// Far beyond any file date, and far inside what a 64-bit millisecond count can hold.
constexpr double largestReferenceSeconds = 1e14;

const QString fileKey = QStringLiteral("file");
const QString valueKey = QStringLiteral("_0");
const QStringList dateKeys{QStringLiteral("modifiedAt"), QStringLiteral("createdAt")};

DecodeError at(DecodeError error, const QStringList &path)
{
    error.codingPath = path + error.codingPath;
    return error;
}

} // namespace

namespace zavik::ScanBaselineCoding {

double referenceSeconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - referenceDateMsecsSinceEpoch) / 1000.0;
}

std::optional<QDateTime> dateFromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > largestReferenceSeconds) return std::nullopt;
    const qint64 milliseconds = std::llround(seconds * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(milliseconds + referenceDateMsecsSinceEpoch, Qt::UTC);
}

// The entry's own form writes its file's dates as ISO text; here they become numbers, and on reading the
// numbers are handed to the entry's reader as text (for its checks) and then put back at full precision.
QJsonObject encodeEntry(const DirectorySnapshotEntry &entry)
{
    QJsonObject json = entry.toJson();
    if (!entry.file) return json;
    QJsonObject record = entry.file->toJson();
    record.insert(dateKeys.at(0), referenceSeconds(entry.file->modifiedAt));
    if (entry.file->createdAt) record.insert(dateKeys.at(1), referenceSeconds(*entry.file->createdAt));
    json.insert(fileKey, QJsonObject{{valueKey, record}});
    return json;
}

Decoded<DirectorySnapshotEntry> decodeEntry(const QJsonValue &json)
{
    if (!json.isObject()) return std::unexpected(DecodeError::typeMismatch(QStringLiteral("Dictionary"), json));
    QJsonObject object = json.toObject();
    const QJsonObject wrapper = object.value(fileKey).toObject();
    if (!wrapper.value(valueKey).isObject()) // not a file, or malformed: the entry's reader says which
        return DirectorySnapshotEntry::fromJson(object);

    QJsonObject record = wrapper.value(valueKey).toObject();
    std::optional<QDateTime> dates[2];
    for (int index = 0; index < 2; ++index) {
        const QString &key = dateKeys.at(index);
        const QJsonValue value = record.value(key);
        if (value.isUndefined() || value.isNull()) continue;
        const QStringList path{fileKey, valueKey, key};
        if (!value.isDouble())
            return std::unexpected(at(DecodeError::typeMismatch(QStringLiteral("Double"), value), path));
        dates[index] = dateFromReferenceSeconds(value.toDouble());
        if (!dates[index])
            return std::unexpected(at(DecodeError::dataCorrupted(QStringLiteral("Date out of range.")), path));
        record.insert(key, JsonCoding<QDateTime>::encode(*dates[index]));
    }
    object.insert(fileKey, QJsonObject{{valueKey, record}});
    auto entry = DirectorySnapshotEntry::fromJson(object);
    if (entry && entry->file) {
        if (dates[0]) entry->file->modifiedAt = *dates[0];
        if (dates[1]) entry->file->createdAt = dates[1];
    }
    return entry;
}

} // namespace zavik::ScanBaselineCoding

QByteArray SnapshotPayload::encoded() const
{
    QJsonArray list;
    for (const DirectorySnapshotEntry &entry : entries)
        list.append(ScanBaselineCoding::encodeEntry(entry));
    return jsonBytes(QJsonObject{{QStringLiteral("path"), path},
                                 {QStringLiteral("entries"), list},
                                 {QStringLiteral("hasProjectMarker"), hasProjectMarker}});
}

Decoded<SnapshotPayload> SnapshotPayload::decode(const QByteArray &bytes)
{
    const QString record = QStringLiteral("SnapshotPayload");
    auto object = jsonObjectFromBytes(bytes, record);
    if (!object) return std::unexpected(object.error());
    RecordReader reader(*object, record);
    SnapshotPayload payload;
    reader.required(QStringLiteral("path"), payload.path);
    reader.optional(QStringLiteral("hasProjectMarker"), payload.hasProjectMarker);
    if (reader.failed()) return std::unexpected(*reader.error());

    const QString entriesKey = QStringLiteral("entries");
    const QJsonValue list = object->value(entriesKey);
    DecodeError failure;
    if (list.isUndefined())
        failure = DecodeError::keyNotFound(entriesKey);
    else if (list.isNull())
        failure = DecodeError::valueNotFound(entriesKey);
    else if (!list.isArray())
        failure = DecodeError::typeMismatch(QStringLiteral("Array"), list);
    else {
        const QJsonArray array = list.toArray();
        payload.entries.reserve(array.size());
        for (qsizetype index = 0; index < array.size(); ++index) {
            auto entry = ScanBaselineCoding::decodeEntry(array.at(index));
            if (!entry) {
                DecodeError error = at(entry.error(), {QStringLiteral("Index %1").arg(index)});
                error.codingPath.prepend(entriesKey);
                error.record = record;
                return std::unexpected(error);
            }
            payload.entries.append(std::move(*entry));
        }
        return payload;
    }
    failure.codingPath.prepend(entriesKey);
    failure.record = record;
    return std::unexpected(failure);
}

QByteArray CreatorPayload::encoded() const
{
    return jsonBytes(
        RecordWriter().set(QStringLiteral("path"), path).set(QStringLiteral("creators"), creators).object());
}

Decoded<CreatorPayload> CreatorPayload::decode(const QByteArray &bytes)
{
    const QString record = QStringLiteral("CreatorPayload");
    auto object = jsonObjectFromBytes(bytes, record);
    if (!object) return std::unexpected(object.error());
    RecordReader reader(*object, record);
    CreatorPayload payload;
    reader.required(QStringLiteral("path"), payload.path);
    reader.required(QStringLiteral("creators"), payload.creators);
    return reader.finish(std::move(payload));
}

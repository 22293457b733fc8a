#include "model/directory_snapshot.h"

using namespace zavik;

namespace {

const QString fileKey = QStringLiteral("file");
const QString subdirectoryKey = QStringLiteral("subdirectory");
const QString valueKey = QStringLiteral("_0");

} // namespace

QJsonObject DirectorySnapshotEntry::toJson() const
{
    const QJsonValue value = file ? QJsonValue(file->toJson()) : QJsonValue(subdirectory);
    return {{file ? fileKey : subdirectoryKey, QJsonObject{{valueKey, value}}}};
}

Decoded<DirectorySnapshotEntry> DirectorySnapshotEntry::fromJson(const QJsonObject &object)
{
    const bool hasFile = object.contains(fileKey);
    if (hasFile == object.contains(subdirectoryKey)) {
        DecodeError error{DecodeError::Kind::typeMismatch,
                          QStringLiteral("DirectorySnapshotEntry"),
                          {},
                          QStringLiteral("Invalid number of keys found, expected one.")};
        return std::unexpected(std::move(error));
    }
    const QString key = hasFile ? fileKey : subdirectoryKey;
    const QJsonValue caseValue = object.value(key);
    if (!caseValue.isObject()) {
        DecodeError error = DecodeError::typeMismatch(QStringLiteral("Dictionary"), caseValue);
        error.record = QStringLiteral("DirectorySnapshotEntry");
        error.codingPath = {key};
        return std::unexpected(std::move(error));
    }
    RecordReader reader(caseValue.toObject(), QStringLiteral("DirectorySnapshotEntry"));
    DirectorySnapshotEntry entry;
    if (hasFile) {
        FileRecord record;
        reader.required(valueKey, record);
        entry.file = std::move(record);
    } else {
        reader.required(valueKey, entry.subdirectory);
    }
    if (reader.failed()) {
        DecodeError error = *reader.error();
        error.codingPath.prepend(key);
        return std::unexpected(std::move(error));
    }
    return entry;
}

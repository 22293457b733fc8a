#pragma once

// How rule sync writes and reads its values: compact JSON with sorted keys (`zavik::jsonBytes`), UUIDs
// upper-case, dates in UTC to the whole second, bytes as Base64. Other devices read exactly this form, so
// the reader is stricter than the shared one: a date with a fraction or an offset does not decode.

#include "model/record_coding.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace RuleSyncCoding {

// The stamp without its fraction of a second: what the stored forms keep, so a stamp taken now equals
// itself read back from a file.
QDateTime wholeSeconds(const QDateTime &date);

// Only "YYYY-MM-DDThh:mm:ssZ".
std::optional<QDateTime> dateFromText(const QString &text);
// Reads a required date key in that form; a missing, mistyped or malformed value fails the reader.
void requireDate(zavik::RecordReader &reader, const QString &key, QDateTime &field);

QString base64Text(const QByteArray &bytes);
// Nothing when the text is not Base64.
std::optional<QByteArray> bytesFromBase64Text(const QString &text);

// Ascending by the upper-case UUID text, without building the texts: hexadecimal digits in upper case
// sort like the bytes they stand for.
bool uuidTextLess(const QUuid &a, const QUuid &b);

} // namespace RuleSyncCoding

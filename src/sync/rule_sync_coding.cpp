/*
 * Turns dates, bytes and UUIDs into the text forms of the sync file and back, keeping no state.
 * Reading a date passes two gates: its characters are matched against a fixed shape, then the
 * shared ISO parser makes the date. Record decoders come in through `requireDate`, which reports a
 * bad date to their `RecordReader`.
 */
#include "sync/rule_sync_coding.h"

#include <cstring>
#include <string_view>

using namespace zavik;

namespace RuleSyncCoding {

QDateTime wholeSeconds(const QDateTime &date)
{
    if (!date.isValid()) return date;
    // Towards the past, as the written form drops the fraction also before 1970.
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    // For -1500 ms a plain `%` gives -500, which would round up to -1000; shifted it gives 500, so
    // the result is -2000.
    const qint64 remainder = ((milliseconds % 1000) + 1000) % 1000;
    return QDateTime::fromMSecsSinceEpoch(milliseconds - remainder, Qt::UTC);
}

namespace {

bool hasInternetDateShape(const QString &text)
{
    static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != qsizetype(shape.size())) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (shape[i] == 'd' ? !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) : c != QLatin1Char(shape[i]))
            return false;
    }
    return true;
}

} // namespace

std::optional<QDateTime> dateFromText(const QString &text)
{
    // The shape alone lets 2024-99-99T99:99:99Z through, so the parser's own answer still counts.
    if (!hasInternetDateShape(text)) return std::nullopt;
    return dateFromIsoText(text);
}

void requireDate(RecordReader &reader, const QString &key, QDateTime &field)
{
    QString text;
    reader.required(key, text);
    if (reader.failed()) return;
    if (const auto date = dateFromText(text)) {
        field = *date;
        return;
    }
    reader.fail(DecodeError::dataCorrupted(QStringLiteral("Expected date string to be ISO8601-formatted.")), key);
}

QString base64Text(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

std::optional<QByteArray> bytesFromBase64Text(const QString &text)
{
    // Without the abort flag Qt skips invalid characters and returns the rest as if it were whole.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return std::move(decoded.decoded);
}

bool uuidTextLess(const QUuid &a, const QUuid &b)
{
    if (a.data1 != b.data1) return a.data1 < b.data1;
    if (a.data2 != b.data2) return a.data2 < b.data2;
    if (a.data3 != b.data3) return a.data3 < b.data3;
    // `memcmp` compares unsigned bytes, so 0x80 sorts after 0x7F.
    return std::memcmp(a.data4, b.data4, sizeof a.data4) < 0;
}

} // namespace RuleSyncCoding

#include "platform/text_decoding.h"

#include <QStringDecoder>

namespace zavik {

namespace {

std::optional<QString> decodeStrictly(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

std::optional<QString> decodeUtf16(QByteArrayView bytes)
{
    if (bytes.size() % 2 != 0) return std::nullopt;
    const auto first = bytes.size() >= 2 ? static_cast<unsigned char>(bytes.at(0)) : 0;
    const auto second = bytes.size() >= 2 ? static_cast<unsigned char>(bytes.at(1)) : 0;
    if (first == 0xFF && second == 0xFE) return decodeStrictly(QStringConverter::Utf16LE, bytes.sliced(2));
    if (first == 0xFE && second == 0xFF) return decodeStrictly(QStringConverter::Utf16BE, bytes.sliced(2));
    // Without a byte-order mark almost any even-length byte run "decodes" as UTF-16, which would turn
    // every Latin-1 file into CJK noise. Real UTF-16 text of Latin script is full of zero bytes and
    // Latin-1 text has none, so only such data is taken as (little-endian) UTF-16.
    if (!bytes.contains('\0')) return std::nullopt;
    return decodeStrictly(QStringConverter::Utf16LE, bytes);
}

} // namespace

qsizetype unfinishedUtf8Tail(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(size - back));
        if ((byte & 0xC0) == 0x80) continue; // continuation byte: keep looking for the lead byte
        const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? back : 0;
    }
    return 0;
}

QString decodeText(const QByteArray &bytes, bool truncated)
{
    QByteArrayView view(bytes);
    if (truncated) view.chop(unfinishedUtf8Tail(view));
    // Zero bytes are valid UTF-8 but never appear in UTF-8 text; they do in UTF-16 text without a
    // byte-order mark, which must not come out as letters interleaved with NULs.
    auto utf8 = decodeStrictly(QStringConverter::Utf8, view);
    if (utf8 && !view.contains('\0')) return *std::move(utf8);
    if (auto text = decodeUtf16(bytes)) return *std::move(text);
    if (utf8) return *std::move(utf8);
    return QString::fromLatin1(bytes);
}

} // namespace zavik

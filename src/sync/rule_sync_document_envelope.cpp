/*
 * Wraps an encoded document in a signed JSON envelope and unwraps it again. `seal` gets the key,
 * computes the code over the payload and encodes both; `open` runs the other way and returns the
 * payload only after the code verifies. The payload is opaque bytes here and is not parsed. The
 * key comes from a callback, whose error is passed on unchanged.
 */
#include "sync/rule_sync_document_envelope.h"

#include "model/zavik_localizer.h"
#include "sync/rule_sync_coding.h"

#include <sodium.h>

#include <array>

using zavik::Decoded;
using zavik::DecodeError;
using zavik::RecordReader;
using zavik::RecordWriter;

namespace RuleSyncDocumentEnvelope {

namespace {

// Two hexadecimal digits for each of the 32 bytes.
constexpr qsizetype hmacTextLength = crypto_auth_hmacsha256_BYTES * 2;

std::array<std::uint8_t, crypto_auth_hmacsha256_BYTES> signature(const QByteArray &payload,
                                                                 const zavik::SymmetricKey &key)
{
    std::array<std::uint8_t, crypto_auth_hmacsha256_BYTES> code;
    // The code covers the raw payload bytes, not their Base64 text, so `open` has to decode before
    // it can verify.
    crypto_auth_hmacsha256(code.data(), reinterpret_cast<const unsigned char *>(payload.constData()),
                           quint64(payload.size()), key.data());
    return code;
}

// Exactly 64 hexadecimal digits in either case, else nothing.
std::optional<std::array<std::uint8_t, crypto_auth_hmacsha256_BYTES>> codeFromText(const QString &text)
{
    if (text.size() != hmacTextLength) return std::nullopt;
    const QByteArray latin = text.toLatin1();
    std::array<std::uint8_t, crypto_auth_hmacsha256_BYTES> code;
    std::size_t written = 0;
    // With no ignore list and no end pointer, sodium rejects separators and trailing text. The
    // count check makes sure each byte of `code`, which starts uninitialised, was written.
    if (sodium_hex2bin(code.data(), code.size(), latin.constData(), size_t(latin.size()), nullptr, &written, nullptr) !=
            0 ||
        written != code.size())
        return std::nullopt;
    return code;
}

} // namespace

QJsonObject SealedDocument::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("schemaVersion"), schemaVersion)
        .set(QStringLiteral("payload"), RuleSyncCoding::base64Text(payload))
        .set(QStringLiteral("hmac"), hmac)
        .object();
}

Decoded<SealedDocument> SealedDocument::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("SealedDocument"));
    SealedDocument sealed;
    QString payloadText;
    reader.required(QStringLiteral("schemaVersion"), sealed.schemaVersion);
    reader.required(QStringLiteral("payload"), payloadText);
    reader.required(QStringLiteral("hmac"), sealed.hmac);
    // Decoding waits until all three keys were read, so an absent key is reported as itself and
    // not as bad Base64. An empty text is valid and gives an empty payload.
    if (!reader.failed()) {
        if (auto bytes = RuleSyncCoding::bytesFromBase64Text(payloadText))
            sealed.payload = std::move(*bytes);
        else
            reader.fail(DecodeError::dataCorrupted(QStringLiteral("Invalid Base64 payload.")),
                        QStringLiteral("payload"));
    }
    return reader.finish(std::move(sealed));
}

QString description(EnvelopeError error)
{
    if (error == EnvelopeError::signedWithAnotherKey)
        return ZavikLocalizer::phrase(QString::fromUtf16(RuleSyncKeyError::missingPhrase), ZavikLanguage::system);
    return ZavikLocalizer::phrase(QString::fromUtf16(damagedPhrase), ZavikLanguage::system);
}

std::expected<QByteArray, RuleSyncKeyError> seal(const QByteArray &payload, const KeyProvider &hmacProvider)
{
    const auto key = hmacProvider();
    if (!key) return std::unexpected(key.error());
    auto code = signature(payload, *key);
    // One more than the 64 digits, for the null that `sodium_bin2hex` appends; the explicit length
    // below leaves it out of the string.
    std::array<char, hmacTextLength + 1> text;
    sodium_bin2hex(text.data(), text.size(), code.data(), code.size());
    SealedDocument sealed{currentSchemaVersion, payload, QString::fromLatin1(text.data(), hmacTextLength)};
    return zavik::encodeRecord(sealed);
}

std::expected<QByteArray, OpenError> open(const QByteArray &bytes, const KeyProvider &hmacProvider)
{
    const auto sealed = zavik::decodeRecord<SealedDocument>(bytes, QStringLiteral("SealedDocument"));
    // The version is checked before the code, so a version-1 envelope fails with
    // `authenticationFailed` even if its code would verify.
    if (!sealed || sealed->schemaVersion != currentSchemaVersion)
        return std::unexpected(EnvelopeError::authenticationFailed);
    const auto code = codeFromText(sealed->hmac);
    if (!code) return std::unexpected(EnvelopeError::authenticationFailed);
    const auto key = hmacProvider();
    if (!key) return std::unexpected(key.error());
    // sodium recomputes the code and compares in constant time, so timing does not reveal how many
    // leading bytes matched; a plain `==` would lose that.
    if (crypto_auth_hmacsha256_verify(code->data(),
                                      reinterpret_cast<const unsigned char *>(sealed->payload.constData()),
                                      quint64(sealed->payload.size()), key->data()) != 0)
        return std::unexpected(EnvelopeError::signedWithAnotherKey);
    return sealed->payload;
}

} // namespace RuleSyncDocumentEnvelope

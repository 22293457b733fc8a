/*
 * Turns a symmetric key into a code a person can copy by hand, and back. The key is followed by
 * the first bytes of its SHA-256 digest, and the whole is written five bits to a letter, in groups
 * of four. Reading reverses this and gives a key only when the letter count and the checksum both
 * fit.
 */
#include "sync/rule_sync_code.h"

#include <sodium.h>

#include <array>

namespace RuleSyncCode {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::size_t checksumSize = 3;
constexpr std::size_t payloadSize = zavik::SymmetricKey::size + checksumSize; // 35 bytes: 280 bits
constexpr qsizetype letterCount = qsizetype(payloadSize * 8 / 5);             // 56, no padding
constexpr qsizetype groupSize = 4;

using Payload = std::array<std::uint8_t, payloadSize>;

// Three bytes let about one in 16.7 million random codes through, enough to catch copying slips.
std::array<std::uint8_t, checksumSize> checksum(std::span<const std::uint8_t> key)
{
    std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest;
    crypto_hash_sha256(digest.data(), key.data(), key.size());
    std::array<std::uint8_t, checksumSize> head;
    std::copy_n(digest.begin(), checksumSize, head.begin());
    return head;
}

// The digits the alphabet leaves out, read as the capitals they are taken for when a code is copied by eye.
// Every digit the alphabet holds (2 to 7, 5 beside S and 2 beside Z too) is read as itself.
char16_t lookAlikeLetter(char16_t c)
{
    switch (c) {
    case u'0':
        return u'O';
    case u'1':
        return u'I';
    case u'8':
        return u'B';
    default:
        return c;
    }
}

int letterValue(QChar letter)
{
    // Lower case is accepted too. The values follow the alphabet's order: A is 0, Z is 25, 2 is 26
    // and 7 is 31, while a typed 0 becomes O, 14.
    const char16_t c = lookAlikeLetter(letter.toUpper().unicode());
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'2' && c <= u'7') return c - u'2' + 26;
    return -1;
}

} // namespace

QString text(const zavik::SymmetricKey &syncKey)
{
    Payload payload;
    std::ranges::copy(syncKey.bytes(), payload.begin());
    std::ranges::copy(checksum(syncKey.bytes()), payload.begin() + zavik::SymmetricKey::size);
    QString code;
    code.reserve(letterCount + letterCount / groupSize);
    quint32 buffer = 0;
    int bits = 0;
    for (const std::uint8_t byte : payload) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        // At most 4 bits wait here before a byte adds 8. A first byte of 0xFF gives 31, the letter
        // 7, and leaves 3 bits for the next round.
        while (bits >= 5) {
            bits -= 5;
            // Dashes count towards the size, so one is due at sizes 4, 9, 14 and so on, never at
            // the end.
            if (!code.isEmpty() && (code.size() + 1) % (groupSize + 1) == 0) code.append(QLatin1Char('-'));
            code.append(QLatin1Char(alphabet[(buffer >> bits) & 31]));
        }
    }
    sodium_memzero(payload.data(), payload.size());
    return code;
}

std::optional<zavik::SymmetricKey> key(const QString &code)
{
    Payload payload{};
    std::size_t filled = 0;
    quint32 buffer = 0;
    int bits = 0;
    qsizetype letters = 0;
    for (const QChar character : code) {
        if (character == QLatin1Char('-') || character.isSpace()) continue;
        const int value = letterValue(character);
        // The letter limit also bounds the payload: 56 letters carry 280 bits, exactly its 35
        // bytes.
        if (value < 0 || ++letters > letterCount) return std::nullopt;
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            payload[filled++] = std::uint8_t(buffer >> bits);
        }
    }
    // A shorter code would leave the payload's tail at zero.
    if (letters != letterCount) return std::nullopt;
    const std::span<const std::uint8_t, zavik::SymmetricKey::size> keyBytes(payload.data(), zavik::SymmetricKey::size);
    const auto expected = checksum(keyBytes);
    const bool matches = std::equal(expected.begin(), expected.end(), payload.begin() + zavik::SymmetricKey::size);
    std::optional<zavik::SymmetricKey> key;
    if (matches) key.emplace(keyBytes);
    sodium_memzero(payload.data(), payload.size());
    return key;
}

} // namespace RuleSyncCode

#pragma once

#include "persistence/symmetric_key.h"

#include <QByteArray>
#include <QString>

#include <expected>

namespace zavik {

struct SealedBoxError {
    enum class Kind { incorrectSize, authenticationFailure };
    Kind kind = Kind::authenticationFailure;

    bool operator==(const SealedBoxError &) const = default;
    QString description() const;
};

// The one sealed form every encrypted store writes: a random 12-byte nonce, the ChaCha20-Poly1305
// (IETF) ciphertext and its 16-byte tag, back to back, with no header and no associated data.
namespace SealedBox {

inline constexpr qsizetype nonceSize = 12;
inline constexpr qsizetype tagSize = 16;
inline constexpr qsizetype overhead = nonceSize + tagSize;

// A fresh random nonce every time, so sealing the same text twice gives different bytes.
QByteArray seal(const QByteArray &plaintext, const SymmetricKey &key);

// Fewer than 28 bytes fail with incorrectSize before any decryption; a tag that does not verify (another
// key, a damaged or shortened box) fails with authenticationFailure.
std::expected<QByteArray, SealedBoxError> open(const QByteArray &sealed, const SymmetricKey &key);

} // namespace SealedBox

} // namespace zavik

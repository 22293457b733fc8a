#include "persistence/sealed_box.h"

#include <sodium.h>

namespace zavik {

static_assert(SealedBox::nonceSize == crypto_aead_chacha20poly1305_ietf_NPUBBYTES);
static_assert(SealedBox::tagSize == crypto_aead_chacha20poly1305_ietf_ABYTES);
static_assert(SymmetricKey::size == crypto_aead_chacha20poly1305_ietf_KEYBYTES);

QString SealedBoxError::description() const
{
    switch (kind) {
    case Kind::incorrectSize:
        return QStringLiteral("The sealed data is too short to hold a nonce and a tag.");
    case Kind::authenticationFailure:
        break;
    }
    return QStringLiteral("The sealed data could not be authenticated.");
}

namespace SealedBox {

namespace {
unsigned char *bytes(QByteArray &array)
{
    return reinterpret_cast<unsigned char *>(array.data());
}
const unsigned char *bytes(const QByteArray &array)
{
    return reinterpret_cast<const unsigned char *>(array.constData());
}
} // namespace

QByteArray seal(const QByteArray &plaintext, const SymmetricKey &key)
{
    if (sodium_init() < 0) qFatal("libsodium could not be initialised");
    QByteArray sealed(nonceSize + plaintext.size() + tagSize, Qt::Uninitialized);
    randombytes_buf(bytes(sealed), nonceSize);
    unsigned long long written = 0;
    crypto_aead_chacha20poly1305_ietf_encrypt(bytes(sealed) + nonceSize, &written, bytes(plaintext),
                                              static_cast<unsigned long long>(plaintext.size()), nullptr, 0, nullptr,
                                              bytes(sealed), key.data());
    Q_ASSERT(qsizetype(written) == plaintext.size() + tagSize);
    return sealed;
}

std::expected<QByteArray, SealedBoxError> open(const QByteArray &sealed, const SymmetricKey &key)
{
    if (sealed.size() < overhead) return std::unexpected(SealedBoxError{SealedBoxError::Kind::incorrectSize});
    if (sodium_init() < 0) qFatal("libsodium could not be initialised");
    QByteArray plaintext(sealed.size() - overhead, Qt::Uninitialized);
    unsigned long long written = 0;
    if (crypto_aead_chacha20poly1305_ietf_decrypt(bytes(plaintext), &written, nullptr, bytes(sealed) + nonceSize,
                                                  static_cast<unsigned long long>(sealed.size() - nonceSize), nullptr,
                                                  0, bytes(sealed), key.data()) != 0)
        return std::unexpected(SealedBoxError{SealedBoxError::Kind::authenticationFailure});
    plaintext.truncate(qsizetype(written));
    return plaintext;
}

} // namespace SealedBox

} // namespace zavik

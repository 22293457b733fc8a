#include "platform/update_signature.h"

#include <QFile>

#include <sodium.h>

namespace zavik {

namespace {

// Feeds the file to the prehash state piece by piece; false when it cannot be read to the end.
bool hashFile(const QString &path, crypto_sign_state &state)
{
    if (sodium_init() < 0) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    crypto_sign_init(&state);
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0) return false;
        if (read == 0) return true;
        crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(chunk.constData()),
                           static_cast<unsigned long long>(read));
    }
}

} // namespace

bool verifyFileSignature(const QString &path, const QByteArray &signature, const QByteArray &publicKey)
{
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES) return false;
    crypto_sign_state state;
    if (!hashFile(path, state)) return false;
    QByteArray copy = signature; // final_verify takes a mutable pointer
    return crypto_sign_final_verify(&state, reinterpret_cast<unsigned char *>(copy.data()),
                                    reinterpret_cast<const unsigned char *>(publicKey.constData())) == 0;
}

UpdateSigningKeys generateUpdateSigningKeys()
{
    if (sodium_init() < 0) qFatal("libsodium could not be initialised");
    UpdateSigningKeys keys{QByteArray(crypto_sign_PUBLICKEYBYTES, '\0'), QByteArray(crypto_sign_SECRETKEYBYTES, '\0')};
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(keys.publicKey.data()),
                        reinterpret_cast<unsigned char *>(keys.secretKey.data()));
    return keys;
}

std::optional<QByteArray> signFile(const QString &path, const QByteArray &secretKey)
{
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES) return std::nullopt;
    crypto_sign_state state;
    if (!hashFile(path, state)) return std::nullopt;
    QByteArray signature(crypto_sign_BYTES, '\0');
    if (crypto_sign_final_create(&state, reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                                 reinterpret_cast<const unsigned char *>(secretKey.constData())) != 0)
        return std::nullopt;
    return signature;
}

} // namespace zavik

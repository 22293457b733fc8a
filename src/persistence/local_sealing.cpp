#include "persistence/local_sealing.h"

#include "persistence/sealed_box.h"

#include <sodium.h>

namespace zavik::LocalSealing {

PersistenceError keyError(const ZavikSecureStorageError &error)
{
    PersistenceError failure = PersistenceError::key(error.errorDescription());
    failure.code = error.status;
    return failure;
}

Seal encrypt(ZavikSecureStorage storage)
{
    return [storage = std::move(storage)](const QByteArray &plain) -> Persisted<QByteArray> {
        const auto key = storage.encryptionKey(true);
        if (!key) return std::unexpected(keyError(key.error()));
        return SealedBox::seal(plain, *key);
    };
}

Seal decrypt(ZavikSecureStorage storage)
{
    return [storage = std::move(storage)](const QByteArray &sealed) -> Persisted<QByteArray> {
        const auto key = storage.encryptionKey(true);
        if (!key) return std::unexpected(keyError(key.error()));
        auto plain = SealedBox::open(sealed, *key);
        if (!plain) return std::unexpected(PersistenceError::sealing(plain.error().description()));
        return std::move(*plain);
    };
}

PathKey hmac(ZavikSecureStorage storage)
{
    return [storage = std::move(storage)](const QString &path) -> Persisted<QByteArray> {
        const auto key = storage.authenticationKey();
        if (!key) return std::unexpected(keyError(key.error()));
        static_assert(SymmetricKey::size == crypto_auth_hmacsha256_KEYBYTES);
        const QByteArray text = path.toUtf8();
        QByteArray code(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
        crypto_auth_hmacsha256(reinterpret_cast<unsigned char *>(code.data()),
                               reinterpret_cast<const unsigned char *>(text.constData()),
                               static_cast<unsigned long long>(text.size()), key->data());
        return code;
    };
}

} // namespace zavik::LocalSealing

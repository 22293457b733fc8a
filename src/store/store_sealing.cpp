#include "store/store_sealing.h"

#include "persistence/sealed_box.h"

#include <sodium.h>

using namespace zavik;

namespace {

PersistenceError keyError(const ZavikSecureStorageError &error)
{
    return PersistenceError::key(error.errorDescription());
}

} // namespace

namespace StoreSealing {

ScanBaselineStore::Seal encrypt(ZavikSecureStorage storage)
{
    return [storage = std::move(storage)](const QByteArray &plain) -> Persisted<QByteArray> {
        const auto key = storage.encryptionKey(true);
        if (!key) return std::unexpected(keyError(key.error()));
        return SealedBox::seal(plain, *key);
    };
}

ScanBaselineStore::Seal decrypt(ZavikSecureStorage storage)
{
    return [storage = std::move(storage)](const QByteArray &sealed) -> Persisted<QByteArray> {
        const auto key = storage.encryptionKey(true);
        if (!key) return std::unexpected(keyError(key.error()));
        auto opened = SealedBox::open(sealed, *key);
        if (!opened) return std::unexpected(PersistenceError::sealing(opened.error().description()));
        return *opened;
    };
}

ScanBaselineStore::PathKey pathKey(ZavikSecureStorage storage)
{
    return [storage = std::move(storage)](const QString &path) -> Persisted<QByteArray> {
        const auto key = storage.authenticationKey();
        if (!key) return std::unexpected(keyError(key.error()));
        const QByteArray message = path.toUtf8();
        QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
        crypto_auth_hmacsha256_state state;
        crypto_auth_hmacsha256_init(&state, key->data(), SymmetricKey::size);
        crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(message.constData()),
                                      quint64(message.size()));
        crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char *>(mac.data()));
        return mac;
    };
}

} // namespace StoreSealing

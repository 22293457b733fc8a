#include "persistence/zavik_secure_storage.h"

#include "model/zavik_localizer.h"

#include <sodium.h>

namespace zavik {

QString ZavikSecureStorageError::errorDescription() const
{
    const QString source = kind == Kind::randomGeneration ? QStringLiteral("无法生成 Zavik 加密密钥（%d）")
                                                          : QStringLiteral("无法访问 Zavik 加密密钥（%d）");
    return ZavikLocalizer::phrase(source, ZavikLanguage::system, {QVariant(status)});
}

const std::shared_ptr<EncryptionKeyCache> &EncryptionKeyCache::shared()
{
    static const std::shared_ptr<EncryptionKeyCache> cache = std::make_shared<EncryptionKeyCache>();
    return cache;
}

KeyStore &ZavikSecureStorage::store() const
{
    if (keyStore) return *keyStore;
    static const std::shared_ptr<KeyStore> fallback = defaultKeyStore();
    return *fallback;
}

std::expected<std::optional<SymmetricKey>, ZavikSecureStorageError>
ZavikSecureStorage::storedKey(const QString &service, bool allow) const
{
    auto read = store().read(service, keyAccount, allow);
    if (!read) return std::unexpected(ZavikSecureStorageError::keychain(read.error()));
    if (!read->has_value()) return std::optional<SymmetricKey>();
    const SecretBytes &bytes = **read;
    auto key = SymmetricKey::fromBytes(bytes.bytes());
    if (!key) return std::unexpected(ZavikSecureStorageError::invalidKeyLength(qsizetype(bytes.size())));
    return key;
}

std::expected<SymmetricKey, ZavikSecureStorageError> ZavikSecureStorage::storeAndReadBack(const SymmetricKey &key,
                                                                                          bool allow) const
{
    const SecretBytes bytes(key.bytes());
    const qint32 status = store().add(keyService, keyAccount, bytes, allow);
    if (status != KeyStoreStatus::success && status != KeyStoreStatus::duplicateItem)
        return std::unexpected(ZavikSecureStorageError::keychain(status));
    // Whatever was stored is the key, whether ours or one that got there first.
    auto stored = storedKey(keyService, allow);
    if (!stored) return std::unexpected(stored.error());
    if (!*stored) return std::unexpected(ZavikSecureStorageError::keychain(KeyStoreStatus::itemNotFound));
    return **stored;
}

std::expected<std::optional<SymmetricKey>, ZavikSecureStorageError>
ZavikSecureStorage::createOrMigrateKey(bool allow) const
{
    std::lock_guard creation(keyCache->creationLock);
    // Another thread may have stored the key while this one waited.
    auto current = storedKey(keyService, allow);
    if (!current || *current) return current;

    for (const QString &legacyService : legacyKeyServices) {
        auto legacy = storedKey(legacyService, allow);
        if (!legacy) return std::unexpected(legacy.error());
        if (*legacy) // copied, never moved: the legacy item stays as it is
            return storeAndReadBack(**legacy, allow);
    }

    if (sodium_init() < 0) return std::unexpected(ZavikSecureStorageError::randomGeneration(-1));
    std::array<std::uint8_t, SymmetricKey::size> random;
    randombytes_buf(random.data(), random.size());
    const SymmetricKey fresh{std::span<const std::uint8_t, SymmetricKey::size>(random)};
    sodium_memzero(random.data(), random.size());
    return storeAndReadBack(fresh, allow);
}

std::expected<SymmetricKey, ZavikSecureStorageError> ZavikSecureStorage::encryptionKey(bool allow) const
{
    if (allow) {
        std::lock_guard lock(keyCache->lock);
        if (keyCache->keyData) return *keyCache->keyData;
    }

    auto key = storedKey(keyService, allow);
    if (key && !*key) // only a definite "no item" leads to creating one
        key = createOrMigrateKey(allow);
    if (!key) return std::unexpected(key.error());

    if (allow) {
        std::lock_guard lock(keyCache->lock);
        keyCache->keyData = **key;
    }
    return **key;
}

std::expected<SymmetricKey, ZavikSecureStorageError> ZavikSecureStorage::authenticationKey() const
{
    const auto key = encryptionKey(true);
    if (!key) return std::unexpected(key.error());
    return authenticationKey(*key);
}

SymmetricKey ZavikSecureStorage::authenticationKey(const SymmetricKey &key)
{
    constexpr std::size_t labelLength = sizeof(authenticationLabel) - 1;
    std::array<std::uint8_t, SymmetricKey::size + labelLength> message;
    std::ranges::copy(key.bytes(), message.begin());
    std::copy_n(reinterpret_cast<const std::uint8_t *>(authenticationLabel), labelLength,
                message.begin() + SymmetricKey::size);
    std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest;
    crypto_hash_sha256(digest.data(), message.data(), message.size());
    const SymmetricKey derived{std::span<const std::uint8_t, SymmetricKey::size>(digest)};
    sodium_memzero(message.data(), message.size());
    sodium_memzero(digest.data(), digest.size());
    return derived;
}

} // namespace zavik

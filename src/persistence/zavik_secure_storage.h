#pragma once

#include "persistence/symmetric_key.h"
#include "platform/key_store.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <memory>
#include <mutex>
#include <optional>

namespace zavik {

struct ZavikSecureStorageError {
    // invalidKeyLength: the stored item is not a 32-byte key. Such an item is never used, replaced or
    // overwritten, since doing so would lose whatever was sealed under the real key.
    enum class Kind { keychain, randomGeneration, invalidKeyLength };

    Kind kind = Kind::keychain;
    qint32 status = 0;
    qsizetype keyLength = 0; // invalidKeyLength only

    bool operator==(const ZavikSecureStorageError &) const = default;

    static ZavikSecureStorageError keychain(qint32 status) { return {Kind::keychain, status}; }
    static ZavikSecureStorageError randomGeneration(qint32 status) { return {Kind::randomGeneration, status}; }
    static ZavikSecureStorageError invalidKeyLength(qsizetype length)
    {
        return {Kind::invalidKeyLength, KeyStoreStatus::decodeFailure, length};
    }

    // Cancelled, failed authentication or a locked keyring with no prompt allowed: the user said no.
    bool isRefusal() const { return kind == Kind::keychain && KeyStoreStatus::isRefusal(status); }

    // In the system language, not the one chosen in the application.
    QString errorDescription() const;
};

// The one process-wide copy of the local key, filled by the first interactive request.
struct EncryptionKeyCache {
    std::mutex lock;
    std::optional<SymmetricKey> keyData;
    // Held only while the first key is made or copied from a legacy item, so that two threads that both
    // find no item end up with the one key that was stored.
    std::mutex creationLock;

    static const std::shared_ptr<EncryptionKeyCache> &shared();
};

// The local key: 32 random bytes kept in the user's key store, created once per user account.
// Instances are cheap; all of them share one key-store item and, by default, one cache.
struct ZavikSecureStorage {
    static inline const QString standardKeyService = QStringLiteral("cc.vessam.zavik.local-encryption");
    static inline const QString standardLegacyKeyService = QStringLiteral("com.zavik.local-encryption");
    static inline const QString standardKeyAccount = QStringLiteral("ainniqc-urp-s2");
    // Mixed into the authentication key; every reader and writer of data keyed with it must use this.
    static constexpr char authenticationLabel[] = "cc.vessam.zavik.authkey";

    QString keyService = standardKeyService;
    QStringList legacyKeyServices{standardLegacyKeyService};
    QString keyAccount = standardKeyAccount;
    std::shared_ptr<KeyStore> keyStore; // null: the user's key store
    std::shared_ptr<EncryptionKeyCache> keyCache = EncryptionKeyCache::shared();

    // With interaction allowed the key store may prompt and the cache is used; without, the cache is
    // neither read nor written and no prompt can appear.
    std::expected<SymmetricKey, ZavikSecureStorageError> encryptionKey(bool allowKeychainInteraction) const;

    // SHA-256 of the local key followed by the label; always allows interaction.
    std::expected<SymmetricKey, ZavikSecureStorageError> authenticationKey() const;
    // SHA-256 of `key` followed by the label.
    static SymmetricKey authenticationKey(const SymmetricKey &key);

private:
    KeyStore &store() const;
    // nullopt: no item under `service`.
    std::expected<std::optional<SymmetricKey>, ZavikSecureStorageError> storedKey(const QString &service,
                                                                                  bool allow) const;
    std::expected<std::optional<SymmetricKey>, ZavikSecureStorageError> createOrMigrateKey(bool allow) const;
    std::expected<SymmetricKey, ZavikSecureStorageError> storeAndReadBack(const SymmetricKey &key, bool allow) const;
};

static_assert(sizeof(ZavikSecureStorage::authenticationLabel) - 1 == 23);

} // namespace zavik

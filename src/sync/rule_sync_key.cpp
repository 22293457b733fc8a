/*
 * Reads, creates and replaces the sync key in the key store and derives the signing key from it.
 * The public instance methods take the mutex and then share `storedKey`, which fills the cache, or
 * update the cache themselves. Creation is add, then read back, so the key returned is the one the
 * store holds.
 */
#include "sync/rule_sync_key.h"

#include "model/zavik_localizer.h"

#include <sodium.h>

#include <array>

using zavik::SymmetricKey;
using zavik::ZavikSecureStorageError;
using zavik::KeyStoreStatus::duplicateItem;
using zavik::KeyStoreStatus::success;

QString RuleSyncKeyError::description() const
{
    // `storage` has meaning only for this kind; for `missing` it is just default-constructed.
    if (kind == Kind::storage) return storage.errorDescription();
    return ZavikLocalizer::phrase(QString::fromUtf16(missingPhrase), ZavikLanguage::system);
}

RuleSyncKey::RuleSyncKey(std::shared_ptr<zavik::KeyStore> keyStore) : m_keyStore(std::move(keyStore)) {}

SymmetricKey RuleSyncKey::authenticationKey(const SymmetricKey &syncKey)
{
    return zavik::ZavikSecureStorage::authenticationKey(syncKey);
}

// The caller must hold `m_mutex`, which is not recursive, so locking here would deadlock. An error
// means the store could not be read or held a malformed key; an empty optional means no item.
// Neither is cached, so the next call asks the store again.
std::expected<std::optional<SymmetricKey>, RuleSyncKeyError> RuleSyncKey::storedKey()
{
    if (m_cached) return m_cached;
    const auto read = m_keyStore->read(service, account, true);
    if (!read) return std::unexpected(RuleSyncKeyError::failed(ZavikSecureStorageError::keychain(read.error())));
    if (!read->has_value()) return std::optional<SymmetricKey>();
    auto key = SymmetricKey::fromBytes((*read)->bytes());
    if (!key)
        return std::unexpected(
            RuleSyncKeyError::failed(ZavikSecureStorageError::invalidKeyLength(qsizetype((*read)->size()))));
    m_cached = *key;
    return key;
}

std::expected<std::optional<SymmetricKey>, RuleSyncKeyError> RuleSyncKey::syncKey()
{
    std::lock_guard lock(m_mutex);
    return storedKey();
}

std::expected<SymmetricKey, RuleSyncKeyError> RuleSyncKey::authenticationKey(bool mayCreate)
{
    std::lock_guard lock(m_mutex);
    auto stored = storedKey();
    // A failed read ends here even with `mayCreate`, so a store that cannot be read is not taken
    // for an empty one.
    if (!stored) return std::unexpected(stored.error());
    if (*stored) return authenticationKey(**stored);
    if (!mayCreate) return std::unexpected(RuleSyncKeyError::missing());

    // sodium returns 1 when already initialised, so only a negative result is a failure.
    if (sodium_init() < 0)
        return std::unexpected(RuleSyncKeyError::failed(ZavikSecureStorageError::randomGeneration(-1)));
    std::array<std::uint8_t, SymmetricKey::size> random;
    randombytes_buf(random.data(), random.size());
    const zavik::SecretBytes secret(reinterpret_cast<const char *>(random.data()), random.size());
    // Unlike a plain `memset`, this wipe is not optimised away.
    sodium_memzero(random.data(), random.size());
    const qint32 status = m_keyStore->add(service, account, secret, true);
    // The mutex covers this object only, so another process may add its key between our read and
    // our add. `duplicateItem` therefore counts as success, and our random bytes are dropped.
    if (status != success && status != duplicateItem)
        return std::unexpected(RuleSyncKeyError::failed(ZavikSecureStorageError::keychain(status)));
    // Whatever was stored is the key, whether ours or one that got there first.
    stored = storedKey();
    if (!stored) return std::unexpected(stored.error());
    if (!*stored)
        return std::unexpected(
            RuleSyncKeyError::failed(ZavikSecureStorageError::keychain(zavik::KeyStoreStatus::itemNotFound)));
    return authenticationKey(**stored);
}

std::expected<void, RuleSyncKeyError> RuleSyncKey::replace(const SymmetricKey &key)
{
    std::lock_guard lock(m_mutex);
    const zavik::SecretBytes secret(reinterpret_cast<const char *>(key.data()), SymmetricKey::size);
    if (const qint32 status = m_keyStore->replace(service, account, secret, true); status != success)
        return std::unexpected(RuleSyncKeyError::failed(ZavikSecureStorageError::keychain(status)));
    // Set only after the store accepted the key; on failure the cache stays as it was.
    m_cached = key;
    return {};
}

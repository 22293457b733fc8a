#pragma once

#include "persistence/symmetric_key.h"
#include "persistence/zavik_secure_storage.h"
#include "platform/key_store.h"

#include <QString>

#include <expected>
#include <memory>
#include <mutex>
#include <optional>

// Why no key for the shared document could be had.
struct RuleSyncKeyError {
    // missing: this computer has no sync key while the folder holds a document, so the user must enter
    // the code of a computer that has one. storage: the key store failed or refused.
    enum class Kind { missing, storage };

    Kind kind = Kind::missing;
    zavik::ZavikSecureStorageError storage;

    bool operator==(const RuleSyncKeyError &) const = default;
    static RuleSyncKeyError missing() { return {}; }
    static RuleSyncKeyError failed(zavik::ZavikSecureStorageError error) { return {Kind::storage, error}; }

    static constexpr char16_t missingPhrase[] = u"同步文件夹里已有其他电脑的规则，请输入那台电脑的同步码。";
    // In the system language, like the secure storage's own errors.
    QString description() const;
};

// The sync key every computer sharing the sync folder holds: 32 random bytes, its own item in the user's
// key store, never written to the folder. The document is signed with a key derived from it, and the
// user carries it to another computer as its sync code.
class RuleSyncKey {
public:
    static inline const QString service = QStringLiteral("cc.vessam.zavik.rule-sync");
    static inline const QString account = QStringLiteral("sync-key");

    explicit RuleSyncKey(std::shared_ptr<zavik::KeyStore> keyStore);

    // The signing key; with `mayCreate` a missing sync key is made first (an item another process
    // stored in the meantime wins), else a missing one fails with `missing`.
    std::expected<zavik::SymmetricKey, RuleSyncKeyError> authenticationKey(bool mayCreate);
    // The stored sync key, none before the first upload from this computer.
    std::expected<std::optional<zavik::SymmetricKey>, RuleSyncKeyError> syncKey();
    // Stores `key` over any earlier one.
    std::expected<void, RuleSyncKeyError> replace(const zavik::SymmetricKey &key);

    static zavik::SymmetricKey authenticationKey(const zavik::SymmetricKey &syncKey);

private:
    std::expected<std::optional<zavik::SymmetricKey>, RuleSyncKeyError> storedKey();

    std::shared_ptr<zavik::KeyStore> m_keyStore;
    std::mutex m_mutex;
    std::optional<zavik::SymmetricKey> m_cached; // read once with interaction allowed, then kept
};

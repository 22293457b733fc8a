#pragma once

#include "persistence/persistence_error.h"
#include "persistence/zavik_secure_storage.h"

#include <functional>

// The sealing and path keys the encrypted stores use unless a test hands in its own. The key is asked
// for on every call (with interaction allowed); the secure storage's cache makes that cheap.
namespace zavik::LocalSealing {

using Seal = std::function<Persisted<QByteArray>(const QByteArray &)>;
using PathKey = std::function<Persisted<QByteArray>(const QString &)>;

// A key that cannot be had fails with kind `key`, carrying the key store's status as its code.
PersistenceError keyError(const ZavikSecureStorageError &error);

// The sealed-box form under the local key: nonce, ciphertext, tag.
Seal encrypt(ZavikSecureStorage storage = {});
// Fails with kind `key` when the key is unavailable and kind `sealing` when the box is too short or does
// not authenticate.
Seal decrypt(ZavikSecureStorage storage = {});
// HMAC-SHA256 of the UTF-8 bytes of the path under the authentication key, exactly as given.
PathKey hmac(ZavikSecureStorage storage = {});

} // namespace zavik::LocalSealing

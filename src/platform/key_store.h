#pragma once

#include "platform/secret_bytes.h"

#include <QString>

#include <expected>
#include <memory>
#include <optional>

namespace zavik {

// Outcomes of key-store operations as 32-bit statuses. The values are the ones the stored data and the
// callers already know, so a caller can tell a refusal (cancelled, failed authentication, locked with no
// prompt allowed) from a fault whatever back end answered.
namespace KeyStoreStatus {
inline constexpr qint32 success = 0;
inline constexpr qint32 userCanceled = -128;
inline constexpr qint32 authenticationFailed = -25293;
inline constexpr qint32 interactionNotAllowed = -25308;
inline constexpr qint32 notAvailable = -25291; // no key store to talk to
inline constexpr qint32 duplicateItem = -25299;
inline constexpr qint32 itemNotFound = -25300;
inline constexpr qint32 internalFailure = -26276; // anything else the back end reported
inline constexpr qint32 decodeFailure = -26275;   // an item whose content is not a usable key

// The three statuses that mean "the user or the keyring said no", not "something broke".
constexpr bool isRefusal(qint32 status)
{
    return status == userCanceled || status == authenticationFailed || status == interactionNotAllowed;
}
} // namespace KeyStoreStatus

// Generic secret items addressed by (service, account), as the desktop's Secret Service keeps them.
// Implementations are safe to call from any thread.
class KeyStore {
public:
    virtual ~KeyStore() = default;

    // The item's secret, nullopt when no item matches, or a failure status. With `allowInteraction`
    // false no unlock prompt may appear: a locked item answers interactionNotAllowed.
    virtual std::expected<std::optional<SecretBytes>, qint32> read(const QString &service, const QString &account,
                                                                   bool allowInteraction) = 0;

    // Adds an item; never replaces one. Returns success, duplicateItem when one exists already, or a
    // failure status.
    virtual qint32 add(const QString &service, const QString &account, const SecretBytes &secret,
                       bool allowInteraction) = 0;

    // Stores the item, over any item already there. Returns success or a failure status.
    virtual qint32 replace(const QString &service, const QString &account, const SecretBytes &secret,
                           bool allowInteraction) = 0;
};

// The user's key store: the Secret Service, or the private key file when ZAVIK_KEYSTORE=file is set.
// Chosen once per process.
std::shared_ptr<KeyStore> defaultKeyStore();

} // namespace zavik

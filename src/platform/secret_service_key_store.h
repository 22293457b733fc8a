#pragma once

#include "platform/key_store.h"

#include <mutex>

namespace zavik {

// Items in the desktop's Secret Service (GNOME Keyring, KWallet) through libsecret, matched by the two
// attributes "service" and "account". Locked items are unlocked only when interaction is allowed, since
// unlocking is what brings up the keyring's password prompt.
class SecretServiceKeyStore final : public KeyStore {
public:
    std::expected<std::optional<SecretBytes>, qint32> read(const QString &service, const QString &account,
                                                           bool allowInteraction) override;
    qint32 add(const QString &service, const QString &account, const SecretBytes &secret,
               bool allowInteraction) override;
    qint32 replace(const QString &service, const QString &account, const SecretBytes &secret,
                   bool allowInteraction) override;

private:
    // libsecret's synchronous calls share D-Bus proxies and sessions; one caller at a time keeps that simple.
    std::mutex m_mutex;
};

} // namespace zavik

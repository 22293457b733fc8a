#pragma once

#include "platform/key_store.h"

#include <mutex>

namespace zavik {

// The opt-in key store for machines without a Secret Service (ZAVIK_KEYSTORE=file): one 0600 file per
// item in a 0700 folder. The key then rests unencrypted on disk, guarded only by file permissions.
class FileKeyStore final : public KeyStore {
public:
    explicit FileKeyStore(QString directory);

    // $XDG_CONFIG_HOME/zavik
    static QString defaultDirectory();

    std::expected<std::optional<SecretBytes>, qint32> read(const QString &service, const QString &account,
                                                           bool allowInteraction) override;
    qint32 add(const QString &service, const QString &account, const SecretBytes &secret,
               bool allowInteraction) override;
    qint32 replace(const QString &service, const QString &account, const SecretBytes &secret,
                   bool allowInteraction) override;

    QString itemPath(const QString &service, const QString &account) const;

private:
    QString m_directory;
    std::mutex m_mutex;
};

} // namespace zavik

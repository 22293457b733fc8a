#pragma once

#include "platform/key_store.h"

#include <QHash>
#include <QPair>

#include <functional>
#include <mutex>

namespace zavik {

// Key store held in memory, for tests: items, forced statuses per service, a locked switch and a hook
// that runs before each read so a test can hold a caller at a known point.
class MemoryKeyStore final : public KeyStore {
public:
    std::expected<std::optional<SecretBytes>, qint32> read(const QString &service, const QString &account,
                                                           bool allowInteraction) override;
    qint32 add(const QString &service, const QString &account, const SecretBytes &secret,
               bool allowInteraction) override;
    qint32 replace(const QString &service, const QString &account, const SecretBytes &secret,
                   bool allowInteraction) override;

    void setItem(const QString &service, const QString &account, const QByteArray &secret);
    std::optional<QByteArray> item(const QString &service, const QString &account) const;
    int itemCount() const;

    // Every read under `service` answers `status` (0 clears it).
    void setReadStatus(const QString &service, qint32 status);
    void setAddStatus(qint32 status);
    // A locked store answers interactionNotAllowed to reads and adds without interaction, and
    // `unlockAnswer` to those with it (success unlocks it).
    void setLocked(bool locked, qint32 unlockAnswer = KeyStoreStatus::success);
    void setBeforeRead(std::function<void(const QString &service)> hook);

    int readCount() const;
    int addCount() const;

private:
    qint32 unlockIfAllowed(bool allowInteraction);

    using ItemKey = QPair<QString, QString>;
    mutable std::mutex m_mutex;
    QHash<ItemKey, SecretBytes> m_items;
    QHash<QString, qint32> m_readStatus;
    qint32 m_addStatus = KeyStoreStatus::success;
    bool m_locked = false;
    qint32 m_unlockAnswer = KeyStoreStatus::success;
    std::function<void(const QString &)> m_beforeRead;
    int m_reads = 0;
    int m_adds = 0;
};

} // namespace zavik

#include "platform/memory_key_store.h"

namespace zavik {

qint32 MemoryKeyStore::unlockIfAllowed(bool allowInteraction)
{
    if (!m_locked) return KeyStoreStatus::success;
    if (!allowInteraction) return KeyStoreStatus::interactionNotAllowed;
    if (m_unlockAnswer == KeyStoreStatus::success) m_locked = false;
    return m_unlockAnswer;
}

std::expected<std::optional<SecretBytes>, qint32> MemoryKeyStore::read(const QString &service, const QString &account,
                                                                       bool allowInteraction)
{
    std::function<void(const QString &)> hook;
    {
        std::lock_guard lock(m_mutex);
        ++m_reads;
        hook = m_beforeRead;
    }
    if (hook) hook(service); // outside the lock: the hook may wait for another caller
    std::lock_guard lock(m_mutex);
    if (const qint32 status = m_readStatus.value(service)) return std::unexpected(status);
    const auto it = m_items.constFind({service, account});
    if (it == m_items.constEnd()) return std::optional<SecretBytes>();
    if (const qint32 status = unlockIfAllowed(allowInteraction)) return std::unexpected(status);
    return std::optional<SecretBytes>(*it);
}

qint32 MemoryKeyStore::add(const QString &service, const QString &account, const SecretBytes &secret,
                           bool allowInteraction)
{
    std::lock_guard lock(m_mutex);
    ++m_adds;
    if (m_addStatus != KeyStoreStatus::success) return m_addStatus;
    if (m_items.contains({service, account})) return KeyStoreStatus::duplicateItem;
    if (const qint32 status = unlockIfAllowed(allowInteraction)) return status;
    m_items.insert({service, account}, secret);
    return KeyStoreStatus::success;
}

qint32 MemoryKeyStore::replace(const QString &service, const QString &account, const SecretBytes &secret,
                               bool allowInteraction)
{
    std::lock_guard lock(m_mutex);
    ++m_adds;
    if (m_addStatus != KeyStoreStatus::success) return m_addStatus;
    if (const qint32 status = unlockIfAllowed(allowInteraction)) return status;
    m_items.insert({service, account}, secret);
    return KeyStoreStatus::success;
}

void MemoryKeyStore::setItem(const QString &service, const QString &account, const QByteArray &secret)
{
    std::lock_guard lock(m_mutex);
    m_items.insert({service, account}, SecretBytes::fromByteArray(secret));
}

std::optional<QByteArray> MemoryKeyStore::item(const QString &service, const QString &account) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_items.constFind({service, account});
    if (it == m_items.constEnd()) return std::nullopt;
    return it->toByteArray();
}

int MemoryKeyStore::itemCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_items.size());
}

void MemoryKeyStore::setReadStatus(const QString &service, qint32 status)
{
    std::lock_guard lock(m_mutex);
    m_readStatus.insert(service, status);
}

void MemoryKeyStore::setAddStatus(qint32 status)
{
    std::lock_guard lock(m_mutex);
    m_addStatus = status;
}

void MemoryKeyStore::setLocked(bool locked, qint32 unlockAnswer)
{
    std::lock_guard lock(m_mutex);
    m_locked = locked;
    m_unlockAnswer = unlockAnswer;
}

void MemoryKeyStore::setBeforeRead(std::function<void(const QString &)> hook)
{
    std::lock_guard lock(m_mutex);
    m_beforeRead = std::move(hook);
}

int MemoryKeyStore::readCount() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}

int MemoryKeyStore::addCount() const
{
    std::lock_guard lock(m_mutex);
    return m_adds;
}

} // namespace zavik

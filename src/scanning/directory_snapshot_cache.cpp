#include "scanning/directory_snapshot_cache.h"

#include "model/path_components.h"
#include "model/standardized_path.h"

#include <QSet>

using namespace zavik;

namespace {

qint64 utf8Length(const QString &text)
{
    // Counting without converting keeps the estimate free of allocation.
    qint64 bytes = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

} // namespace

qint64 DirectorySnapshotCache::approximateSize(const Snapshot &snapshot)
{
    qint64 bytes = 64;
    for (const Entry &entry : snapshot.entries) {
        if (!entry.file) {
            bytes += 64 + utf8Length(entry.subdirectory);
            continue;
        }
        const FileRecord &record = *entry.file;
        bytes += 256 + 2 * utf8Length(urlPath(record.url)) + utf8Length(record.name);
        if (record.sourceApplication) bytes += utf8Length(*record.sourceApplication);
        for (const QString &tag : record.finderTags)
            bytes += utf8Length(tag);
    }
    return bytes;
}

std::optional<DirectorySnapshotCache::Snapshot> DirectorySnapshotCache::snapshot(const QString &path)
{
    const HashedPath key(path);
    QMutexLocker locker(&m_lock);
    applyPendingInvalidationsLocked();
    const auto it = m_storage.constFind(key);
    if (it == m_storage.constEnd()) return std::nullopt;
    return *it;
}

quint64 DirectorySnapshotCache::version(const QString &path)
{
    const HashedPath key(path);
    QMutexLocker locker(&m_lock);
    applyPendingInvalidationsLocked();
    return m_versions.value(key.hash, 0);
}

void DirectorySnapshotCache::store(const Snapshot &snapshot, const QString &path, quint64 expectedVersion)
{
    const HashedPath key(path);
    QMutexLocker locker(&m_lock);
    applyPendingInvalidationsLocked();
    if (m_versions.value(key.hash, 0) != expectedVersion) return;
    const qint64 size = approximateSize(snapshot);
    if (size > m_byteBudget) return;
    if (const auto it = m_storage.constFind(key); it != m_storage.constEnd())
        m_approximateBytes -= approximateSize(*it);
    m_storage.insert(key, snapshot);
    m_approximateBytes += size;
    m_dirty.insert(key, snapshot);
    if (m_approximateBytes <= m_byteBudget) return;
    // Over budget: keep only the newest listing in memory.
    const QList<HashedPath> keys = m_storage.keys();
    for (const HashedPath &other : keys)
        if (other != key) dropFromMemory(other);
}

void DirectorySnapshotCache::invalidateDescendants(const QString &path)
{
    QMutexLocker locker(&m_lock);
    applyPendingInvalidationsLocked();
    const QString prefix = path + QLatin1Char('/');
    const QList<HashedPath> keys = m_storage.keys();
    for (const HashedPath &key : keys) {
        if (!key.path.startsWith(prefix)) continue;
        m_approximateBytes -= approximateSize(m_storage.take(key));
        ++m_versions[key.hash];
        m_dirty.insert(key, std::nullopt);
    }
}

bool DirectorySnapshotCache::invalidate(QList<HashedPath> itemPaths)
{
    if (itemPaths.isEmpty()) return false;
    QMutexLocker locker(&m_lock);
    m_pendingInvalidations.append(std::move(itemPaths));
    return m_pendingInvalidations.size() == 1;
}

void DirectorySnapshotCache::applyPendingInvalidations()
{
    QMutexLocker locker(&m_lock);
    applyPendingInvalidationsLocked();
}

void DirectorySnapshotCache::applyPendingInvalidationsLocked()
{
    if (m_pendingInvalidations.isEmpty()) return;
    const QList<QList<HashedPath>> batches = std::exchange(m_pendingInvalidations, {});
    const auto drop = [this](const HashedPath &path) {
        ++m_versions[path.hash];
        if (const auto it = m_storage.find(path); it != m_storage.end()) {
            m_approximateBytes -= approximateSize(*it);
            m_storage.erase(it);
        }
        m_dirty.insert(path, std::nullopt);
    };
    for (const QList<HashedPath> &itemPaths : batches) {
        // A batch can name thousands of items in a few folders. An item named twice is simply invalidated
        // twice.
        QSet<HashedPath> parents;
        for (const HashedPath &path : itemPaths)
            parents.insert(HashedPath(zavik::parentPath(path.path)));
        const qsizetype count = itemPaths.size() + parents.size();
        m_versions.reserve(m_versions.size() + count);
        m_dirty.reserve(m_dirty.size() + count);
        // Kept in copies of its own: the batch's paths were made on the thread that noted them, and that
        // thread gets their memory back when they go here instead of growing its heap at every batch.
        for (const HashedPath &path : itemPaths) {
            HashedPath owned;
            owned.path = QString(path.path.constData(), path.path.size());
            owned.hash = path.hash;
            drop(owned);
        }
        for (const HashedPath &path : std::as_const(parents))
            drop(path);
    }
}

void DirectorySnapshotCache::hydrate(const QList<PathSnapshot> &snapshots)
{
    QMutexLocker locker(&m_lock);
    if (m_didHydrate) return;
    applyPendingInvalidationsLocked();
    m_didHydrate = true;
    for (const auto &[rawPath, snapshot] : snapshots) {
        const HashedPath path(rawPath);
        // A listing of this process wins over the baseline's, and so does an invalidation: the stored
        // row may describe files that have changed since (its deletion may still be pending).
        if (m_storage.contains(path) || m_versions.value(path.hash, 0) != 0 || m_dirty.contains(path)) continue;
        const qint64 size = approximateSize(snapshot);
        if (size > m_byteBudget) continue;
        if (m_approximateBytes + size > m_byteBudget) evict(m_approximateBytes + size - m_byteBudget);
        m_storage.insert(path, snapshot);
        m_approximateBytes += size;
    }
}

bool DirectorySnapshotCache::didHydrate() const
{
    QMutexLocker locker(&m_lock);
    return m_didHydrate;
}

QList<DirectorySnapshotCache::DirtyPath> DirectorySnapshotCache::takeDirtyPaths()
{
    QMutexLocker locker(&m_lock);
    applyPendingInvalidationsLocked();
    QList<DirtyPath> pairs;
    pairs.reserve(m_dirty.size());
    for (auto it = m_dirty.cbegin(); it != m_dirty.cend(); ++it)
        pairs.append({it.key().path, it.value()});
    m_dirty.clear();
    return pairs;
}

qint64 DirectorySnapshotCache::approximateBytes()
{
    QMutexLocker locker(&m_lock);
    applyPendingInvalidationsLocked();
    return m_approximateBytes;
}

void DirectorySnapshotCache::evict(qint64 bytesToFree)
{
    qint64 freed = 0;
    const QList<HashedPath> keys = m_storage.keys();
    for (const HashedPath &key : keys) {
        if (freed >= bytesToFree) break;
        const auto it = m_storage.constFind(key);
        if (it == m_storage.constEnd()) continue;
        freed += approximateSize(*it);
        dropFromMemory(key);
    }
    m_approximateBytes = 0;
    for (const Snapshot &snapshot : std::as_const(m_storage))
        m_approximateBytes += approximateSize(snapshot);
}

void DirectorySnapshotCache::dropFromMemory(const HashedPath &path)
{
    const auto it = m_storage.find(path);
    if (it == m_storage.end()) return;
    m_approximateBytes -= approximateSize(*it);
    m_storage.erase(it);
    // Freeing memory must not let a stale baseline row come back at the next launch with sizes and dates
    // that no longer hold: a pending write turns into a pending deletion (the stored row may predate it
    // with the same modification date, as when only a file's content changed), and a pending deletion
    // stays.
    const auto dirty = m_dirty.find(path);
    if (dirty != m_dirty.end()) dirty->reset();
}

/*
 * Keeps creators per directory behind one mutex, with a set of changed paths beside them.
 * `remember` marks a path, and `takeChanged` pairs each marked path with its current value and
 * empties the set. `hydrate` marks nothing, so loaded entries are not handed back as changes.
 */
#include "scanning/creator_memory.h"

QList<RememberedCreator> CreatorMemory::creatorsOf(const QString &directoryPath) const
{
    QMutexLocker locker(&m_lock);
    return m_directories.value(directoryPath);
}

void CreatorMemory::remember(const QString &directoryPath, QList<RememberedCreator> creators)
{
    QMutexLocker locker(&m_lock);
    const auto it = m_directories.constFind(directoryPath);
    // For an unknown directory, an empty list is no change.
    if (it == m_directories.constEnd() ? creators.isEmpty() : *it == creators) return;
    if (creators.isEmpty())
        m_directories.remove(directoryPath);
    else
        m_directories.insert(directoryPath, std::move(creators));
    m_changed.insert(directoryPath);
}

void CreatorMemory::hydrate(const QList<Directory> &directories)
{
    QMutexLocker locker(&m_lock);
    for (const auto &[path, creators] : directories)
        if (!creators.isEmpty() && !m_directories.contains(path)) m_directories.insert(path, creators);
}

QList<CreatorMemory::Directory> CreatorMemory::takeChanged()
{
    QMutexLocker locker(&m_lock);
    QList<Directory> changed;
    changed.reserve(m_changed.size());
    // A removed directory yields an empty list here, which passes its removal on.
    for (const QString &path : std::as_const(m_changed))
        changed.append({path, m_directories.value(path)});
    m_changed.clear();
    return changed;
}

qsizetype CreatorMemory::directoryCount() const
{
    QMutexLocker locker(&m_lock);
    return m_directories.size();
}

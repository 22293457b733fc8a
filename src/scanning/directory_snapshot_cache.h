#pragma once

#include "model/directory_snapshot.h"
#include "model/hashed_path.h"
#include "scanning/creator_memory.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// Directory listings of earlier walks, keyed by standardized directory path, so that a walk can replay
// a directory whose modification date has not moved. In memory only and bounded by an estimate of its
// size; the changes since the last hand-over are collected for the scan baseline. Thread-safe.
//
// Invalidations are only noted when they are made and worked in at the next use of the cache: a batch of
// changes names thousands of paths on the GUI thread, while only scans on worker threads read the cache.
class DirectorySnapshotCache {
public:
    using Snapshot = DirectorySnapshot;
    using Entry = DirectorySnapshotEntry;
    using PathSnapshot = std::pair<QString, Snapshot>;
    using DirtyPath = std::pair<QString, std::optional<Snapshot>>; // none: delete the stored row

    static constexpr qint64 defaultByteBudget = 150'000'000;

    explicit DirectorySnapshotCache(qint64 byteBudget = defaultByteBudget) : m_byteBudget(byteBudget) {}
    DirectorySnapshotCache(const DirectorySnapshotCache &) = delete;
    DirectorySnapshotCache &operator=(const DirectorySnapshotCache &) = delete;

    std::optional<Snapshot> snapshot(const QString &path);
    quint64 version(const QString &path);
    // Refused when the path was invalidated since `expectedVersion` was read, or the snapshot alone
    // exceeds the budget.
    void store(const Snapshot &snapshot, const QString &path, quint64 expectedVersion);
    // Drops the snapshots strictly below `path` and bumps their versions.
    void invalidateDescendants(const QString &path);
    // Drops the snapshots of the items (standardized paths) and of their parent directories and bumps
    // their versions, as seen from any later call. Answers whether the caller should arrange a call of
    // applyPendingInvalidations off its thread: true for the first batch noted since the last one.
    bool invalidate(QList<HashedPath> itemPaths);
    void applyPendingInvalidations();
    // Only the first call in the life of the cache has an effect.
    void hydrate(const QList<PathSnapshot> &snapshots);
    bool didHydrate() const;
    QList<DirtyPath> takeDirtyPaths();

    qint64 approximateBytes();
    static qint64 approximateSize(const Snapshot &snapshot);

    // The creator lookups of the listed directories, which outlive the listings the budget drops.
    CreatorMemory &creators() { return m_creators; }
    const CreatorMemory &creators() const { return m_creators; }

private:
    void applyPendingInvalidationsLocked();
    void evict(qint64 bytesToFree);
    void dropFromMemory(const HashedPath &path);

    // By path with its hash: a batch of changes invalidates thousands of paths, each looked up in all
    // three, and growing a table would otherwise hash every key again.
    mutable QMutex m_lock;
    QHash<HashedPath, Snapshot> m_storage;
    // By the path's hash alone: it gains an entry for every path ever invalidated, and keeping their texts
    // would hold megabytes. Two paths sharing a hash share a version, which can only refuse a listing or
    // a stored row, never let a stale one through.
    QHash<size_t, quint64> m_versions;
    QHash<HashedPath, std::optional<Snapshot>> m_dirty;
    QList<QList<HashedPath>> m_pendingInvalidations; // item paths, oldest batch first
    bool m_didHydrate = false;
    qint64 m_approximateBytes = 0;
    const qint64 m_byteBudget;
    CreatorMemory m_creators;
};

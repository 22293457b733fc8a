#pragma once

#include "model/operation_snapshot.h"
#include "persistence/local_sealing.h"

// The sealed record of what each execution was about to do, one "Snapshots/<UUID>.zavik" file per
// snapshot, written atomically and owner-only before the execution changes any file. They are never
// deleted.
class SnapshotStore {
public:
    using Clock = std::function<QDateTime()>;

    // The data directory's "Snapshots" folder, sealed under the local key.
    SnapshotStore();
    SnapshotStore(const QString &snapshotsDirectory, zavik::LocalSealing::Seal seal,
                  Clock now = &QDateTime::currentDateTimeUtc);

    // One item per plan, in plan order; a failure to make the folder, seal or write leaves no file and
    // returns no snapshot.
    zavik::Persisted<OperationSnapshot> createSnapshot(const QList<OrganizationPlan> &plans) const;
    // Seals every older plain "json" snapshot into its ".zavik" twin and removes it, unless the twin
    // exists already. Stops at the first failure; what is left waits for the next launch.
    zavik::Persisted<void> migrateLegacySnapshots() const;
    // The snapshot of that identifier, opened with `open`; launch reads one back to find the moves a
    // killed batch made without recording them.
    zavik::Persisted<OperationSnapshot> readSnapshot(const QUuid &snapshotID,
                                                     const zavik::LocalSealing::Seal &open) const;

    QString snapshotsDirectory() const { return m_snapshotsDirectory; }
    static QString fileName(const QUuid &snapshotID);
    static QString defaultDirectory();

private:
    zavik::Persisted<void> writeSealed(const QString &path, const QByteArray &plain) const;

    QString m_snapshotsDirectory;
    zavik::LocalSealing::Seal m_seal;
    Clock m_now;
};

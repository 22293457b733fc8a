#include "persistence/snapshot_store.h"

#include "model/standardized_path.h"
#include "persistence/zavik_storage_namespace.h"
#include "platform/file_manager.h"
#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace zavik;

namespace {

PersistenceError fileError(const FileError &error)
{
    return PersistenceError::fileSystem(error.description());
}

// The plain file each item starts from. A source that is not there yet is where an earlier item of the
// batch takes its file (a rename before a move), so it is that file; anything else has none.
void noteSourceFiles(QList<OperationSnapshotItem> &items)
{
    const FileManager fileManager;
    QHash<QString, FileIdentity> arriving; // by the standardised path an earlier item takes its file to
    for (OperationSnapshotItem &item : items) {
        const QString source = standardizedPath(item.sourceURL);
        bool isRegularFile = false;
        const std::optional<FileIdentity> present = fileManager.identity(urlPath(item.sourceURL), &isRegularFile);
        if (present && isRegularFile)
            item.sourceFile = present;
        else if (!present && arriving.contains(source))
            item.sourceFile = arriving.value(source);
        if (item.sourceFile) arriving.insert(standardizedPath(item.plannedDestinationURL), *item.sourceFile);
    }
}

} // namespace

SnapshotStore::SnapshotStore() : SnapshotStore(defaultDirectory(), LocalSealing::encrypt()) {}

SnapshotStore::SnapshotStore(const QString &snapshotsDirectory, LocalSealing::Seal seal, Clock now)
    : m_snapshotsDirectory(snapshotsDirectory), m_seal(std::move(seal)), m_now(std::move(now))
{
}

QString SnapshotStore::defaultDirectory()
{
    return QDir(ZavikStorageNamespace::appSupportDirectory()).filePath(QStringLiteral("Snapshots"));
}

QString SnapshotStore::fileName(const QUuid &snapshotID)
{
    return uuidText(snapshotID) + QStringLiteral(".zavik");
}

Persisted<void> SnapshotStore::writeSealed(const QString &path, const QByteArray &plain) const
{
    auto sealed = m_seal(plain);
    if (!sealed) return std::unexpected(sealed.error());
    if (auto written = PrivateFiles::writeAtomically(path, *sealed); !written)
        return std::unexpected(fileError(written.error()));
    return {};
}

Persisted<OperationSnapshot> SnapshotStore::createSnapshot(const QList<OrganizationPlan> &plans) const
{
    OperationSnapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.createdAt = m_now();
    snapshot.items.reserve(plans.size());
    for (const OrganizationPlan &plan : plans)
        snapshot.items.append(OperationSnapshotItem::forPlan(plan));
    noteSourceFiles(snapshot.items);

    if (auto made = PrivateFiles::ensureDirectory(m_snapshotsDirectory); !made)
        return std::unexpected(fileError(made.error()));
    if (auto written =
            writeSealed(QDir(m_snapshotsDirectory).filePath(fileName(snapshot.id)), jsonBytes(snapshot.toJson()));
        !written)
        return std::unexpected(written.error());
    return snapshot;
}

Persisted<OperationSnapshot> SnapshotStore::readSnapshot(const QUuid &snapshotID, const LocalSealing::Seal &open) const
{
    const auto sealed = PrivateFiles::readAll(QDir(m_snapshotsDirectory).filePath(fileName(snapshotID)));
    if (!sealed) return std::unexpected(fileError(sealed.error()));
    const auto plain = open(*sealed);
    if (!plain) return std::unexpected(plain.error());
    auto snapshot = decodeRecord<OperationSnapshot>(*plain, QStringLiteral("OperationSnapshot"));
    if (!snapshot) return std::unexpected(PersistenceError::coding(snapshot.error().description()));
    return std::move(*snapshot);
}

Persisted<void> SnapshotStore::migrateLegacySnapshots() const
{
    const QDir folder(m_snapshotsDirectory);
    if (!QFileInfo::exists(m_snapshotsDirectory)) return {};
    if (!QFileInfo(m_snapshotsDirectory).isDir() || !folder.isReadable())
        return std::unexpected(
            PersistenceError::fileSystem(QStringLiteral("The folder “%1” could not be listed.").arg(folder.dirName())));

    const QStringList names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : names) {
        if (QFileInfo(name).suffix() != QLatin1String("json")) continue;
        const QString legacy = folder.filePath(name);
        const QString target = folder.filePath(name.chopped(4) + QStringLiteral("zavik"));
        if (QFileInfo::exists(target)) continue; // converted already; a removal that failed last time leaves both
        // The bytes are sealed as they are, without being parsed.
        const auto bytes = PrivateFiles::readAll(legacy);
        if (!bytes) return std::unexpected(fileError(bytes.error()));
        if (auto written = writeSealed(target, *bytes); !written) return written;
        QFile file(legacy);
        if (!file.remove())
            return std::unexpected(PersistenceError::fileSystem(
                QStringLiteral("Could not remove the file “%1”: %2").arg(name, file.errorString())));
    }
    return {};
}

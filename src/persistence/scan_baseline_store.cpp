#include "persistence/scan_baseline_store.h"

#include "persistence/local_sealing.h"
#include "persistence/scan_baseline_coding.h"
#include "persistence/zavik_storage_namespace.h"
#include "platform/private_file.h"

#include <QDir>
#include <QSet>

#include <algorithm>

using namespace zavik;

namespace {

struct SnapshotRow {
    QByteArray pathKey;
    QByteArray parentKey;
    double mtime = 0;
    QByteArray payload;
    QDateTime updatedAt;
};

// Deletes the rows of the subdirectories that the directory's new listing no longer names, and with each
// such row what its files answered to the creator lookup: nothing else would ever delete that.
Persisted<void> pruneChildren(SqliteConnection &db, const QByteArray &pathKey, const QList<QByteArray> &childKeys)
{
    const auto prune = [&](const QString &condition, const SqlArguments &arguments) -> Persisted<void> {
        // The creators go first: they are found through the listings' rows.
        if (auto forgotten = db.execute(QStringLiteral("DELETE FROM scan_creators WHERE pathKey IN "
                                                       "(SELECT pathKey FROM scan_snapshots WHERE %1)")
                                            .arg(condition),
                                        arguments);
            !forgotten)
            return forgotten;
        return db.execute(QStringLiteral("DELETE FROM scan_snapshots\nWHERE %1").arg(condition), arguments);
    };
    if (childKeys.isEmpty()) return prune(QStringLiteral("parentKey = ?"), {pathKey});

    if (childKeys.size() < db.variableLimit()) {
        SqlArguments arguments{pathKey};
        for (const QByteArray &key : childKeys)
            arguments.append(key);
        QString placeholders = QStringLiteral("?");
        placeholders += QStringLiteral(",?").repeated(childKeys.size() - 1);
        return prune(QStringLiteral("parentKey = ? AND pathKey NOT IN (%1)").arg(placeholders), arguments);
    }

    // More children than one statement may take parameters: the listed keys go through a temporary table.
    if (auto made = db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS scan_listed_children "
                                              "(childKey BLOB PRIMARY KEY)"));
        !made)
        return made;
    if (auto cleared = db.execute(QStringLiteral("DELETE FROM temp.scan_listed_children")); !cleared) return cleared;
    for (const QByteArray &key : childKeys)
        if (auto added = db.execute(
                QStringLiteral("INSERT OR IGNORE INTO temp.scan_listed_children (childKey) VALUES (?)"), {key});
            !added)
            return added;
    auto pruned = prune(
        QStringLiteral("parentKey = ? AND pathKey NOT IN (SELECT childKey FROM temp.scan_listed_children)"), {pathKey});
    if (!pruned) return pruned;
    return db.execute(QStringLiteral("DELETE FROM temp.scan_listed_children"));
}

bool isInsideRoots(const QString &path, const QStringList &roots)
{
    return std::any_of(roots.cbegin(), roots.cend(),
                       [&](const QString &root) { return path == root || path.startsWith(root + QLatin1Char('/')); });
}

// One write queue for the whole process, shared by every instance, so a wait covers every queued write.
SerialWorker &writeQueue()
{
    static SerialWorker queue(QStringLiteral("zavik.scan-baseline"));
    return queue;
}

} // namespace

ScanBaselineStore::ScanBaselineStore()
    : ScanBaselineStore(defaultDirectory(), LocalSealing::encrypt(), LocalSealing::decrypt(), LocalSealing::hmac())
{
}

QString ScanBaselineStore::defaultDirectory()
{
    return QDir(ZavikStorageNamespace::appSupportDirectory()).filePath(QStringLiteral("ScanIndex"));
}

ScanBaselineStore::ScanBaselineStore(const QString &directory, Seal encrypt, Seal decrypt, PathKey hmac)
{
    auto core = std::make_shared<Core>();
    core->encrypt = std::move(encrypt);
    core->decrypt = std::move(decrypt);
    core->hmac = std::move(hmac);
    if (PrivateFiles::ensureDirectory(directory)) {
        if (auto dbQueue = openDatabase(QDir(directory).filePath(databaseFileName())))
            core->dbQueue = std::move(*dbQueue);
    }
    m_core = std::move(core);
}

QList<DatabaseMigration> ScanBaselineStore::migrations()
{
    const QString finalTable = QStringLiteral("CREATE TABLE scan_snapshots (\n"
                                              "    \"pathKey\" BLOB PRIMARY KEY,\n"
                                              "    \"parentKey\" BLOB NOT NULL,\n"
                                              "    \"mtime\" DOUBLE NOT NULL,\n"
                                              "    \"payload\" BLOB NOT NULL,\n"
                                              "    \"updatedAt\" DATETIME NOT NULL\n"
                                              ")");
    const QString parentIndex = QStringLiteral("CREATE INDEX scan_snapshots_parent ON scan_snapshots (parentKey)");
    return {
        {QStringLiteral("create-scan-baseline"),
         [=](SqliteConnection &db) -> Persisted<void> {
             for (const QString &sql : {finalTable, parentIndex,
                                        QStringLiteral("CREATE TABLE scan_roots (\n"
                                                       "    \"rootKey\" BLOB PRIMARY KEY,\n"
                                                       "    \"indexedAt\" DATETIME NOT NULL\n"
                                                       ")")})
                 if (auto done = db.execute(sql); !done) return done;
             return {};
         }},
        // Older files kept mtime as DATETIME text, which lost precision. Their listings are not copied:
        // later scans rebuild them. The old table (and so its index of the same name) is dropped before
        // the index is made again, since a renamed table keeps its index names.
        {QStringLiteral("scan-mtime-exact-double"),
         [=](SqliteConnection &db) -> Persisted<void> {
             auto columns = db.fetchAll(QStringLiteral("PRAGMA table_info(scan_snapshots)"));
             if (!columns) return std::unexpected(columns.error());
             bool needsRebuild = false;
             for (const SqlRow &column : *columns)
                 if (column.value(QStringLiteral("name")).toText() == QStringLiteral("mtime"))
                     needsRebuild = column.value(QStringLiteral("type")).toText().value_or(QString()).toUpper() ==
                                    QStringLiteral("DATETIME");
             if (!needsRebuild) return {};
             for (const QString &sql : {QStringLiteral("ALTER TABLE scan_snapshots RENAME TO scan_snapshots_millis"),
                                        finalTable, QStringLiteral("DROP TABLE scan_snapshots_millis"), parentIndex})
                 if (auto done = db.execute(sql); !done) return done;
             return {};
         }},
        // What each directory's files answered to the creator lookup, sealed like the listings.
        {QStringLiteral("scan-remembered-creators"),
         [](SqliteConnection &db) -> Persisted<void> {
             return db.execute(QStringLiteral("CREATE TABLE scan_creators (\n"
                                              "    \"pathKey\" BLOB PRIMARY KEY,\n"
                                              "    \"payload\" BLOB NOT NULL,\n"
                                              "    \"updatedAt\" DATETIME NOT NULL\n"
                                              ")"));
         }},
    };
}

Persisted<std::shared_ptr<DatabaseQueue>> ScanBaselineStore::openDatabase(const QString &path)
{
    return DatabaseQueue::open(path, migrations(), QStringLiteral("zavik.baseline-db"));
}

QString ScanBaselineStore::normalizedParent(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return {};
    QString parent = trimmed.left(slash);
    while (parent.size() > 1 && parent.endsWith(QLatin1Char('/')))
        parent.chop(1);
    return parent == QLatin1String("/") ? QString() : parent;
}

bool ScanBaselineStore::isRootIndexed(const QString &rootPath) const
{
    if (!m_core->dbQueue) return false;
    const auto key = m_core->hmac(rootPath);
    if (!key) return false;
    auto found = m_core->dbQueue->read([&](SqliteConnection &db) {
        return db.fetchOne(QStringLiteral("SELECT EXISTS(SELECT 1 FROM scan_roots WHERE rootKey = ?)"), {*key});
    });
    return found && *found && (*found)->values().value(0).toInteger().value_or(0) != 0;
}

QStringList ScanBaselineStore::missingRoots(const QStringList &rootPaths) const
{
    QStringList missing;
    for (const QString &root : rootPaths)
        if (!isRootIndexed(root)) missing.append(root);
    return missing;
}

void ScanBaselineStore::markRootsIndexed(const QStringList &rootPaths, const QDateTime &at)
{
    if (!m_core->dbQueue || rootPaths.isEmpty()) return;
    QList<QByteArray> keys;
    for (const QString &root : rootPaths)
        if (auto key = m_core->hmac(root)) keys.append(*key);
    if (keys.isEmpty()) return;
    (void)m_core->dbQueue->write([&](SqliteConnection &db) -> Persisted<void> {
        for (const QByteArray &key : keys)
            if (auto saved =
                    db.execute(QStringLiteral("INSERT INTO scan_roots (rootKey, indexedAt) VALUES (?, ?)\n"
                                              "ON CONFLICT (rootKey) DO UPDATE SET indexedAt = excluded.indexedAt"),
                               {key, SqlValue::date(at)});
                !saved)
                return saved;
        return {};
    });
}

QList<ScanBaselineStore::LoadedSnapshot> ScanBaselineStore::loadSnapshots(const QStringList &monitoredRootPaths)
{
    if (!m_core->dbQueue) return {};
    auto rows = m_core->dbQueue->read([](SqliteConnection &db) -> Persisted<QList<SnapshotRow>> {
        auto fetched = db.fetchAll(QStringLiteral("SELECT * FROM scan_snapshots"));
        if (!fetched) return std::unexpected(fetched.error());
        QList<SnapshotRow> rows;
        rows.reserve(fetched->size());
        for (const SqlRow &row : *fetched) {
            const auto pathKey = row.value(QStringLiteral("pathKey")).toBlob();
            const auto parentKey = row.value(QStringLiteral("parentKey")).toBlob();
            const auto mtime = row.value(QStringLiteral("mtime")).toDouble();
            const auto payload = row.value(QStringLiteral("payload")).toBlob();
            const auto updatedAt = row.value(QStringLiteral("updatedAt")).toDate();
            if (!pathKey || !parentKey || !mtime || !payload || !updatedAt)
                return std::unexpected(PersistenceError::coding(QStringLiteral("scan_snapshots: unreadable row")));
            rows.append({*pathKey, *parentKey, *mtime, *payload, *updatedAt});
        }
        return rows;
    });
    if (!rows) return {};

    QList<LoadedSnapshot> kept;
    QList<QByteArray> stale;
    for (const SnapshotRow &row : *rows) {
        const auto opened = m_core->decrypt(row.payload);
        if (!opened) {
            // A key that cannot be had right now says nothing about the row; it opens again later.
            if (opened.error().kind != PersistenceError::Kind::key) stale.append(row.pathKey);
            continue;
        }
        const auto payload = SnapshotPayload::decode(*opened);
        const auto mtime = ScanBaselineCoding::dateFromReferenceSeconds(row.mtime);
        if (!payload || !mtime) {
            stale.append(row.pathKey);
            continue;
        }
        if (!isInsideRoots(payload->path, monitoredRootPaths)) {
            stale.append(row.pathKey);
            continue;
        }
        kept.append({payload->path, DirectorySnapshot{*mtime, payload->entries, payload->hasProjectMarker}});
    }
    deleteRows(QStringLiteral("scan_snapshots"), stale);
    return kept;
}

QList<ScanBaselineStore::DirectoryCreators> ScanBaselineStore::loadCreators(const QStringList &monitoredRootPaths)
{
    if (!m_core->dbQueue) return {};
    auto rows = m_core->dbQueue->read([](SqliteConnection &db) -> Persisted<QList<std::pair<QByteArray, QByteArray>>> {
        auto fetched = db.fetchAll(QStringLiteral("SELECT pathKey, payload FROM scan_creators"));
        if (!fetched) return std::unexpected(fetched.error());
        QList<std::pair<QByteArray, QByteArray>> rows;
        rows.reserve(fetched->size());
        for (const SqlRow &row : *fetched) {
            const auto pathKey = row.value(QStringLiteral("pathKey")).toBlob();
            const auto payload = row.value(QStringLiteral("payload")).toBlob();
            if (!pathKey || !payload)
                return std::unexpected(PersistenceError::coding(QStringLiteral("scan_creators: unreadable row")));
            rows.append({*pathKey, *payload});
        }
        return rows;
    });
    if (!rows) return {};

    QList<DirectoryCreators> kept;
    QList<QByteArray> stale;
    for (const auto &[pathKey, sealed] : *rows) {
        const auto opened = m_core->decrypt(sealed);
        if (!opened) {
            if (opened.error().kind != PersistenceError::Kind::key) stale.append(pathKey);
            continue;
        }
        auto payload = CreatorPayload::decode(*opened);
        if (!payload || !isInsideRoots(payload->path, monitoredRootPaths)) {
            stale.append(pathKey);
            continue;
        }
        kept.append({std::move(payload->path), std::move(payload->creators)});
    }
    deleteRows(QStringLiteral("scan_creators"), stale);
    return kept;
}

void ScanBaselineStore::deleteRows(const QString &table, const QList<QByteArray> &pathKeys) const
{
    if (pathKeys.isEmpty()) return;
    (void)m_core->dbQueue->write([&](SqliteConnection &db) -> Persisted<void> {
        for (const QByteArray &key : pathKeys)
            if (auto deleted = db.execute(QStringLiteral("DELETE FROM %1 WHERE pathKey = ?").arg(table), {key});
                !deleted)
                return deleted;
        return {};
    });
}

void ScanBaselineStore::persist(const QList<DirectoryChange> &changes, const QList<DirectoryCreators> &creators)
{
    persist(*m_core, changes, creators);
}

void ScanBaselineStore::persist(const Core &core, const QList<DirectoryChange> &changes,
                                const QList<DirectoryCreators> &creators)
{
    if (!core.dbQueue || (changes.isEmpty() && creators.isEmpty())) return;

    QList<SnapshotRow> rows;
    QList<QByteArray> removals;
    QHash<QByteArray, QList<QByteArray>> children;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto &[path, listing] : changes) {
        if (!listing) {
            if (auto key = core.hmac(path)) removals.append(*key);
            continue;
        }
        const QByteArray encoded = SnapshotPayload{path, listing->entries, listing->hasProjectMarker}.encoded();
        const auto pathKey = core.hmac(path);
        if (!pathKey) return;
        const auto parentKey = core.hmac(normalizedParent(path));
        if (!parentKey) return;
        const auto payload = core.encrypt(encoded);
        if (!payload) return;
        rows.append({*pathKey, *parentKey, ScanBaselineCoding::referenceSeconds(listing->mtime), *payload, now});

        QList<QByteArray> childKeys;
        for (const DirectorySnapshotEntry &entry : listing->entries)
            if (!entry.isFile())
                if (auto key = core.hmac(entry.subdirectory)) childKeys.append(*key);
        children.insert(*pathKey, childKeys);
    }
    QList<std::pair<QByteArray, QByteArray>> creatorRows; // (path key, sealed payload)
    QList<QByteArray> forgottenCreators = removals;
    for (const auto &[path, remembered] : creators) {
        const auto pathKey = core.hmac(path);
        if (!pathKey) return;
        if (remembered.isEmpty()) {
            forgottenCreators.append(*pathKey);
            continue;
        }
        const auto payload = core.encrypt(CreatorPayload{path, remembered}.encoded());
        if (!payload) return;
        creatorRows.append({*pathKey, *payload});
    }

    (void)core.dbQueue->write([&](SqliteConnection &db) -> Persisted<void> {
        for (const SnapshotRow &row : rows) {
            auto saved = db.execute(
                QStringLiteral("INSERT INTO scan_snapshots (pathKey, parentKey, mtime, payload, updatedAt) "
                               "VALUES (?, ?, ?, ?, ?)\n"
                               "ON CONFLICT (pathKey) DO UPDATE SET parentKey = excluded.parentKey, "
                               "mtime = excluded.mtime, payload = excluded.payload, updatedAt = excluded.updatedAt"),
                {row.pathKey, row.parentKey, row.mtime, row.payload, SqlValue::date(row.updatedAt)});
            if (!saved) return saved;
            if (const auto it = children.constFind(row.pathKey); it != children.constEnd())
                if (auto pruned = pruneChildren(db, row.pathKey, *it); !pruned) return pruned;
        }
        for (const QByteArray &key : removals)
            if (auto deleted = db.execute(QStringLiteral("DELETE FROM scan_snapshots WHERE pathKey = ?"), {key});
                !deleted)
                return deleted;
        for (const auto &[pathKey, payload] : creatorRows)
            if (auto saved =
                    db.execute(QStringLiteral("INSERT INTO scan_creators (pathKey, payload, updatedAt) "
                                              "VALUES (?, ?, ?)\n"
                                              "ON CONFLICT (pathKey) DO UPDATE SET payload = excluded.payload, "
                                              "updatedAt = excluded.updatedAt"),
                               {pathKey, payload, SqlValue::date(now)});
                !saved)
                return saved;
        for (const QByteArray &key : forgottenCreators)
            if (auto deleted = db.execute(QStringLiteral("DELETE FROM scan_creators WHERE pathKey = ?"), {key});
                !deleted)
                return deleted;
        return {};
    });
}

void ScanBaselineStore::persistAsynchronously(const QList<DirectoryChange> &changes,
                                              const QList<DirectoryCreators> &creators)
{
    if ((changes.isEmpty() && creators.isEmpty()) || !m_core->dbQueue) return;
    writeQueue().post([core = m_core, changes, creators] { persist(*core, changes, creators); });
}

void ScanBaselineStore::waitForPendingWrites()
{
    writeQueue().drain();
}

// Queued work keeps its data alive, but not the folder it writes to, nor, once the process exits, the
// shared texts and tables its encoding reads: the queue outlives them all.
ScanBaselineStore::~ScanBaselineStore()
{
    waitForPendingWrites();
}

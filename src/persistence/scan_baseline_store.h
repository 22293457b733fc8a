#pragma once

#include "model/directory_snapshot.h"
#include "model/remembered_creator.h"
#include "persistence/database_queue.h"

#include <utility>

// The last known listing of every scanned directory and the roots indexed at least once, kept across
// launches in "ScanIndex/baseline.sqlite". Nothing stored reveals a path: rows are found by a keyed hash
// of the path, and each listing, path included, is sealed under the local key. No operation reports an
// error; without a usable database every one of them degrades to doing nothing.
class ScanBaselineStore {
public:
    using Seal = std::function<zavik::Persisted<QByteArray>(const QByteArray &)>;
    using PathKey = std::function<zavik::Persisted<QByteArray>(const QString &)>;
    using DirectoryChange = std::pair<QString, std::optional<DirectorySnapshot>>; // none: the directory is gone
    using LoadedSnapshot = std::pair<QString, DirectorySnapshot>;
    using DirectoryCreators = std::pair<QString, QList<RememberedCreator>>; // an empty list: forget them

    // The data directory's "ScanIndex", sealed under the local key, paths keyed with the authentication key.
    ScanBaselineStore();
    // `encrypt` and `decrypt` seal and open payloads, `hmac` makes the path key. A `decrypt` failure of
    // kind `key` means the key is unavailable for now: such rows are skipped, not deleted.
    ScanBaselineStore(const QString &directory, Seal encrypt, Seal decrypt, PathKey hmac);
    // Waits for the writes queued so far: none runs on once the store is gone.
    ~ScanBaselineStore();

    bool hasDatabase() const { return m_core->dbQueue != nullptr; }

    bool isRootIndexed(const QString &rootPath) const;
    // In input order, duplicates kept; with no database every root is missing.
    QStringList missingRoots(const QStringList &rootPaths) const;
    void markRootsIndexed(const QStringList &rootPaths, const QDateTime &at);

    // The stored listings of the given roots and their descendants. Rows outside the roots, and rows that
    // no longer open or decode, are deleted.
    QList<LoadedSnapshot> loadSnapshots(const QStringList &monitoredRootPaths);
    // The remembered creator lookups of the given roots and their descendants, dropped the same way.
    QList<DirectoryCreators> loadCreators(const QStringList &monitoredRootPaths);

    // Saves the listings and prunes the rows of subdirectories they no longer name; removes the rows of
    // directories that are gone, with their creators. Saves the creators of each directory given (kept
    // apart from the listings: they are never dropped to fit a budget). All of it in one transaction,
    // or nothing when any listing cannot be encoded, keyed or sealed.
    void persist(const QList<DirectoryChange> &changes, const QList<DirectoryCreators> &creators = {});
    // Queues `persist` on the write queue; the queued work keeps what it needs alive.
    void persistAsynchronously(const QList<DirectoryChange> &changes, const QList<DirectoryCreators> &creators = {});
    void waitForPendingWrites();

    static QString databaseFileName() { return QStringLiteral("baseline.sqlite"); }
    static QString defaultDirectory();
    static QList<zavik::DatabaseMigration> migrations();
    static zavik::Persisted<std::shared_ptr<zavik::DatabaseQueue>> openDatabase(const QString &path);
    // The path without its last component; "/" and a path without a slash give the empty text.
    static QString normalizedParent(const QString &path);

private:
    struct Core {
        Seal encrypt;
        Seal decrypt;
        PathKey hmac;
        std::shared_ptr<zavik::DatabaseQueue> dbQueue;
    };
    static void persist(const Core &core, const QList<DirectoryChange> &changes,
                        const QList<DirectoryCreators> &creators);
    void deleteRows(const QString &table, const QList<QByteArray> &pathKeys) const;

    std::shared_ptr<const Core> m_core;
};

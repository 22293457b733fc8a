#include "persistence/scan_baseline_store.h"

#include "support_test_keys.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace zavik;

namespace {

using Change = ScanBaselineStore::DirectoryChange;

DirectorySnapshot listing(const QStringList &subdirectories = {}, int minute = 0)
{
    DirectorySnapshot snapshot;
    snapshot.mtime = QDateTime(QDate(2026, 1, 2), QTime(3, minute, 5, 678), QTimeZone::utc());
    for (const QString &path : subdirectories)
        snapshot.entries.append(DirectorySnapshotEntry::subdirectoryEntry(path));
    return snapshot;
}

struct Fixture {
    QTemporaryDir dir;
    TestKeys keys;
    std::unique_ptr<ScanBaselineStore> store;

    Fixture() { reopen(); }
    void reopen()
    {
        store.reset();
        store = std::make_unique<ScanBaselineStore>(dir.path(), keys.encrypt(), keys.decrypt(), keys.hmac());
    }
    std::shared_ptr<DatabaseQueue> raw() const
    {
        return *DatabaseQueue::open(dir.filePath(ScanBaselineStore::databaseFileName()), {});
    }
    QList<SqlRow> rows(const QString &sql) const
    {
        return *raw()->read([&](SqliteConnection &db) { return db.fetchAll(sql); });
    }
    // The set of stored directories, by path key.
    QSet<QByteArray> storedKeys() const
    {
        QSet<QByteArray> keys;
        for (const SqlRow &row : rows(QStringLiteral("SELECT pathKey FROM scan_snapshots")))
            keys.insert(*row.value(QStringLiteral("pathKey")).toBlob());
        return keys;
    }
    static QSet<QByteArray> keysOf(const QStringList &paths)
    {
        QSet<QByteArray> keys;
        for (const QString &path : paths)
            keys.insert(TestKeys::pathKey(path));
        return keys;
    }
    QStringList loadedPaths(const QStringList &roots)
    {
        QStringList paths;
        for (const auto &[path, snapshot] : store->loadSnapshots(roots))
            paths.append(path);
        return paths;
    }
};

void setModificationTime(const QString &path, qint64 seconds, long nanoseconds)
{
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    QCOMPARE(::utimensat(AT_FDCWD, path.toUtf8().constData(), times, 0), 0);
}

} // namespace

class TestScanBaselineStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newDatabaseHasTheFinalShape()
    {
        Fixture f;
        QVERIFY(f.store->hasDatabase());
        const QList<SqlRow> columns = f.rows(QStringLiteral("PRAGMA table_info(scan_snapshots)"));
        QStringList shape;
        for (const SqlRow &row : columns)
            shape.append(*row.value(QStringLiteral("name")).toText() + QLatin1Char(' ') +
                         *row.value(QStringLiteral("type")).toText());
        QCOMPARE(shape.join(QStringLiteral(", ")),
                 QStringLiteral("pathKey BLOB, parentKey BLOB, mtime DOUBLE, payload BLOB, updatedAt DATETIME"));
        QCOMPARE(
            f.rows(QStringLiteral("SELECT * FROM sqlite_master WHERE type = 'index' AND name = 'scan_snapshots_parent' "
                                  "AND tbl_name = 'scan_snapshots'"))
                .size(),
            1);
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM %1").arg(DatabaseQueue::migrationsTable())).size(), 3);
    }

    void millisecondTableIsRebuilt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ScanBaselineStore::databaseFileName());
        {
            // What the first migration used to make: mtime as DATETIME, with the parent index.
            const DatabaseMigration old{
                QStringLiteral("create-scan-baseline"), [](SqliteConnection &db) -> Persisted<void> {
                    for (const char *sql :
                         {"CREATE TABLE scan_snapshots (pathKey BLOB PRIMARY KEY, parentKey BLOB NOT NULL, "
                          "mtime DATETIME NOT NULL, payload BLOB NOT NULL, updatedAt DATETIME NOT NULL)",
                          "CREATE INDEX scan_snapshots_parent ON scan_snapshots (parentKey)",
                          "CREATE TABLE scan_roots (rootKey BLOB PRIMARY KEY, indexedAt DATETIME NOT NULL)",
                          "INSERT INTO scan_snapshots VALUES (x'01', x'02', '2024-01-01 00:00:00.000', x'03', "
                          "'2024-01-01 00:00:00.000')",
                          "INSERT INTO scan_roots VALUES (x'04', '2024-01-01 00:00:00.000')"})
                        if (auto done = db.execute(QString::fromUtf8(sql)); !done) return done;
                    return {};
                }};
            QVERIFY(DatabaseQueue::open(path, {old}));
        }
        TestKeys keys;
        ScanBaselineStore store(dir.path(), keys.encrypt(), keys.decrypt(), keys.hmac());
        QVERIFY(store.hasDatabase());

        auto db = *DatabaseQueue::open(path, {});
        const auto fetch = [&](const QString &sql) {
            return *db->read([&](SqliteConnection &c) { return c.fetchAll(sql); });
        };
        QVERIFY(fetch(QStringLiteral("SELECT * FROM scan_snapshots")).isEmpty());
        QCOMPARE(fetch(QStringLiteral("SELECT * FROM scan_roots")).size(), 1);
        QCOMPARE(fetch(QStringLiteral("SELECT type FROM pragma_table_info('scan_snapshots') WHERE name = 'mtime'"))
                     .first()
                     .value(QStringLiteral("type"))
                     .toText(),
                 QStringLiteral("DOUBLE"));
        QCOMPARE(fetch(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE name = 'scan_snapshots_parent'"))
                     .first()
                     .value(QStringLiteral("tbl_name"))
                     .toText(),
                 QStringLiteral("scan_snapshots"));
        QVERIFY(fetch(QStringLiteral("SELECT * FROM sqlite_master WHERE name = 'scan_snapshots_millis'")).isEmpty());
    }

    void doubleTablePassesTheRebuildUnchanged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ScanBaselineStore::databaseFileName());
        {
            auto db = DatabaseQueue::open(path, {ScanBaselineStore::migrations().first()});
            QVERIFY(db);
            QVERIFY((*db)->write([](SqliteConnection &c) {
                return c.execute(QStringLiteral(
                    "INSERT INTO scan_snapshots VALUES (x'01', x'02', 1.5, x'03', '2024-01-01 00:00:00.000')"));
            }));
        }
        TestKeys keys;
        ScanBaselineStore store(dir.path(), keys.encrypt(), keys.decrypt(), keys.hmac());
        QVERIFY(store.hasDatabase());
        auto db = *DatabaseQueue::open(path, {});
        QCOMPARE(db->read([](SqliteConnection &c) {
                       return c.fetchAll(QStringLiteral("SELECT * FROM scan_snapshots"));
                   })->size(),
                 1);
    }

    void childPruning_data()
    {
        QTest::addColumn<QList<Change>>("changes");
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("no subdirectories left")
            << QList<Change>{{"/r", listing()}} << QStringList{"/r", "/r/c/deep", "/s"};
        QTest::newRow("two of three kept") << QList<Change>{{"/r", listing({"/r/a", "/r/b", "/r/new"})}}
                                           << QStringList{"/r", "/r/a", "/r/b", "/r/c/deep", "/s"};
        QTest::newRow("last listing of a path wins")
            << QList<Change>{{"/r", listing({"/r/a"})}, {"/r", listing({"/r/c"})}}
            << QStringList{"/r", "/r/c", "/r/c/deep", "/s"};
        QTest::newRow("removed directory loses its own row")
            << QList<Change>{{"/r/c", std::nullopt}} << QStringList{"/r", "/r/a", "/r/b", "/r/c/deep", "/s"};
        QTest::newRow("nested change") << QList<Change>{{"/r/c", listing()}}
                                       << QStringList{"/r", "/r/a", "/r/b", "/r/c", "/s"};
    }

    void childPruning()
    {
        QFETCH(QList<Change>, changes);
        QFETCH(QStringList, remaining);
        Fixture f;
        f.store->persist({{"/r", listing({"/r/a", "/r/b", "/r/c"})},
                          {"/r/a", listing()},
                          {"/r/b", listing()},
                          {"/r/c", listing({"/r/c/deep"})},
                          {"/r/c/deep", listing()},
                          {"/s", listing()}});
        QCOMPARE(f.storedKeys().size(), 6);
        f.store->persist(changes);
        QCOMPARE(f.storedKeys(), Fixture::keysOf(remaining));
    }

    void samePathTwiceSavesTheLaterListing()
    {
        Fixture f;
        f.store->persist({{"/r", listing({}, 1)}, {"/r", listing({}, 2)}});
        const auto loaded = f.store->loadSnapshots({"/r"});
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().second, listing({}, 2));
    }

    void failingListingDropsTheWholeList()
    {
        Fixture f;
        f.store->persist({{"/r", listing({"/r/a"})}, {"/r/a", listing()}});
        const auto base = f.keys.hmac();
        ScanBaselineStore picky(f.dir.path(), f.keys.encrypt(), f.keys.decrypt(),
                                [base](const QString &path) -> Persisted<QByteArray> {
                                    if (path == QStringLiteral("/bad"))
                                        return std::unexpected(PersistenceError::key(QStringLiteral("no key")));
                                    return base(path);
                                });
        picky.persist({{"/r/a", std::nullopt}, {"/r", listing()}, {"/bad", listing()}});
        QCOMPARE(f.storedKeys(), Fixture::keysOf({"/r", "/r/a"}));

        f.keys.makeUnavailable();
        f.store->persist({{"/r/a", std::nullopt}});
        f.keys.use(1);
        QCOMPARE(f.storedKeys(), Fixture::keysOf({"/r", "/r/a"}));
    }

    void loadingKeepsRowsInsideTheRoots_data()
    {
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("one root") << QStringList{"/r"} << QStringList{"/r", "/r/x"};
        QTest::newRow("two roots") << QStringList{"/rx", "/r/x"} << QStringList{"/r/x", "/rx"};
        QTest::newRow("no roots") << QStringList{} << QStringList{};
        QTest::newRow("root slash") << QStringList{"/"} << QStringList{"/"};
        QTest::newRow("case matters") << QStringList{"/R"} << QStringList{};
    }

    void loadingKeepsRowsInsideTheRoots()
    {
        QFETCH(QStringList, roots);
        QFETCH(QStringList, kept);
        Fixture f;
        f.store->persist(
            {{"/", listing({"/r", "/rx"})}, {"/r", listing({"/r/x"})}, {"/r/x", listing()}, {"/rx", listing()}});
        QStringList loaded = f.loadedPaths(roots);
        loaded.sort();
        QCOMPARE(loaded, kept);
        QCOMPARE(f.storedKeys(), Fixture::keysOf(kept)); // everything else was deleted as stale
    }

    void unopenableRows_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("sealed under another key") << QByteArray("box:\x02{}") << true;
        QTest::newRow("damaged") << QByteArray("\x00\x01", 2) << true;
        QTest::newRow("no longer decodes") << QByteArray("box:\x01{\"path\":\"/r/old\"}") << true;
    }

    void unopenableRows()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, deleted);
        Fixture f;
        f.store->persist({{"/r", listing()}});
        QVERIFY(f.raw()->write([&](SqliteConnection &db) {
            return db.execute(
                QStringLiteral("INSERT INTO scan_snapshots VALUES (?, ?, 0, ?, '2024-01-01 00:00:00.000')"),
                {TestKeys::pathKey("/r/old"), TestKeys::pathKey("/r"), payload});
        }));
        QCOMPARE(f.loadedPaths({"/r"}), QStringList{"/r"});
        QCOMPARE(f.storedKeys().contains(TestKeys::pathKey("/r/old")), !deleted);
    }

    void unavailableKeySkipsRowsWithoutDeletingThem()
    {
        Fixture f;
        f.store->persist({{"/r", listing({"/r/a"})}, {"/r/a", listing()}});
        f.keys.makeUnavailable();
        QVERIFY(f.store->loadSnapshots({"/r"}).isEmpty());
        f.keys.use(1);
        QCOMPARE(f.storedKeys().size(), 2);
        QCOMPARE(f.store->loadSnapshots({"/r"}).size(), 2);
    }

    void listingRoundTrip()
    {
        Fixture f;
        DirectorySnapshot snapshot = listing({"/r/sub"});
        FileRecord file;
        file.url = QUrl::fromLocalFile(QStringLiteral("/r/a.txt"));
        file.name = QStringLiteral("a.txt");
        file.fileExtension = QStringLiteral("txt");
        file.modifiedAt = QDateTime(QDate(2025, 5, 6), QTime(7, 8, 9, 123), QTimeZone::utc());
        file.folderURL = QUrl::fromLocalFile(QStringLiteral("/r"));
        snapshot.entries.prepend(DirectorySnapshotEntry::fileEntry(file));
        snapshot.hasProjectMarker = true;
        f.store->persist({{"/r", snapshot}});
        f.reopen();
        const auto loaded = f.store->loadSnapshots({"/r"});
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().first, QStringLiteral("/r"));
        QCOMPARE(loaded.first().second, snapshot);
        // Nothing stored reveals the path.
        for (const SqlRow &row : f.rows(QStringLiteral("SELECT * FROM scan_snapshots")))
            for (const SqlValue &value : row.values())
                QVERIFY(!value.toBlob().value_or(QByteArray()).contains("/r/sub") ||
                        value.toBlob()->startsWith("box:"));
    }

    // Creators are kept apart from the listings: a listing that is saved, dropped or never written
    // leaves them alone, a directory that is gone, or no longer listed by its parent, takes them along.
    void rememberedCreatorsRoundTrip()
    {
        Fixture f;
        const QList<RememberedCreator> top{{"a.pdf", 10, 1'700'000'000'123, "Writer"}, {"b.pdf", 0, 5, std::nullopt}};
        const QList<RememberedCreator> sub{{"c.pdf", 7, 8, "Engine"}};
        f.store->persist({}, {{"/r", top}, {"/r/sub", sub}, {"/r/gone", sub}, {"/elsewhere", sub}});
        f.store->persist({{"/r", listing({"/r/sub"})}});
        f.reopen();
        using Loaded = QList<ScanBaselineStore::DirectoryCreators>;
        Loaded loaded = f.store->loadCreators({"/r"});
        std::sort(loaded.begin(), loaded.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QCOMPARE(loaded, Loaded({{"/r", top}, {"/r/gone", sub}, {"/r/sub", sub}}));
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM scan_creators")).size(), 3); // outside the roots: deleted
        for (const SqlRow &row : f.rows(QStringLiteral("SELECT payload FROM scan_creators")))
            QVERIFY(row.value(QStringLiteral("payload")).toBlob()->startsWith("box:")); // sealed

        f.store->persist({{"/r/gone", std::nullopt}}, {{"/r/sub", {}}});
        QCOMPARE(f.store->loadCreators({"/r"}), Loaded({{"/r", top}}));

        // A subdirectory that its parent's new listing no longer names goes with its creators.
        f.store->persist({{"/r/sub", listing()}, {"/r/kept", listing()}}, {{"/r/sub", sub}, {"/r/kept", sub}});
        f.store->persist({{"/r", listing({"/r/kept"})}});
        loaded = f.store->loadCreators({"/r"});
        std::sort(loaded.begin(), loaded.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QCOMPARE(loaded, Loaded({{"/r", top}, {"/r/kept", sub}}));
    }

    void modificationTimeMatchesAFreshStat()
    {
        Fixture f;
        const QString folder = f.dir.filePath(QStringLiteral("watched"));
        QVERIFY(QDir().mkpath(folder));
        const QList<long> nanoseconds{0, 1, 999999, 123456789, 999999999, 500000000};
        for (long ns : nanoseconds) {
            setModificationTime(folder, 1765000000, ns);
            DirectorySnapshot snapshot = listing();
            snapshot.mtime = QFileInfo(folder).lastModified();
            f.store->persist({{folder, snapshot}});
            const auto loaded = f.store->loadSnapshots({folder});
            QCOMPARE(loaded.size(), 1);
            QCOMPARE(loaded.first().second.mtime, QFileInfo(folder).lastModified());
        }
    }

    void directoryWithManyChildrenPersists()
    {
        Fixture f;
        QStringList children;
        for (int i = 0; i < 40000; ++i)
            children.append(QStringLiteral("/big/child-%1").arg(i));
        f.store->persist({{"/big", listing()}, {"/big/child-7", listing()}, {"/big/gone", listing()}});
        f.store->persist({{"/big", listing(children)}});
        QCOMPARE(f.storedKeys(), Fixture::keysOf({"/big", "/big/child-7"}));
        // The temporary list leaves nothing behind for the next, ordinary prune.
        f.store->persist({{"/big", listing({"/big/other"})}});
        QCOMPARE(f.storedKeys(), Fixture::keysOf({"/big"}));
    }

    void asynchronousWritesFinishBeforeTheWaitReturns()
    {
        Fixture f;
        for (int i = 0; i < 20; ++i)
            f.store->persistAsynchronously({{QStringLiteral("/r/%1").arg(i), listing()}});
        f.store->persistAsynchronously({{"/r/last", listing()}});
        f.store.reset(); // queued work keeps what it needs
        f.reopen();
        f.store->waitForPendingWrites();
        QCOMPARE(f.storedKeys().size(), 21);
    }

    // A store that goes first finishes the writes it queued: none runs on afterwards, when its folder may be
    // gone, or at the process's exit the shared texts and tables its encoding reads.
    void aStoreThatGoesFinishesItsQueuedWrites()
    {
        Fixture f;
        auto looked = std::make_shared<std::atomic<bool>>(false);
        f.store = std::make_unique<ScanBaselineStore>(
            f.dir.path(),
            [looked, seal = f.keys.encrypt()](const QByteArray &plain) {
                // Held until the test has looked, or for half a second while the store waits for it.
                const QDeadlineTimer held(500);
                while (!*looked && !held.hasExpired())
                    std::this_thread::yield();
                return seal(plain);
            },
            f.keys.decrypt(), f.keys.hmac());
        f.store->persistAsynchronously({{"/r", listing()}});
        f.store.reset();
        const QSet<QByteArray> stored = f.storedKeys();
        *looked = true;
        QCOMPARE(stored, Fixture::keysOf({"/r"}));
    }

    void indexedRoots()
    {
        Fixture f;
        f.store->markRootsIndexed({}, QDateTime::currentDateTimeUtc());
        QCOMPARE(f.store->missingRoots({"/a", "/b", "/a"}), (QStringList{"/a", "/b", "/a"}));
        const QDateTime first(QDate(2026, 1, 1), QTime(1, 0), QTimeZone::utc());
        f.store->markRootsIndexed({"/a", "/c"}, first);
        QVERIFY(f.store->isRootIndexed(QStringLiteral("/a")));
        QCOMPARE(f.store->missingRoots({"/b", "/a", "/c", "/b"}), (QStringList{"/b", "/b"}));
        QVERIFY(f.store->missingRoots({}).isEmpty());

        const QDateTime second = first.addDays(1);
        f.store->markRootsIndexed({"/a"}, second);
        const QList<SqlRow> rows = f.rows(QStringLiteral("SELECT * FROM scan_roots"));
        QCOMPARE(rows.size(), 2);
        for (const SqlRow &row : rows)
            QCOMPARE(row.value(QStringLiteral("indexedAt")).toDate(),
                     row.value(QStringLiteral("rootKey")).toBlob() == TestKeys::pathKey("/a") ? second : first);

        f.keys.makeUnavailable();
        QCOMPARE(f.store->missingRoots({"/a"}), QStringList{"/a"});
        f.store->markRootsIndexed({"/z"}, second);
        f.keys.use(1);
        QVERIFY(!f.store->isRootIndexed(QStringLiteral("/z")));
    }

    void withoutDatabaseEverythingDegrades()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("ScanIndex")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TestKeys keys;
        ScanBaselineStore store(blocker.fileName(), keys.encrypt(), keys.decrypt(), keys.hmac());
        QVERIFY(!store.hasDatabase());
        store.markRootsIndexed({"/a"}, QDateTime::currentDateTimeUtc());
        store.persist({{"/a", listing()}});
        store.persistAsynchronously({{"/a", listing()}});
        store.waitForPendingWrites();
        QVERIFY(store.loadSnapshots({"/a"}).isEmpty());
        QVERIFY(!store.isRootIndexed(QStringLiteral("/a")));
        QCOMPARE(store.missingRoots({"/a", "/a"}), (QStringList{"/a", "/a"}));
    }

    void normalizedParent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent");
        QTest::newRow("nested") << "/a/b"
                                << "/a";
        QTest::newRow("deeper") << "/a/b/c"
                                << "/a/b";
        QTest::newRow("trailing slash") << "/a/b/c/"
                                        << "/a/b";
        QTest::newRow("top level") << "/a"
                                   << "";
        QTest::newRow("root") << "/"
                              << "";
        QTest::newRow("no slash") << "a"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void normalizedParent()
    {
        QFETCH(QString, path);
        QFETCH(QString, parent);
        QCOMPARE(ScanBaselineStore::normalizedParent(path), parent);
    }
};

QTEST_GUILESS_MAIN(TestScanBaselineStore)
#include "tst_scan_baseline_store.moc"

/*
 * Tests DirectorySnapshotCache in memory alone; the paths are plain strings and need not exist on
 * disk. A listing enters through store() with the version its reader saw, invalidate() drops
 * listings and raises versions, takeDirtyPaths() hands out the writes and deletions still owed to
 * the baseline, and hydrate() brings baseline rows back. The tests watch these steps through
 * versions, the byte estimate and the dirty paths. Taking the dirty paths empties them, so several
 * tests do it once in advance to see only what a later step adds.
 */
#include "scanning/directory_snapshot_cache.h"

#include <QTest>

using Snapshot = DirectorySnapshotCache::Snapshot;
using Entry = DirectorySnapshotCache::Entry;

namespace {

// One fixed time for all snapshots, so that two of them differ only where a test makes them
// differ.
const QDateTime when = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// A snapshot estimated at exactly `bytes` (at least 128): one subdirectory entry with a path of the
// right length.
Snapshot sized(qint64 bytes, QDateTime mtime = when)
{
    // The 128 are 64 for the snapshot and 64 for its one subdirectory entry, and each ASCII letter
    // of the path adds a byte. sized(400) therefore has a path of 272 letters; fewer than 128
    // would ask for a negative length.
    return {mtime, {Entry::subdirectoryEntry(QString(bytes - 128, QLatin1Char('x')))}, false};
}

Snapshot emptySnapshot()
{
    return {when, {}, false};
}

// A pair without a snapshot is a deletion and a pair with one is a write; the flag picks which
// kind is returned. The keys are sorted so that the tests do not depend on the order in which the
// cache reports them.
QStringList dirtyKeys(QList<DirectorySnapshotCache::DirtyPath> pairs, bool deletions)
{
    QStringList keys;
    for (const auto &[path, snapshot] : pairs)
        if (snapshot.has_value() != deletions) keys.append(path);
    keys.sort();
    return keys;
}

} // namespace

class TestDirectorySnapshotCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void estimatesSizeFromTextLengths()
    {
        QCOMPARE(DirectorySnapshotCache::defaultByteBudget, qint64(150'000'000));
        QCOMPARE(DirectorySnapshotCache::approximateSize(emptySnapshot()), 64);
        QCOMPARE(DirectorySnapshotCache::approximateSize({when, {Entry::subdirectoryEntry("/r/a")}, false}), 132);
        FileRecord record;
        record.url = QUrl::fromLocalFile(QStringLiteral("/r/é.txt")); // 9 bytes of path
        record.name = QStringLiteral("é.txt");                        // 6 bytes
        record.sourceApplication = QStringLiteral("App");
        record.finderTags = {QStringLiteral("Red"), QStringLiteral("Work")};
        // The sum is 354: 64 for the snapshot, 256 for a file entry, the path twice, the name, the
        // application, and 3 + 4 for the tags. Lengths are in UTF-8 bytes, so é counts as two.
        QCOMPARE(DirectorySnapshotCache::approximateSize({when, {Entry::fileEntry(record)}, false}),
                 64 + 256 + 2 * 9 + 6 + 3 + 7);
    }

    void storeRespectsVersions()
    {
        DirectorySnapshotCache cache;
        cache.store(emptySnapshot(), "/r/a", 1); // never invalidated: the version is 0
        QVERIFY(!cache.snapshot("/r/a"));
        QVERIFY(cache.takeDirtyPaths().isEmpty());

        cache.store(emptySnapshot(), "/r/a", 0);
        // Raises /r/a from version 0 to 1 and turns its write, not yet taken, into a deletion. The
        // item gets a deletion too, since it could be a directory with a listing of its own.
        cache.invalidate({HashedPath(QStringLiteral("/r/a/f.txt"))});
        auto pending = cache.takeDirtyPaths();
        QCOMPARE(dirtyKeys(pending, true), QStringList({"/r/a", "/r/a/f.txt"}));
        QCOMPARE(dirtyKeys(pending, false), QStringList());

        cache.store(emptySnapshot(), "/r/a", 0); // read before the invalidation: refused
        QVERIFY(!cache.snapshot("/r/a"));
        cache.invalidate({HashedPath(QStringLiteral("/r/a/g.txt"))});
        // Asking for the version just before storing is what makes this store succeed. The new
        // write replaces the pending deletion of /r/a, while that of g.txt remains.
        cache.store(emptySnapshot(), "/r/a", cache.version("/r/a"));
        pending = cache.takeDirtyPaths();
        QCOMPARE(dirtyKeys(pending, false), QStringList({"/r/a"}));
        QCOMPARE(dirtyKeys(pending, true), QStringList({"/r/a/g.txt"}));
        QVERIFY(cache.takeDirtyPaths().isEmpty());

        // Items of several folders in one batch, in any order: every folder's listing goes.
        cache.store(emptySnapshot(), "/r/b", cache.version("/r/b"));
        QVERIFY(cache.snapshot("/r/a") && cache.snapshot("/r/b"));
        // /r/a is named twice with /r/b in between, so a shortcut that only compares each item
        // with the one before it still has to drop both folders.
        cache.invalidate({HashedPath(QStringLiteral("/r/a/f")), HashedPath(QStringLiteral("/r/b/g")),
                          HashedPath(QStringLiteral("/r/a/h"))});
        QVERIFY(!cache.snapshot("/r/a"));
        QVERIFY(!cache.snapshot("/r/b"));
    }

    void budgetBoundaries()
    {
        DirectorySnapshotCache cache(1000);
        cache.store(sized(1001), "/big", 0);
        QVERIFY(!cache.snapshot("/big"));
        cache.store(sized(1000), "/r/a", 0);
        QVERIFY(cache.snapshot("/r/a"));
        cache.store(sized(1001), "/r/a", 0); // too big alone: the older snapshot stays
        // The size tells the two apart: 1,000 is the snapshot stored first, so the refused one has
        // changed neither the listing nor the byte count.
        QCOMPARE(DirectorySnapshotCache::approximateSize(*cache.snapshot("/r/a")), 1000);
        QCOMPARE(cache.approximateBytes(), 1000);

        DirectorySnapshotCache filling(1000);
        filling.store(sized(400), "/r/a", 0);
        filling.store(sized(300), "/r/b", 0);
        filling.invalidate({HashedPath(QStringLiteral("/r/c/f"))}); // pending deletions of /r/c and /r/c/f
        filling.store(sized(300), "/r/d", 0);                // exactly the budget: nothing leaves
        QCOMPARE(filling.approximateBytes(), 1000);
        QVERIFY(filling.snapshot("/r/a") && filling.snapshot("/r/b"));

        filling.store(sized(129), "/r/e", 0); // one byte over: only the newest stays in memory
        QVERIFY(!filling.snapshot("/r/a") && !filling.snapshot("/r/b") && !filling.snapshot("/r/d"));
        QVERIFY(filling.snapshot("/r/e"));
        QCOMPARE(filling.approximateBytes(), 129);
        // None of the writes had been taken before memory was freed. Had /r/a, /r/b and /r/d
        // simply vanished, the baseline could have kept older rows for them.
        const auto pending = filling.takeDirtyPaths();
        QCOMPARE(dirtyKeys(pending, false), QStringList({"/r/e"}));
        // Freeing memory keeps the pending deletions, and a dropped write becomes one.
        QCOMPARE(dirtyKeys(pending, true), QStringList({"/r/a", "/r/b", "/r/c", "/r/c/f", "/r/d"}));
    }

    // A file's content changed, so its directory was listed anew with the same modification date; that
    // listing is then dropped for memory before it reaches the baseline. The next launch must not
    // replay the baseline's older listing.
    void droppedWriteLeavesNoStaleListingAfterRestart()
    {
        // Carries the same modification time as the listing that later replaces it, so the time
        // cannot show that this one is out of date.
        const Snapshot old{when, {Entry::subdirectoryEntry(QStringLiteral("/r/a/old"))}, false};
        // The map plays the part of the stored baseline and outlives both caches, as the real one
        // outlives a process.
        QMap<QString, Snapshot> baseline{{QStringLiteral("/r/a"), old}, {QStringLiteral("/r/b"), emptySnapshot()}};
        const auto hydrated = [&](DirectorySnapshotCache &cache) {
            QList<DirectorySnapshotCache::PathSnapshot> rows;
            for (auto it = baseline.cbegin(); it != baseline.cend(); ++it)
                rows.append({it.key(), it.value()});
            cache.hydrate(rows);
        };

        DirectorySnapshotCache cache(1000);
        hydrated(cache);
        cache.invalidate({HashedPath(QStringLiteral("/r/a/f.txt"))});
        cache.store({when, {Entry::subdirectoryEntry(QStringLiteral("/r/a/new"))}, false}, QStringLiteral("/r/a"),
                    cache.version(QStringLiteral("/r/a")));
        // 64 for /r/b, 136 for the new listing of /r/a and 900 make 1,100, over the budget of
        // 1,000. Both older listings leave memory, but only /r/a had a write pending, so /r/b owes
        // no deletion and keeps its row.
        cache.store(sized(900), QStringLiteral("/r/big"), 0); // over budget: only this one stays
        QVERIFY(!cache.snapshot(QStringLiteral("/r/a")));
        for (const auto &[path, snapshot] : cache.takeDirtyPaths()) { // what the baseline store does
            if (snapshot)
                baseline.insert(path, *snapshot);
            else
                baseline.remove(path);
        }

        DirectorySnapshotCache restarted(1000);
        // The 64 of /r/b and the 900 of /r/big fit together, so a missing /r/a means that its row
        // is gone from the baseline, not that it was evicted again.
        hydrated(restarted);
        QCOMPARE(restarted.snapshot(QStringLiteral("/r/a")), std::nullopt);
        QCOMPARE(restarted.snapshot(QStringLiteral("/r/b")), emptySnapshot()); // untouched rows stay
        QCOMPARE(restarted.snapshot(QStringLiteral("/r/big")), sized(900));
    }

    void invalidation()
    {
        DirectorySnapshotCache cache;
        // /r/ab begins with the same letters as /r/a but is not inside it; it catches a comparison
        // of prefixes that forgets the slash.
        for (const char *path : {"/r/a", "/r/a/sub", "/r/a/x", "/r/a/x/y", "/r/ab"})
            cache.store(emptySnapshot(), path, 0);
        cache.takeDirtyPaths();
        const qint64 bytes = cache.approximateBytes();

        cache.invalidate({});
        QCOMPARE(cache.approximateBytes(), bytes);
        QVERIFY(cache.takeDirtyPaths().isEmpty());

        cache.invalidate({HashedPath(QStringLiteral("/r/a/f.txt"))});
        QCOMPARE(cache.version("/r/a"), 1u);
        QCOMPARE(cache.version("/r/a/f.txt"), 1u);
        QVERIFY(!cache.snapshot("/r/a"));
        // An invalidated item touches itself and its parent only, so a sibling below the same
        // folder keeps its listing.
        QVERIFY(cache.snapshot("/r/a/sub"));
        QCOMPARE(dirtyKeys(cache.takeDirtyPaths(), true), QStringList({"/r/a", "/r/a/f.txt"}));

        // Batches noted one after another are worked in together, in order, by whoever comes first; only
        // the first asks its caller to arrange that.
        QVERIFY(cache.invalidate({HashedPath(QStringLiteral("/r/a/g"))}));
        QVERIFY(!cache.invalidate({HashedPath(QStringLiteral("/r/a/g"))}));
        cache.applyPendingInvalidations();
        // Both batches count although they were applied together: the item goes from 0 to 2 and
        // its parent from 1 to 3.
        QCOMPARE(cache.version("/r/a/g"), 2u);
        QCOMPARE(cache.version("/r/a"), 3u);
        QVERIFY(cache.invalidate({HashedPath(QStringLiteral("/r/a/g"))}));
        // No explicit apply comes before this, so asking for a version works in the waiting batch
        // first. Otherwise a reader could be given an old version.
        QCOMPARE(cache.version("/r/a"), 4u);
        QCOMPARE(dirtyKeys(cache.takeDirtyPaths(), true), QStringList({"/r/a", "/r/a/g"}));

        cache.invalidateDescendants("/r/a");
        QVERIFY(!cache.snapshot("/r/a/x") && !cache.snapshot("/r/a/x/y") && !cache.snapshot("/r/a/sub"));
        QVERIFY(cache.snapshot("/r/ab"));
        QCOMPARE(cache.version("/r/a/x"), 1u);
        QCOMPARE(cache.version("/r/ab"), 0u);
        // /r/a itself is not in the list, because only what lies below it is dropped. The one
        // listing left is /r/ab, hence the 64 bytes checked next.
        QCOMPARE(dirtyKeys(cache.takeDirtyPaths(), true), QStringList({"/r/a/sub", "/r/a/x", "/r/a/x/y"}));
        QCOMPARE(cache.approximateBytes(), DirectorySnapshotCache::approximateSize(emptySnapshot()));
    }

    void hydration()
    {
        DirectorySnapshotCache cache;
        const Snapshot walked{when.addSecs(5), {}, true};
        cache.store(walked, "/r/walked", 0);
        cache.store(emptySnapshot(), "/r/changed", 0);
        cache.invalidate({HashedPath(QStringLiteral("/r/changed/f"))});
        // Empties the dirty paths so that the check after hydration shows whether loading rows
        // marks them as changes. They come from the baseline and must not be written back to it.
        cache.takeDirtyPaths();
        QVERIFY(!cache.didHydrate());

        cache.hydrate({{"/r/walked", emptySnapshot()}, {"/r/changed", emptySnapshot()}, {"/r/new", emptySnapshot()}});
        QVERIFY(cache.didHydrate());
        QCOMPARE(cache.snapshot("/r/walked"), walked); // this process's listing wins
        QVERIFY(!cache.snapshot("/r/changed"));        // invalidated since: the stored row is stale
        QCOMPARE(cache.snapshot("/r/new"), emptySnapshot());
        QVERIFY(cache.takeDirtyPaths().isEmpty());

        // Only the first hydration counts; the rows of a second one are ignored.
        cache.hydrate({{"/r/later", emptySnapshot()}});
        QVERIFY(!cache.snapshot("/r/later"));
    }

    void hydrationEvictsOnlyWhatItMust()
    {
        DirectorySnapshotCache cache(1000);
        cache.invalidate({HashedPath(QStringLiteral("/gone/f"))});
        // Three rows of 400 make 1,200, so one has to go and 800 remain, unlike store(), which
        // keeps only the newest when it goes over. Which of /a and /b leaves is left open. The row
        // of 1,001 can never fit and must not push the others out.
        cache.hydrate({{"/a", sized(400)}, {"/b", sized(400)}, {"/c", sized(400)}, {"/huge", sized(1001)}});
        QVERIFY(!cache.snapshot("/huge"));
        QVERIFY(cache.snapshot("/c"));
        QCOMPARE(int(bool(cache.snapshot("/a"))) + int(bool(cache.snapshot("/b"))), 1);
        QCOMPARE(cache.approximateBytes(), 800);
        // Only the deletions from before the hydration are reported. A row left out for lack of
        // space is still valid in the baseline and must not be deleted there.
        QCOMPARE(dirtyKeys(cache.takeDirtyPaths(), true), QStringList({"/gone", "/gone/f"}));
    }
};

QTEST_GUILESS_MAIN(TestDirectorySnapshotCache)
#include "tst_directory_snapshot_cache.moc"

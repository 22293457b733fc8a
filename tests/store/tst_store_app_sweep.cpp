/*
 * Checks when launchers arriving in the Trash make the store offer a review of their applications'
 * leftovers, and how often full leftover scans run. The fixture swaps the Trash and leftover
 * scanners for ones that read lists the test edits, and queues the store's work until runAll lets
 * it go. An arrivals test first rescans to fix what already lies there, then adds a launcher and
 * announces it through events or a rescan. That order matters: a launcher listed before the first
 * look is not an arrival.
 */
#include "store/support_manual_scheduling.h"
#include "store/support_store_fixture.h"

#include "model/standardized_path.h"

#include <QtTest>

namespace {

// A store in English whose Trash and leftover scans are the test's: the Trash lists `trash`, a targeted
// scan finds the records of `leftovers` for the targets asked about, a full scan is only counted.
struct SweepFixture {
    // Members are built in this order: the function handed to f uses the scheduling and the three
    // shared pointers, so these come first, and store refers into f, so it comes last.
    ManualScheduling scheduling;
    std::shared_ptr<QList<TrashRecord>> trash = std::make_shared<QList<TrashRecord>>();
    std::shared_ptr<QHash<QString, AppResidualRecord>> leftovers =
        std::make_shared<QHash<QString, AppResidualRecord>>();
    std::shared_ptr<int> fullScans = std::make_shared<int>(0);
    StoreFixture f;
    ZavikStore &store;

    SweepFixture()
        : f([this](ZavikStoreDependencies &dependencies) {
              scheduling.install(dependencies);
              // The closures hold their own copies of the shared pointers, so what a test changes
              // later is seen by the next scan; the list itself is copied out at each scan.
              dependencies.scanTrash = [trash = trash](const zavik::CancellationToken &) {
                  return TrashScanResult{*trash, {}};
              };
              dependencies.appResidualScanner = [leftovers = leftovers, fullScans = fullScans](
                                                    const std::optional<QList<AppResidualScanTarget>> &targets,
                                                    const zavik::CancellationToken &) {
                  QList<AppResidualRecord> found;
                  // No target list at all means a full scan; an empty list is a targeted scan that
                  // asks for nothing. A full scan is counted and returns no records, since the
                  // loop below then runs over an empty list.
                  if (!targets) ++*fullScans;
                  for (const AppResidualScanTarget &target : targets.value_or(QList<AppResidualScanTarget>()))
                      if (leftovers->contains(target.bundleIdentifier))
                          found.append(leftovers->value(target.bundleIdentifier));
                  return found;
              };
          }),
          store(*f.store)
    {
        store.setAppLanguage(ZavikLanguage::english);
    }

    void setSweep(bool on, qint64 minimumBytes = 0, const QStringList &fragments = {})
    {
        CleanupPolicy policy = store.cleanupPolicy();
        policy.appSweepEnabled = on;
        policy.appResidualMinimumBytes = minimumBytes;
        policy.excludedNameFragments = fragments;
        store.setCleanupPolicy(policy);
    }

    // A launcher lying in the Trash folder `trash`, named `<id>.desktop` with the display name given.
    TrashRecord trashed(const QString &id, const QString &name, const QString &trash = QStringLiteral("Trash"))
    {
        // For "org.example.Editor" this is Trash/files/org.example.Editor.desktop under the
        // fixture's root. The file is really written, but its record reaches the scanner only when
        // a test puts it into the fixture's list.
        const QString path = f.root.filePath(trash + QStringLiteral("/files/") + id + QStringLiteral(".desktop"));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the launcher");
        file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\n");
        return {QUrl::fromLocalFile(path), QFileInfo(path).fileName()};
    }

    // A leftover of `id` of the given size, found by identifier.
    void leaves(const QString &id, qint64 bytes)
    {
        AppResidualItem item;
        item.url = QUrl::fromLocalFile(f.root.filePath(QStringLiteral("home/.config/") + id));
        item.byteSize = bytes;
        // Keyed by identifier, as the scanner looks it up; a second call for the same id replaces
        // the first.
        leftovers->insert(id, {id, id, {item}});
    }

    void runAll()
    {
        // Work that runs may queue more, so the three queues are drained in turn until all are
        // empty. The limit of 20 passes keeps a timer that rearms itself from hanging the test.
        for (int pass = 0; pass < 20 && (!scheduling.workers.isEmpty() || !scheduling.userInitiated.isEmpty() ||
                                         !scheduling.timers.isEmpty());
             ++pass) {
            scheduling.fireTimers();
            scheduling.runWorkers();
            scheduling.runUserInitiated();
        }
    }

    void rescan(bool detectArrivals)
    {
        store.refreshTrashRecordsNow(detectArrivals);
        runAll();
    }

    // What the monitor would hand over for these launchers, then its call.
    void eventsFor(const QList<TrashRecord> &records, const zavik::CancellationToken &cancellation = {})
    {
        // The paths must be with the monitor before the change is handled, as the handling call
        // itself names no launcher.
        for (const TrashRecord &record : records)
            store.appSweepTrashMonitor().scheduleEventRefresh(zavik::urlPath(record.url));
        store.handleAppSweepTrashChange(cancellation);
        runAll();
    }
};

} // namespace

class TestStoreAppSweep : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arrivals_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("atLaunch");        // the launcher was in the Trash before the first look
        QTest::addColumn<bool>("viaEvents");       // the monitor named it; else only the rescan finds it
        QTest::addColumn<qint64>("leftoverBytes"); // -1: the scan finds nothing
        QTest::addColumn<qint64>("minimumBytes");
        QTest::addColumn<QStringList>("fragments");
        QTest::addColumn<int>("reviewed"); // records in the review; -1: no review
        QTest::addColumn<QString>("status");

        const QString found = QStringLiteral("App Sweep found support file residuals for 1 app");
        const QString notFound = QStringLiteral("App Sweep did not find cleanable support file residuals");
        const QStringList none;
        QTest::newRow("named by events") << true << false << true << 10LL << 0LL << none << 1 << found;
        QTest::newRow("found by the rescan") << true << false << false << 10LL << 0LL << none << 1 << found;
        // Listed before the first rescan, the launcher belongs to what that look records and is
        // not offered.
        QTest::newRow("in the Trash at launch") << true << true << false << 10LL << 0LL << none << -1 << QString();
        QTest::newRow("sweep off") << false << false << true << 10LL << 0LL << none << -1 << QString();
        QTest::newRow("nothing left behind") << true << false << true << -1LL << 0LL << none << -1 << QString();
        // 10 bytes fall below 11, so the record is dropped, yet the review still appears, empty
        // and with the notFound status. With nothing found at all, as in the row above, no review
        // appears.
        QTest::newRow("smaller than the minimum") << true << false << true << 10LL << 11LL << none << 0 << notFound;
        QTest::newRow("exactly the minimum") << true << false << true << 10LL << 10LL << none << 1 << found;
        // Blanks around the fragment and its case do not count: " EDITOR " still excludes Editor's
        // leftover.
        QTest::newRow("excluded by name")
            << true << false << true << 10LL << 0LL << QStringList{" EDITOR "} << 0 << notFound;
        // Were a blank fragment trimmed and then matched, the empty text would occur in every name
        // and exclude everything; it has to be ignored.
        QTest::newRow("blank fragment") << true << false << true << 10LL << 0LL << QStringList{"  "} << 1 << found;
    }

    void arrivals()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, atLaunch);
        QFETCH(bool, viaEvents);
        QFETCH(qint64, leftoverBytes);
        QFETCH(qint64, minimumBytes);
        QFETCH(QStringList, fragments);
        QFETCH(int, reviewed);
        QFETCH(QString, status);

        SweepFixture s;
        s.setSweep(enabled, minimumBytes, fragments);
        const TrashRecord editor = s.trashed(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
        if (leftoverBytes >= 0) s.leaves(QStringLiteral("org.example.Editor"), leftoverBytes);
        if (atLaunch) s.trash->append(editor);
        s.rescan(true); // the first look only records what is there
        if (!atLaunch) s.trash->append(editor);
        // Clears what the first look may have written, so that the status compared below is the
        // sweep's own.
        s.store.setStatusMessage(QString());
        QSignalSpy presented(&s.store, &ZavikStore::appSweepReviewPresented);

        if (viaEvents)
            s.eventsFor({editor});
        else
            s.rescan(true);
        s.rescan(true); // offered once only

        QCOMPARE(presented.size(), reviewed < 0 ? 0 : 1);
        QCOMPARE(s.store.appSweepReview().has_value(), reviewed >= 0);
        QCOMPARE(s.store.statusMessage(), status);
        if (reviewed < 0) return;
        QCOMPARE(s.store.appSweepReview()->records.size(), reviewed);
        QCOMPARE(s.store.appSweepReview()->appName, std::optional<QString>(QStringLiteral("Editor")));
        QCOMPARE(s.store.appSweepReview()->appIconURL, std::optional<QUrl>(editor.url));
    }

    // A launcher put back and trashed again is offered again; one whose scan the next event cancelled is not.
    void offeredOncePerStay()
    {
        SweepFixture s;
        s.setSweep(true);
        const TrashRecord editor = s.trashed(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
        s.leaves(QStringLiteral("org.example.Editor"), 10);
        s.rescan(true);
        s.trash->append(editor);
        const zavik::CancellationToken cancelled;
        s.store.appSweepTrashMonitor().scheduleEventRefresh(zavik::urlPath(editor.url));
        s.store.handleAppSweepTrashChange(cancelled);
        // Cancelled after the call but before runAll, so the queued work meets a cancelled token.
        // The launcher counts as seen all the same, which is why the rescan below does not offer
        // it.
        cancelled.cancel();
        s.runAll();
        QVERIFY(!s.store.appSweepReview());
        s.rescan(true);
        QVERIFY(!s.store.appSweepReview());

        s.trash->clear();
        // The store has to see the Trash without the launcher; without this rescan, putting it
        // back would look like the same stay.
        s.rescan(true);
        s.trash->append(editor);
        s.eventsFor({editor});
        QVERIFY(s.store.appSweepReview());
    }

    // Two launchers of one identifier, in the home Trash and a volume's, arrive together: one review, and
    // the rescan that follows the events offers neither again (a second review would drop the ticks).
    void sharedIdentifierOfferedOnce_data()
    {
        QTest::addColumn<bool>("viaEvents");
        QTest::newRow("named by events") << true;
        QTest::newRow("found by the rescan") << false;
    }
    void sharedIdentifierOfferedOnce()
    {
        QFETCH(bool, viaEvents);
        SweepFixture s;
        s.setSweep(true);
        const QString id = QStringLiteral("org.example.Editor");
        const TrashRecord home = s.trashed(id, QStringLiteral("Editor"));
        // The same file name in another Trash folder: two records with two paths but one
        // identifier.
        const TrashRecord volume = s.trashed(id, QStringLiteral("Editor"), QStringLiteral("stick/.Trash-1000"));
        s.leaves(id, 10);
        s.rescan(true);
        *s.trash = {home, volume};
        QSignalSpy presented(&s.store, &ZavikStore::appSweepReviewPresented);
        if (viaEvents)
            s.eventsFor({home, volume});
        else
            s.rescan(true);
        s.rescan(true);
        QCOMPARE(presented.size(), 1);
        QCOMPARE(s.store.appSweepReview()->records.size(), 1);
    }

    void fullScanFreshness()
    {
        SweepFixture s;
        s.store.refreshAppResidualRecordsNow(true, {});
        s.runAll();
        QCOMPARE(*s.fullScans, 1);
        // A full scan 600'000 old is still fresh and is not repeated; at 601'000 in all the third
        // refresh scans again.
        s.f.time.advance(600'000);
        s.store.refreshAppResidualRecordsNow(true, {});
        s.runAll();
        QCOMPARE(*s.fullScans, 1);
        s.f.time.advance(1'000);
        s.store.refreshAppResidualRecordsNow(true, {});
        s.runAll();
        QCOMPARE(*s.fullScans, 2);
    }

    // Of two refreshes in quick succession only the second publishes.
    void newestRefreshWins()
    {
        SweepFixture s;
        s.setSweep(true);
        const TrashRecord a = s.trashed(QStringLiteral("org.example.A"), QStringLiteral("A"));
        const TrashRecord b = s.trashed(QStringLiteral("org.example.B"), QStringLiteral("B"));
        s.leaves(QStringLiteral("org.example.A"), 10);
        s.leaves(QStringLiteral("org.example.B"), 10);
        s.store.refreshAppResidualRecordsNow(true, {{QStringLiteral("org.example.A"), a}});
        // Both refreshes are asked for before runAll lets queued work go, and both applications
        // have leftovers. A would therefore get its own review if the second call did not
        // supersede the first.
        s.store.refreshAppResidualRecordsNow(true, {{QStringLiteral("org.example.B"), b}});
        s.runAll();
        QVERIFY(s.store.appSweepReview());
        QCOMPARE(s.store.appSweepReview()->appName, std::optional<QString>(QStringLiteral("B")));
    }
};

QTEST_GUILESS_MAIN(TestStoreAppSweep)
#include "tst_store_app_sweep.moc"

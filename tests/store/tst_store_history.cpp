/*
 * Exercises the history side of a store: which logs a filter lets through, which change signals a
 * setter raises, and when the organization metrics are built anew. Small builders make logs with
 * chosen flags or times, the tests hand them over with setLogs, and the filtered result is read
 * back as positions in the input list. What counts as today depends on both the clock given to the
 * store and the time zone of the process. Tests that depend on the local day therefore pin the
 * zone before they build the fixture and keep it until the store is gone.
 */
#include "store/support_store_fixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

Q_DECLARE_METATYPE(OperationHistoryFilter)

namespace {

// The fixed 100 bytes enter the byte totals of the metrics test; a log whose size should be read
// from disk needs byteSize reset.
OperationLog logOf(OperationLogOutcome outcome, bool canUndo, bool canRedo)
{
    OperationLog log;
    log.outcome = outcome;
    log.canUndo = canUndo;
    log.canRedo = canRedo;
    log.byteSize = 100;
    log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/w/a.pdf"));
    log.destinationURL = QUrl::fromLocalFile(QStringLiteral("/w/Docs/a.pdf"));
    return log;
}

OperationLog logAt(const QDateTime &createdAt)
{
    OperationLog log = logOf(OperationLogOutcome::completed, true, false);
    log.createdAt = createdAt;
    return log;
}

QList<int> positionsIn(const QList<OperationLog> &all, const QList<OperationLog> &some)
{
    QList<int> positions;
    // indexOf yields -1 for a log that is not in all, so a stray result fails the comparison
    // instead of being dropped.
    for (const OperationLog &log : some)
        positions.append(int(all.indexOf(log)));
    return positions;
}

// The process's time zone for one test, put back afterwards.
struct TimeZone {
    // Runs before the constructor body overwrites TZ; a null value records that the variable was
    // not set.
    QByteArray previous = qgetenv("TZ");
    explicit TimeZone(const char *zone)
    {
        qputenv("TZ", zone);
        // The C library keeps the zone it parsed earlier until tzset makes it read TZ again.
        tzset();
    }
    ~TimeZone()
    {
        // An unset TZ must be unset again: an empty string would leave it defined, which the C
        // library treats differently from a missing one.
        if (previous.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous);
        tzset();
    }
};

} // namespace

class TestStoreHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filtersTheLogs_data()
    {
        QTest::addColumn<OperationHistoryFilter>("filter");
        QTest::addColumn<QList<int>>("expected");

        // 0 undoable, 1 undone, 2 locked, 3 failed, 4 skipped, 5 background with a snapshot, 6 interrupted
        QTest::newRow("all") << OperationHistoryFilter::all << QList<int>{0, 1, 2, 3, 4, 5, 6};
        QTest::newRow("background") << OperationHistoryFilter::background << QList<int>{5};
        // The filters overlap: the background log at position 5 is also undoable and has a
        // snapshot, so three of the narrower rows expect it.
        QTest::newRow("undoable") << OperationHistoryFilter::undoable << QList<int>{0, 5};
        QTest::newRow("redoable") << OperationHistoryFilter::redoable << QList<int>{1};
        // Logs 3, 4 and 6 have the same two false flags as log 2, yet only the completed one
        // counts as locked.
        QTest::newRow("locked") << OperationHistoryFilter::locked << QList<int>{2};
        QTest::newRow("snapshots") << OperationHistoryFilter::snapshots << QList<int>{5};
    }

    void filtersTheLogs()
    {
        QFETCH(OperationHistoryFilter, filter);
        QFETCH(QList<int>, expected);
        StoreFixture f;
        OperationLog background = logOf(OperationLogOutcome::completed, true, false);
        background.executionOrigin = OperationExecutionOrigin::background;
        background.snapshotID = QUuid::createUuid();
        const QList<OperationLog> logs{logOf(OperationLogOutcome::completed, true, false),
                                       logOf(OperationLogOutcome::completed, false, true),
                                       logOf(OperationLogOutcome::completed, false, false),
                                       logOf(OperationLogOutcome::failed, false, false),
                                       logOf(OperationLogOutcome::skipped, false, false),
                                       background,
                                       logOf(OperationLogOutcome::interrupted, false, false)};
        f.store->setLogs(logs);
        f.store->setHistoryFilter(filter);
        QCOMPARE(positionsIn(logs, f.store->filteredLogs()), expected);
    }

    // The local day, from its first second to its last, also across a clock change.
    void todayFollowsTheLocalDay_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("dayStart");
        QTest::addColumn<QDateTime>("nextDayStart");

        const auto utc = [](int month, int day, int hour) { return QDateTime(QDate(2026, month, day), QTime(hour, 0), Qt::UTC); };
        // Berlin is one hour ahead of UTC in winter, so the local 1 March starts at 23:00 UTC on
        // 28 February.
        QTest::newRow("winter day") << utc(3, 1, 9) << utc(2, 28, 23) << utc(3, 1, 23);
        // This local day has 23 hours, from 23:00 to 22:00 UTC; adding 24 hours to its start would
        // let in an hour of the next day.
        QTest::newRow("clocks go forward") << utc(3, 29, 12) << utc(3, 28, 23) << utc(3, 29, 22);
        // Here the day has 25 hours, from 22:00 to 23:00 UTC, and a fixed 24 hours would lose its
        // last one.
        QTest::newRow("clocks go back") << utc(10, 25, 12) << utc(10, 24, 22) << utc(10, 25, 23);
        QTest::newRow("just after midnight") << utc(3, 1, 23) << utc(3, 1, 23) << utc(3, 2, 23);
    }

    void todayFollowsTheLocalDay()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, dayStart);
        QFETCH(QDateTime, nextDayStart);
        // Declared before the fixture, so it is destroyed after it and the store never sees the
        // zone change back.
        const TimeZone berlin("Europe/Berlin");
        StoreFixture f([now](ZavikStoreDependencies &dependencies) { dependencies.now = [now] { return now; }; });
        // One second before the start and the next day's start itself must drop out: the day
        // includes its first instant and excludes its end.
        const QList<OperationLog> logs{logAt(dayStart.addSecs(-1)), logAt(dayStart), logAt(now),
                                       logAt(nextDayStart.addSecs(-1)), logAt(nextDayStart)};
        f.store->setLogs(logs);
        f.store->setHistoryFilter(OperationHistoryFilter::today);
        QCOMPARE(positionsIn(logs, f.store->filteredLogs()), QList<int>({1, 2, 3}));
    }

    void notifiesWithWhatItIsMadeFrom()
    {
        StoreFixture f;
        QSignalSpy filtered(f.store.get(), &ZavikStore::filteredLogsChanged);
        QSignalSpy metrics(f.store.get(), &ZavikStore::historicalOrganizationMetricsChanged);
        f.store->setLogs({logOf(OperationLogOutcome::completed, true, false)});
        // The counts are running totals. New logs raise both signals, a filter only the list's,
        // and a language only the metrics', which carry translated titles.
        QCOMPARE(filtered.size(), 1);
        QCOMPARE(metrics.size(), 1);
        f.store->setHistoryFilter(OperationHistoryFilter::locked);
        QCOMPARE(filtered.size(), 2);
        QCOMPARE(metrics.size(), 1);
        f.store->setAppLanguage(ZavikLanguage::japanese);
        QCOMPARE(filtered.size(), 2);
        QCOMPARE(metrics.size(), 2);
    }

    // What the cache key sees (count, first log, local day, language) rebuilds; nothing else does.
    void rebuildsTheMetricsOnlyWhenTheKeyChanges()
    {
        const TimeZone utc("UTC");
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.setAppLanguage(ZavikLanguage::english);
        // Without a size of its own the log counts what lies at its destination, read at build time.
        const QString destination = f.root.filePath(QStringLiteral("home/Documents/late.pdf"));
        OperationLog sized = logAt(f.time.now().addSecs(-3600));
        sized.byteSize.reset();
        sized.destinationURL = QUrl::fromLocalFile(destination);
        store.setLogs({sized});

        // This read fills the cache while the destination does not exist yet, which gives the
        // later reads a stale value to be recognized by.
        const HistoricalOrganizationMetrics first = store.historicalOrganizationMetrics();
        QCOMPARE(first.totalItems, 1);
        QCOMPARE(first.totalBytes, 0); // nothing there yet
        QFile file(destination);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(42, 'x'));
        file.close();
        QCOMPARE(store.historicalOrganizationMetrics(), first); // built once for two reads

        QList<OperationLog> flagged = store.logs();
        flagged[0].canRedo = true; // would leave the metrics, but the key does not look at flags
        store.setLogs(flagged);
        QCOMPARE(store.historicalOrganizationMetrics(), first);

        OperationLog newer = logAt(f.time.now());
        // Count and first log both change, so the metrics are rebuilt and the file is measured at
        // last: 42 bytes on disk plus the newer log's 100 make 142.
        store.setLogs({newer, sized});
        const HistoricalOrganizationMetrics second = store.historicalOrganizationMetrics();
        QCOMPARE(second.totalItems, 2);
        QCOMPARE(second.totalBytes, 142);
        QCOMPARE(second.todayItems, 2);

        store.setAppLanguage(ZavikLanguage::german);
        const HistoricalOrganizationMetrics german = store.historicalOrganizationMetrics();
        QCOMPARE(german.fileTypeStats.first().title, QStringLiteral("Dokumente"));
        // The earlier result is a value of its own and keeps its English title after the store has
        // rebuilt in German.
        QCOMPARE(second.fileTypeStats.first().title, QStringLiteral("Documents"));

        // Fifteen hours cross midnight only if the fixture's clock starts at 09:00 or later; the
        // logs stay the same, so the day alone forces this rebuild.
        f.time.advance(qint64(15) * 3600 * 1000); // past midnight
        const HistoricalOrganizationMetrics nextDay = store.historicalOrganizationMetrics();
        QCOMPARE(nextDay.todayItems, 0);
        QCOMPARE(nextDay.totalItems, 2);
    }

    void anEmptyHistoryIsCachedToo()
    {
        StoreFixture f;
        const HistoricalOrganizationMetrics empty = f.store->historicalOrganizationMetrics();
        QCOMPARE(empty.totalItems, 0);
        // The daily series has its seven entries even without a single log.
        QCOMPARE(empty.recentDailyStats.size(), 7);
        QCOMPARE(f.store->historicalOrganizationMetrics(), empty);
    }
};

QTEST_MAIN(TestStoreHistory)
#include "tst_store_history.moc"

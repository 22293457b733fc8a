/*
 * Drives a BackgroundRuleCoordinator along a fake clock and checks when it samples files and which
 * ones it hands on for rule evaluation. The harness is both its delegate and its surroundings:
 * events and scans go in, the coordinator asks for samples, which follow a script of sizes, and
 * hand-offs are noted with their time. Times are milliseconds since the start, so expected values
 * add up from the waits: 1400 after an event, 150 after a scan, 450 between two samples. Workers
 * and evaluations can be held open to test what happens meanwhile. The cache of recent hand-offs
 * is also tested by itself.
 */
#include "model/standardized_path.h"
#include "store/background_rule_coordinator.h"
#include "store/support_manual_time.h"

#include <QPromise>
#include <QtTest>

#include <limits>

using namespace zavik;

namespace {

using Sizes = QList<std::optional<qint64>>; // one per sample; the last repeats, none: unreadable

// What the coordinator handed on, and when (milliseconds since the start of the test).
struct HandOff {
    // Taken when the evaluation is asked for, not when it finishes.
    qint64 at = 0;
    QStringList names;
    QList<qint64> sizes;
};

// A coordinator on a fake clock whose samples follow a script per file name (a steady size 1 by default)
// and whose delegate notes every hand-off.
struct Harness : BackgroundRuleCoordinatorDelegate {
    ManualTime time{QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC)};
    QHash<QString, Sizes> scripts;
    QHash<QString, int> sampleCounts;
    QList<std::pair<qint64, QString>> samples; // when each file was sampled
    QList<HandOff> handOffs;
    bool automation = true;
    QSet<QString> selfPaths;
    bool holdWorkers = false; // sampling waits in `workers` until the test runs it
    QList<std::function<void()>> workers;
    std::optional<QPromise<void>> heldEvaluation; // set: the delegate's evaluation runs until finished
    bool holdEvaluations = false;
    // Declared last, so it is destroyed first, while the clock, the scripts and the delegate's
    // state it refers to still exist.
    std::unique_ptr<BackgroundRuleCoordinator> coordinator;

    explicit Harness(quint64 generation = 0)
    {
        BackgroundRuleCoordinator::Surroundings surroundings;
        surroundings.now = time.clock();
        surroundings.makeTimer = time.timers();
        // Unless held, work runs inside the call, so a test needs no threads and a sample carries
        // the very time at which its wait ended.
        surroundings.runInBackground = [this](std::function<void()> work) {
            if (holdWorkers)
                workers.append(std::move(work));
            else
                work();
        };
        surroundings.sample = [this](const QList<std::pair<QUrl, QUrl>> &filesAndFolders) {
            QList<std::optional<FileRecord>> found;
            for (const auto &[fileURL, folderURL] : filesAndFolders)
                found.append(sample(fileURL, folderURL));
            return found;
        };
        surroundings.generation = generation;
        // The harness passes itself as the delegate and the lambdas above keep `this`, so it must
        // stay at its address for as long as the coordinator lives.
        coordinator = std::make_unique<BackgroundRuleCoordinator>(*this, surroundings);
    }

    bool isBackgroundAutomationRunning() const override { return automation; }
    const QSet<QString> &pendingSelfGeneratedOperationPaths() const override { return selfPaths; }
    QFuture<void> evaluateBackgroundRules(const QList<FileRecord> &files, const CancellationToken &) override
    {
        HandOff handOff{elapsed(), {}, {}};
        for (const FileRecord &file : files) {
            handOff.names.append(file.name);
            handOff.sizes.append(file.byteSize);
        }
        handOffs.append(handOff);
        if (!holdEvaluations) return QtFuture::makeReadyFuture();
        // Replaces the promise of the evaluation before, so that one should be finished by then.
        // The returned future stays open until the test calls finish() on the new promise.
        heldEvaluation.emplace();
        heldEvaluation->start();
        return heldEvaluation->future();
    }

    std::optional<FileRecord> sample(const QUrl &fileURL, const QUrl &folderURL)
    {
        const QString name = fileURL.fileName();
        samples.append({elapsed(), name});
        const Sizes script = scripts.value(name, Sizes{1});
        const int index = sampleCounts[name]++;
        // Past the end of the script the index stays at the last entry: Sizes{5, 6} reads 5, 6, 6,
        // 6. An empty script gives index -1, for which value() returns no size, so the file counts
        // as unreadable.
        const std::optional<qint64> size = script.value(std::min<qsizetype>(index, script.size() - 1));
        if (!size) return std::nullopt;
        FileRecord record;
        record.url = fileURL;
        record.folderURL = folderURL;
        record.name = name;
        record.byteSize = *size;
        // The same date in every sample, so only the size can tell the coordinator that a file is
        // still changing.
        record.modifiedAt = QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC);
        return record;
    }

    // Has to repeat the start time given to `time`; otherwise every expected moment in the tests
    // shifts.
    qint64 elapsed() const { return QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC).msecsTo(time.now()); }
    static QUrl url(const QString &name) { return QUrl::fromLocalFile(QStringLiteral("/w/") + name); }
    static QString path(const QString &name) { return QStringLiteral("/w/") + name; }

    void event(const QString &name, MonitorEventKind kind = MonitorEventKind::changed,
               const QString &folder = QStringLiteral("/w"))
    {
        coordinator->schedule(url(name), QUrl::fromLocalFile(folder), kind, BackgroundRuleCoordinator::eventDelay);
    }
    void scan(const QStringList &names, ScanTrigger trigger = ScanTrigger::folderChange)
    {
        QList<FileRecord> records;
        for (const QString &name : names) {
            FileRecord record;
            // Only the URLs are filled in; name, size and date come later from sample().
            record.url = url(name);
            record.folderURL = QUrl::fromLocalFile(QStringLiteral("/w"));
            records.append(record);
        }
        coordinator->scheduleForScannedFiles(records, trigger);
    }
    // `at` is a moment, not a duration, and must not lie before the present one. The present
    // moment itself is allowed and advances the clock by 0.
    void advanceTo(qint64 at) { time.advance(at - elapsed()); }
    std::optional<qint64> firstSampleAt() const
    {
        return samples.isEmpty() ? std::nullopt : std::optional<qint64>(samples.first().first);
    }
};

// One step of a timeline: at `at` ms, an event for `name`, or a folder-change scan of it.
struct Step {
    qint64 at = 0;
    QString name;
    bool isScan = false;
};
using Steps = QList<Step>;

// Events from 0 up to and including `until`: everyFor(1300, 3900, a) gives 0, 1300, 2600 and 3900.
// The interval must be above zero, or the loop does not end.
Steps everyFor(qint64 interval, qint64 until, const QString &name)
{
    Steps steps;
    for (qint64 at = 0; at <= until; at += interval) steps.append({at, name, false});
    return steps;
}

} // namespace

// These types are columns of the data tables below, which QTest stores and fetches by metatype.
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(Sizes)
Q_DECLARE_METATYPE(ScanTrigger)

class TestBackgroundRuleCoordinator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both events mean the same file once the path is standardized: "/w/./a.txt" becomes
    // "/w/a.txt". The second replaces the first with its kind and its folder, which is
    // standardized as well, from "/other/../v" to "/v".
    void aPathHasOneCandidateTheLatest()
    {
        Harness h;
        h.event(QStringLiteral("a.txt"), MonitorEventKind::created, QStringLiteral("/w"));
        h.event(QStringLiteral("./a.txt"), MonitorEventKind::renamed, QStringLiteral("/other/../v"));
        QCOMPARE(h.coordinator->pendingCandidates().size(), 1);
        const BackgroundRuleEvaluationCandidate candidate = h.coordinator->pendingCandidates().value(Harness::path("a.txt"));
        QCOMPARE(candidate.kind, MonitorEventKind::renamed);
        QCOMPARE(candidate.folderURL, QUrl::fromLocalFile(QStringLiteral("/v")));
    }

    // When the first file of a quiet period is sampled.
    void theWaitFollowsTheRoads_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QSet<QString>>("selfPaths");
        QTest::addColumn<qint64>("firstSampleAt");
        const QString a = QStringLiteral("a.txt"), s = QStringLiteral("s.txt");
        // The events at 0, 1300, 2600 and 3900 each restart the wait before it runs out, so the
        // sample comes at 3900 + 1400 = 5300.
        QTest::newRow("events every 1.3 s: 1.4 s after the last")
            << everyFor(1300, 3900, a) << QSet<QString>() << qint64(5300);
        // Each event would push the sample back by another 1400 ms; the limit of 10 s, counted
        // from the first event, ends that.
        QTest::newRow("an event every second for a minute: at 10 s")
            << everyFor(1000, 60000, a) << QSet<QString>() << qint64(10000);
        // The scan at 500 would sample at 650, but the one at 600 moves this to 750. Both are
        // earlier than the 1400 that the event at 0 had set.
        QTest::newRow("scanned files in the event wait: 150 ms after the last")
            << Steps{{0, a, false}, {500, s, true}, {600, s, true}} << QSet<QString>() << qint64(750);
        // The only scanned file is one of the store's own operations, so nothing is queued and the
        // wait must not shrink to 650.
        QTest::newRow("scanned files all skipped: the event wait stands")
            << Steps{{0, a, false}, {500, s, true}} << QSet<QString>{Harness::path(s)} << qint64(1400);
        // The scan had brought the sample forward to 650; the event at 600 sets it to 600 + 1400 =
        // 2000.
        QTest::newRow("an event after the scan waits 1.4 s again")
            << Steps{{0, a, false}, {500, s, true}, {600, a, false}} << QSet<QString>() << qint64(2000);
    }
    void theWaitFollowsTheRoads()
    {
        QFETCH(Steps, steps);
        QFETCH(QSet<QString>, selfPaths);
        QFETCH(qint64, firstSampleAt);
        Harness h;
        h.selfPaths = selfPaths;
        for (const Step &step : steps) {
            h.advanceTo(step.at);
            if (step.isScan)
                h.scan({step.name});
            else
                h.event(step.name);
        }
        // Runs well past the last step, so that a sample that comes too late is still recorded and
        // shows up as a wrong time.
        h.advanceTo(steps.last().at + 20000);
        QCOMPARE(h.firstSampleAt(), std::optional<qint64>(firstSampleAt));
    }

    // Removed and own files never reach the delegate; the rest come in code-point order of the composed name.
    void aRunTakesTheQueueInPathOrder()
    {
        Harness h;
        const QString decomposedA = QStringLiteral("A\u0308.txt"), emoji = QStringLiteral("\U0001F600.txt"),
                      replacement = QStringLiteral("\uFFFD.txt");
        for (const QString &name : {emoji, QStringLiteral("z.txt"), replacement, decomposedA, QStringLiteral("B.txt"),
                                    QStringLiteral("a.txt"), QStringLiteral("own.txt")})
            h.event(name);
        h.event(QStringLiteral("gone.txt"), MonitorEventKind::removed);
        // Set only after the events, when own.txt could no longer be turned away on arrival; it
        // has to be dropped later, before the hand-off.
        h.selfPaths = {Harness::path(QStringLiteral("own.txt"))};
        h.advanceTo(5000);
        QCOMPARE(h.handOffs.size(), 1);
        // Composed, the decomposed name starts with U+00C4 and so sorts after "z"; uncomposed it
        // would start with "A" and come first. U+FFFD comes before U+1F600 by code point, while by
        // UTF-16 units the emoji's surrogate 0xD83D would go first. The names themselves are
        // handed on as they were spelled.
        QCOMPARE(h.handOffs.first().names, (QStringList{QStringLiteral("B.txt"), QStringLiteral("a.txt"),
                                                        QStringLiteral("z.txt"), decomposedA, replacement, emoji}));
        // The first sample at 1400 plus 450 ms to the second, which agrees with it.
        QCOMPARE(h.handOffs.first().at, 1850);
        QVERIFY(h.coordinator->queuedCandidates().isEmpty());
    }

    // A new file neither cancels a running run nor is lost: it forms the next run once this one ends.
    void aRunningRunFinishesAndTheNextFollows()
    {
        Harness h;
        h.holdEvaluations = true;
        h.event(QStringLiteral("a.txt"));
        h.advanceTo(1600); // sampling a
        h.event(QStringLiteral("b.txt"));
        h.advanceTo(1850);
        QCOMPARE(h.handOffs.size(), 1);
        QCOMPARE(h.handOffs.first().names, QStringList{QStringLiteral("a.txt")});
        h.advanceTo(4000); // b's wait passed while a is still being evaluated
        QCOMPARE(h.handOffs.size(), 1);
        QCOMPARE(h.coordinator->pendingCandidates().size(), 1);
        h.heldEvaluation->finish();
        // The end of the evaluation may reach the coordinator as a posted event, which has to be
        // delivered before the clock is asked again.
        QCoreApplication::sendPostedEvents();
        // The clock already stands at 4000, so this advances by 0 ms. Since b's own wait ended at
        // 3000, it must be sampled at this very moment and not after a fresh wait.
        h.advanceTo(4000);
        QCOMPARE(h.firstSampleAt(), std::optional<qint64>(1400));
        QCOMPARE(h.samples.last(), (std::pair<qint64, QString>(4000, QStringLiteral("b.txt"))));
        h.advanceTo(4450);
        QCOMPARE(h.handOffs.size(), 2);
        QCOMPARE(h.handOffs.last().names, QStringList{QStringLiteral("b.txt")});
    }

    // The reset falls between the start of a worker and its result. The worker still runs
    // afterwards, but its outcome must neither reach the delegate, nor requeue the file, nor mark
    // it as recently handed on.
    void aResetDuringSamplingHandsNothingOn()
    {
        Harness h;
        h.holdWorkers = true;
        h.event(QStringLiteral("a.txt"));
        h.advanceTo(1400);
        QCOMPARE(h.workers.size(), 1);
        h.coordinator->reset();
        // The list is emptied before the loop, so work that queues more work does not change the
        // list being walked.
        for (const auto &work : std::exchange(h.workers, {})) work();
        QCoreApplication::sendPostedEvents();
        h.advanceTo(30000);
        QVERIFY(h.handOffs.isEmpty());
        QVERIFY(!h.coordinator->isEvaluating());
        QVERIFY(h.coordinator->queuedCandidates().isEmpty());
        QVERIFY(h.coordinator->recentEvaluationCache().datesByPath.isEmpty());
    }

    // Sizes per sample (the modification date stays) and what reaches the delegate.
    void aFileIsHandedOnOnceSettled_data()
    {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<qint64>("handedOnAt"); // -1: never
        QTest::addColumn<qint64>("handedOnSize");
        QTest::addColumn<int>("sampleCount");
        QTest::newRow("5, 5: at the second sample") << Sizes{5, 5} << qint64(1850) << qint64(5) << 2;
        // Samples at 1400, 1850 and 2300 read 5, 6 and 6; the first equal pair is complete at
        // 2300.
        QTest::newRow("5, 6, 6: at the third") << Sizes{5, 6, 6} << qint64(2300) << qint64(6) << 3;
        // The unreadable sample does not erase the 5 before it: the third sample is compared with
        // that one and agrees.
        QTest::newRow("read, unreadable, equal: at the third")
            << Sizes{5, std::nullopt, 5} << qint64(2300) << qint64(5) << 3;
        // All five samples of the run fail, and the file is given up instead of requeued, so the
        // count stays at 5 up to the end.
        QTest::newRow("never readable: dropped") << Sizes{std::nullopt} << qint64(-1) << qint64(0) << 5;
        // The five samples from 1400 to 3200 all differ, so the file goes back into the queue for
        // 2000 ms. The next run reads 6 at 5200 and 6 again at 5650.
        QTest::newRow("growing, then 6, 6: requeued, handed on later")
            << Sizes{1, 2, 3, 4, 5, 6, 6} << qint64(5200 + 450) << qint64(6) << 7;
    }
    void aFileIsHandedOnOnceSettled()
    {
        QFETCH(Sizes, sizes);
        QFETCH(qint64, handedOnAt);
        QFETCH(qint64, handedOnSize);
        QFETCH(int, sampleCount);
        Harness h;
        h.scripts.insert(QStringLiteral("a.txt"), sizes);
        h.event(QStringLiteral("a.txt"));
        // Long enough for a wrongly repeated attempt to show up as extra samples or a second
        // hand-off.
        h.advanceTo(120000);
        QCOMPARE(h.samples.size(), sampleCount);
        QCOMPARE(h.handOffs.size(), handedOnAt < 0 ? 0 : 1);
        if (handedOnAt >= 0) {
            QCOMPARE(h.handOffs.first().at, handedOnAt);
            QCOMPARE(h.handOffs.first().sizes, QList<qint64>{handedOnSize});
        }
        // Only a file that was handed on enters the cache; a dropped one must not be skipped by a
        // later scan.
        QCOMPARE(h.coordinator->recentEvaluationCache().datesByPath.contains(Harness::path(QStringLiteral("a.txt"))),
                 handedOnAt >= 0);
        QVERIFY(h.coordinator->queuedCandidates().isEmpty());
    }

    // A file that never stops growing waits ever longer, up to a minute, and stays queued once.
    void aGrowingFileBacksOff()
    {
        Harness h;
        Sizes growing;
        // The sizes 1 to 199 outlast the test: at five samples a run, 400 s hold about 55. At the
        // end of the script the last size would repeat and the file would settle.
        for (qint64 size = 1; size < 200; ++size) growing.append(size);
        h.scripts.insert(QStringLiteral("a.txt"), growing);
        h.event(QStringLiteral("a.txt"));
        QList<qint64> gaps;
        for (qint64 at = 0; at <= 400000; at += 100) {
            h.advanceTo(at);
            // At each step the file is either queued or in the running run, never in both and
            // never lost.
            QCOMPARE(h.coordinator->queuedCandidates().size() + (h.coordinator->isEvaluating() ? 1 : 0), 1);
        }
        // A run takes five samples, so sample 5 opens the second run and sample 4 closed the
        // first; their distance is the back-off between them. It doubles from 2000 up to 32000,
        // and then 60000 replaces 64000.
        for (qsizetype i = 5; i < h.samples.size(); i += 5) gaps.append(h.samples.at(i).first - h.samples.at(i - 1).first);
        QCOMPARE(gaps.mid(0, 7), (QList<qint64>{2000, 4000, 8000, 16000, 32000, 60000, 60000}));
        QVERIFY(h.handOffs.isEmpty());
    }

    // The 450 ms between samples is waited once for the whole run: 200 files take two samples
    // each, 400 in all, and leave in one hand-off at 1850. Waiting file by file would take 90 s.
    void manySettledFilesShareTheirWaits()
    {
        Harness h;
        for (int i = 0; i < 200; ++i) h.event(QStringLiteral("f%1.txt").arg(i));
        h.advanceTo(10000);
        QCOMPARE(h.handOffs.size(), 1);
        QCOMPARE(h.handOffs.first().names.size(), 200);
        QCOMPARE(h.handOffs.first().at, 1850);
        QCOMPARE(h.samples.size(), 400);
    }

    // The scan road skips a file handed on less than 8 s before and forgets it after.
    void theScanRoadSkipsRecentFiles_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<ScanTrigger>("trigger");
        QTest::addColumn<bool>("automation");
        QTest::addColumn<bool>("queued");
        QTest::newRow("7.9 s: skipped") << qint64(7900) << ScanTrigger::folderChange << true << false;
        // The limit itself already counts as over: at exactly 8000 ms the file is queued and its
        // cache entry removed.
        QTest::newRow("8.0 s: queued") << qint64(8000) << ScanTrigger::folderChange << true << true;
        // In this row and the next the entry is 9 s old and would no longer hold the file back, so
        // the trigger or the switched-off automation must be what stops it. The entry then stays
        // in the cache.
        QTest::newRow("another trigger") << qint64(9000) << ScanTrigger::manual << true << false;
        QTest::newRow("automation off") << qint64(9000) << ScanTrigger::folderChange << false << false;
    }
    void theScanRoadSkipsRecentFiles()
    {
        QFETCH(qint64, age);
        QFETCH(ScanTrigger, trigger);
        QFETCH(bool, automation);
        QFETCH(bool, queued);
        Harness h;
        h.event(QStringLiteral("a.txt"));
        // The file is handed on at 1850, and its age in the cache counts from there.
        h.advanceTo(1850);
        QCOMPARE(h.handOffs.size(), 1);
        h.advanceTo(1850 + age);
        h.automation = automation;
        h.scan({QStringLiteral("a.txt")}, trigger);
        QCOMPARE(h.coordinator->pendingCandidates().size(), queued ? 1 : 0);
        QCOMPARE(h.coordinator->recentEvaluationCache().datesByPath.contains(Harness::path(QStringLiteral("a.txt"))),
                 !queued);
    }

    // Entries leave the cache only when a record() prunes, which happens above 10000 entries or
    // once 10 s have passed since the last pruning.
    void theCacheStaysBounded()
    {
        const QDateTime now(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);
        RecentEvaluationCache cache;
        for (int i = 0; i < 10000; ++i)
            cache.datesByPath.insert(QStringLiteral("/w/%1").arg(i), now.addMSecs(-20000 + i));
        // Only 5 s ago, so it is the count of 10001 that makes the next record() prune. "/w/0",
        // the oldest, leaves, while others almost 20 s old stay.
        cache.lastPrunedAt = now.addSecs(-5);
        cache.record({QStringLiteral("/w/new")}, now);
        QCOMPARE(cache.datesByPath.size(), 10000);
        QVERIFY(!cache.datesByPath.contains(QStringLiteral("/w/0")));
        QVERIFY(cache.datesByPath.contains(QStringLiteral("/w/new")));
        QCOMPARE(cache.lastPrunedAt, std::optional<QDateTime>(now));

        // Under the maximum and within the interval, nothing is pruned, not even old entries.
        cache.datesByPath.insert(QStringLiteral("/w/old"), now.addSecs(-60));
        // With "/w/old" added and two removed, 9999 entries are left; "/w/newer" brings them to
        // exactly 10000, which is still allowed.
        cache.datesByPath.remove(QStringLiteral("/w/1"));
        cache.datesByPath.remove(QStringLiteral("/w/2"));
        cache.record({QStringLiteral("/w/newer")}, now.addSecs(9));
        QVERIFY(cache.datesByPath.contains(QStringLiteral("/w/old")));
        cache.record({QStringLiteral("/w/newest")}, now.addSecs(10));
        QVERIFY(!cache.datesByPath.contains(QStringLiteral("/w/old")));
        // Its date is 10.001 s before `now`, so at this pruning it is 20.001 s old and still kept,
        // while "/w/old" at 70 s is not.
        QVERIFY(cache.datesByPath.contains(QStringLiteral("/w/9999")));

        // A run hands on more files than the cache keeps: they go in together, the oldest entries leave
        // first, and what stays is the maximum, all of the run's newest.
        QStringList run;
        for (int i = 0; i < 15000; ++i)
            run.append(QStringLiteral("/w/run-%1").arg(i));
        // All 15000 share one date, so which 10000 of them stay is left open; "/w/newest", one
        // second older, has to go before any of them.
        cache.record(run, now.addSecs(11));
        QCOMPARE(cache.datesByPath.size(), 10000);
        QVERIFY(!cache.datesByPath.contains(QStringLiteral("/w/newest")));
        QVERIFY(std::ranges::all_of(cache.datesByPath.keys(),
                                    [](const QString &path) { return path.startsWith(u"/w/run-"); }));
    }

    // Scheduling raises the generation by one, which takes the highest quint64 to 0. The hand-off
    // shows that work started under 0 still counts as current, although the number is lower than
    // the one before.
    void theGenerationWraps()
    {
        Harness h(std::numeric_limits<quint64>::max());
        h.event(QStringLiteral("a.txt"));
        QCOMPARE(h.coordinator->generation(), quint64(0));
        h.advanceTo(5000);
        QCOMPARE(h.handOffs.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundRuleCoordinator)
#include "tst_background_rule_coordinator.moc"

// Plan refresh through the store: 100,000 records x 30 rules, 5,000 local tag assignments and a content index
// of 16,000,000 characters. The store's timer and worker are driven by hand so that each part is timed on
// its own: the worker of a full refresh and of a cache hit against bare RuleEngine::buildPlans on the same
// inputs in the same run, and the GUI-thread time of a refresh from the snapshot to the model update. Then
// the same files made on disk: a first scan of them and the full refresh of their plans together, against
// `find` listing the tree with each entry's size and time. ZAVIK_BENCH_TREE names a folder that keeps that
// tree for later runs (made there when it does not exist yet). Build in Release.

#include "engine/plan_satisfaction.h"
#include "model/tag_names_by_url.h"
#include "bench_report.h"
#include "bench_tree.h"
#include "engine_workload.h"
#include "platform/memory_key_store.h"
#include "scanning/file_scanner.h"
#include "scanning/scan_reconciler.h"
#include "store/zavik_store.h"
#include "workload_tree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <thread>

using bench::msSince;
using bench::report;

namespace {

constexpr int rounds = 5;
constexpr int tagAssignmentCount = 5000;
constexpr qsizetype contentCharacters = 16'000'000;
constexpr qsizetype contentEntryCharacters = 1000;

struct Scheduling {
    QList<std::function<void()>> timers;
    QList<std::function<void()>> workers;
};

// Local tags on every twentieth file, named as the workload's tag conditions and actions name them.
void addTags(ZavikStore &store, const QList<FileRecord> &files)
{
    QList<ZavikTag> tags;
    for (const char *name : {"Urgent", "Key", "Chat", "Fresh", "Tiny"})
        tags.append({QUuid::createUuid(), QString::fromLatin1(name), ZavikTagColor::teal});
    QList<FileTagAssignment> assignments;
    for (int i = 0; i < tagAssignmentCount; ++i)
        assignments.append({QUuid::createUuid(), files.at(i * 20 % files.size()).url, tags.at(i % tags.size()).id});
    store.setTags(tags);
    store.setFileTagAssignments(assignments);
}

ContentSearchIndex makeContentIndex(const QList<FileRecord> &files)
{
    std::mt19937 random(7);
    ContentSearchIndex index;
    const qsizetype entries = contentCharacters / contentEntryCharacters;
    for (qsizetype i = 0; i < entries; ++i) {
        QString text(contentEntryCharacters, Qt::Uninitialized);
        for (QChar &c : text)
            c = QLatin1Char(char('a' + random() % 26));
        index.insert(files.at(i * 6 % files.size()).url, text);
    }
    return index;
}

struct RefreshTimes {
    double worker = 0;
    double gui = 0;
};

// One refresh with the worker on its own thread: the GUI thread's share is the request, the snapshot with
// the worker's start, and the publication.
RefreshTimes timedRefresh(ZavikStore &store, Scheduling &scheduling)
{
    RefreshTimes times;
    QElapsedTimer timer;
    timer.start();
    store.refreshPlans();
    for (const auto &fire : std::exchange(scheduling.timers, {}))
        fire();
    times.gui += msSince(timer);
    const QList<std::function<void()>> work = std::exchange(scheduling.workers, {});
    std::thread worker([&work, &times] {
        QElapsedTimer clock;
        clock.start();
        for (const auto &job : work)
            job();
        times.worker = msSince(clock);
    });
    worker.join();
    timer.restart();
    QCoreApplication::sendPostedEvents();
    times.gui += msSince(timer);
    return times;
}

// `find` listing every entry below `root` with its size and modification time, the facts a scan reads of
// every file (a bare `find` reads no entry's status at all), its output thrown away; the milliseconds it took.
double timedFind(const QString &root,
                 const QStringList &printing = {QStringLiteral("-printf"), QStringLiteral("%s %T@ %p\n")})
{
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    find.start(QStringLiteral("find"), QStringList{root} + printing);
    find.waitForFinished(-1);
    return msSince(timer);
}

struct TreeTimes {
    double scan = 1e300;
    double plans = 1e300;
    double find = 1e300;
    double bareFind = 1e300;
    qsizetype records = 0;
    qsizetype published = 0;
};

// The workload's files on disk below one watched folder: a first scan as a fresh process makes it, and a
// full refresh of the plans from its records with an engine made for it, against `find` over the same tree
// (best of the rounds each, `find` in turn with the scan).
TreeTimes timedTree(ZavikStore &store, Scheduling &scheduling, const QList<FileRecord> &files,
                    QList<OrganizationRule> rules)
{
    QTemporaryDir directory;
    const QString root = benchTreeRoot(directory);
    bench::makeWorkloadTree(root, files);
    const QList<MonitoredFolder> folders{MonitoredFolder::transient(QUrl::fromLocalFile(root))};
    store.setExclusions(bench::treeExclusions(root));
    timedFind(root); // the kernel's caches warmed for every measurement alike
    TreeTimes times;
    for (int round = 0; round < rounds; ++round) {
        times.find = std::min(times.find, timedFind(root));
        times.bareFind = std::min(times.bareFind, timedFind(root, {}));
        // Nothing of the round before is used again: another rule and another content index.
        rules.first().name = QStringLiteral("Rule 1, tree round %1").arg(round);
        store.setRules(rules);
        ContentSearchIndex content;
        content.insert(files.first().url, QStringLiteral("tree round %1").arg(round));
        store.setContentSearchIndex(content);
        SourceApplicationCache answers;
        const FileScanner scanner(GitTrackedFiles{}, &answers);
        DirectorySnapshotCache cache;
        QElapsedTimer timer;
        timer.start();
        ScanResult scanned = ScanReconciler::scanFolders(folders, &cache, true, {}, {}, &scanner);
        const double scanMs = msSince(timer);
        times.records = scanned.files.size();
        store.setFiles(std::move(scanned.files));
        const RefreshTimes refresh = timedRefresh(store, scheduling);
        if (scanMs + refresh.worker < times.scan + times.plans) {
            times.scan = scanMs;
            times.plans = refresh.worker;
        }
        times.published = store.plans().size();
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    Scheduling scheduling;
    ZavikStoreDependencies dependencies;
    dependencies.dataDirectory = data.path();
    dependencies.keyStore = std::make_shared<zavik::MemoryKeyStore>();
    dependencies.now = [] { return bench::workloadNow(); };
    dependencies.runLater = [&scheduling](std::chrono::milliseconds, std::function<void()> action) {
        scheduling.timers.append(std::move(action));
    };
    dependencies.runInBackground = [&scheduling](std::function<void()> work) {
        scheduling.workers.append(std::move(work));
    };
    ZavikStore store(std::move(dependencies));

    const QList<FileRecord> files = bench::makeFiles();
    QList<OrganizationRule> rules = bench::makeRules();
    store.setFiles(files);
    store.setRules(rules);
    store.setExclusions(bench::makeExclusions());
    addTags(store, files);
    store.setContentSearchIndex(makeContentIndex(files));

    // Baseline: the engine alone over the same inputs, made once outside the timing.
    const ZavikStore::PlanRefreshSnapshot snapshot = store.planRefreshSnapshot();
    const RuleEngine engine(snapshot.contentSearchIndex,
                            zavik::tagNamesByURL(snapshot.fileTagAssignments, snapshot.tags),
                            snapshot.duplicateFileURLs, snapshot.language, [] { return bench::workloadNow(); });
    double bareMs = 0;
    qsizetype planCount = 0;
    // Best of the rounds for each kind of work; a full refresh follows a change of one rule's name. The three
    // take turns within a round, so that a machine busy with other work slows each of them alike.
    RefreshTimes full{1e300, 1e300};
    RefreshTimes hit{1e300, 1e300};
    for (int round = 0; round < rounds; ++round) {
        // On a thread of its own, as the refresh's worker runs, so that both allocate alike.
        double ms = 0;
        std::thread bare([&] {
            QElapsedTimer timer;
            timer.start();
            const QList<OrganizationPlan> plans =
                engine.buildPlans(snapshot.files, snapshot.rules, snapshot.exclusions, true, false);
            ms = msSince(timer);
            planCount = plans.size();
        });
        bare.join();
        if (round == 0 || ms < bareMs) bareMs = ms;

        rules.first().name = QStringLiteral("Rule 1, round %1").arg(round);
        store.setRules(rules);
        const RefreshTimes built = timedRefresh(store, scheduling);
        const RefreshTimes reused = timedRefresh(store, scheduling);
        full = {std::min(full.worker, built.worker), std::min(full.gui, built.gui)};
        hit = {std::min(hit.worker, reused.worker), std::min(hit.gui, reused.gui)};
    }

    std::printf("files %lld, rules %lld, plans built %lld, plans published %lld\n", static_cast<long long>(files.size()),
                static_cast<long long>(rules.size()), static_cast<long long>(planCount),
                static_cast<long long>(store.plans().size()));
    std::printf("bare buildPlans %.1f ms; refresh worker: full %.1f ms, cache hit %.1f ms; GUI thread: full %.2f ms, "
                "cache hit %.2f ms (best of %d)\n",
                bareMs, full.worker, hit.worker, full.gui, hit.gui, rounds);
    const double fullRatio = full.worker / bareMs;
    const double hitRatio = hit.worker / bareMs;
    report("full refresh worker / bare buildPlans", fullRatio, "x", "<= 1.3x", fullRatio <= 1.3);
    report("cache hit worker / bare buildPlans", hitRatio, "x", "<= 0.2x", hitRatio <= 0.2);
    report("GUI thread per full refresh", full.gui, " ms", "< 16 ms", full.gui < 16);
    report("GUI thread per cache hit", hit.gui, " ms", "< 16 ms", hit.gui < 16);

    const TreeTimes tree = timedTree(store, scheduling, files, rules);
    std::printf(
        "real tree: %lld records scanned in %.1f ms, %lld plans published from them in %.1f ms; find with sizes "
        "and times %.1f ms, bare find %.1f ms (best of %d)\n",
        static_cast<long long>(tree.records), tree.scan, static_cast<long long>(tree.published), tree.plans, tree.find,
        tree.bareFind, rounds);
    const double treeRatio = (tree.scan + tree.plans) / tree.find;
    report("scan and plans of a real tree / find", treeRatio, "x", "<= 2.5x", treeRatio <= 2.5);

    const int met =
        int(fullRatio <= 1.3) + int(hitRatio <= 0.2) + int(full.gui < 16) + int(hit.gui < 16) + int(treeRatio <= 2.5);
    std::printf("plan_refresh: %d of 5 targets (target 5 of 5): %s\n", met, met == 5 ? "met" : "missed");
    return 0;
}

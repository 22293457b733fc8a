// Undo and redo of one 2,000-file execution in 20 folders through the store, with 12,000 logs in the
// history: from the request until the results are applied and saved, against a bare
// renameat2(RENAME_NOREPLACE) loop moving fresh copies back in the same run. A 1 ms heartbeat on the GUI
// thread measures its longest stall. Five rounds, each in a home of its own; the verdict takes their median.

#include "bench_report.h"
#include "bench_home.h"
#include "gui_stall.h"
#include "platform/memory_key_store.h"
#include "store/zavik_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int fileCount = 2'000;
constexpr int folderCount = 20;
constexpr int historyLogCount = 10'000; // with the batch's logs, 10,000 completed and 2,000 failed
constexpr int failedLogCount = 2'000;
constexpr int rounds = 5;

using bench::fileName;
using bench::writeFile;

// Runs the request and the event loop until its results are applied and saved. The bench waits for the
// last save on a thread of its own: the app never blocks its GUI thread on a save while it runs, and
// the heartbeat must not count the bench's own wait as a stall.
double timed(ZavikStore &store, void (ZavikStore::*request)())
{
    // Each request starts from a quiet store: the refresh scan that ends the one before is not its work.
    while (store.isScanning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QElapsedTimer timer;
    timer.start();
    (store.*request)();
    while (store.isUndoRedoInFlight())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::atomic<bool> saved = false;
    std::thread flush([&] {
        store.stateStore().flushPendingSaves();
        saved = true;
    });
    while (!saved) // the 1 ms heartbeat wakes the loop
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    flush.join();
    return bench::msSince(timer);
}

bench::Round run()
{
    const bench::BenchHome home;
    const QDir &root = home.root;
    const double bare = bench::bareRenames(root, fileCount, folderCount, false);

    const QString downloads = root.filePath(QStringLiteral("home/Downloads"));
    QDir().mkpath(downloads);
    QList<OrganizationPlan> plans;
    for (int i = 0; i < fileCount; ++i) {
        const QString folder = root.filePath(QStringLiteral("home/Sorted/d%1/").arg(i % folderCount));
        QDir().mkpath(folder);
        writeFile(downloads + QLatin1Char('/') + fileName(i));
        OrganizationPlan plan;
        plan.file.url = plan.sourceURL = QUrl::fromLocalFile(downloads + QLatin1Char('/') + fileName(i));
        plan.file.name = fileName(i);
        plan.destinationURL = QUrl::fromLocalFile(folder + fileName(i));
        plans.append(plan);
    }

    ZavikStoreDependencies dependencies;
    dependencies.dataDirectory = root.filePath(QStringLiteral("data"));
    dependencies.keyStore = std::make_shared<zavik::MemoryKeyStore>();
    ZavikStore store(std::move(dependencies));
    store.operationLedgerStore().appendAsynchronously(bench::historyLogs(historyLogCount, failedLogCount, false));
    store.operationLedgerStore().waitForPendingAppends();
    store.startUp();
    while (store.logs().size() < historyLogCount)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const QUuid batch = QUuid::createUuid();
    const auto logs = store.organizer().apply(plans, QUuid::createUuid(), batch);
    if (!logs) qFatal("the execution failed");
    store.recordOperationLogs(*logs, OperationExecutionOrigin::manual, batch);
    store.prepareForTermination();

    bench::GuiStallMeter stalls;
    stalls.start();
    const double undo = timed(store, &ZavikStore::undoLast);
    const qsizetype undone = std::ranges::count_if(store.logs(), &OperationLog::canRedo);
    const double redo = timed(store, &ZavikStore::redoLast);
    stalls.stop();
    const qsizetype redone = fileCount - std::ranges::count_if(store.logs(), &OperationLog::canRedo);

    bench::Round round;
    round.ratio = std::max(undo, redo) / bare;
    round.longestStall = stalls.longest();
    round.complete = undone == fileCount && redone == fileCount;
    std::printf("history %lld logs; undone %lld, redone %lld\n", static_cast<long long>(store.logs().size()),
                static_cast<long long>(undone), static_cast<long long>(redone));
    std::printf("bare renames %.1f ms; undo %.1f ms (%.2fx); redo %.1f ms (%.2fx); longest stall %.1f ms\n\n", bare,
                undo, undo / bare, redo, redo / bare, round.longestStall);
    return round;
}

} // namespace

// A single round of 2,000 renames takes a few tens of milliseconds, so one busy moment of the machine moves
// its ratio by a whole unit: the verdict takes the median of several rounds, each against its own baseline.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::reportMedianOfRounds("undo", rounds, 3, run);
    return 0;
}

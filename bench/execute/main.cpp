// One execution of 2,000 moves through the store: preparation, the transfer route, recording and the
// ledger, against a bare renameat2(RENAME_NOREPLACE) loop moving fresh copies to the same names in the same
// run, until the file list holds the moved files and the ledger is drained. The store holds 12,000 logs
// and watches Downloads and 20 destination folders; a tenth of the names are taken on disk. A 1 ms
// heartbeat on the GUI thread measures its longest stall.
//
// A round is about 100 ms of file-system work on a shared machine, and the bare loop alone swings between
// two speeds from one run to the next, so five rounds are run, each in a home of its own with its own
// bare loop; the verdict takes the median of the rounds' ratios and the longest stall of all of them.

#include "bench_home.h"
#include "bench_report.h"
#include "gui_stall.h"
#include "platform/memory_key_store.h"
#include "store/continue_in.h"
#include "store/zavik_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int fileCount = 2'000;
constexpr int destinationCount = 20;
constexpr int completedLogCount = 10'000;
constexpr int otherLogCount = 2'000;

constexpr int rounds = 5;

using bench::fileName;
using bench::writeFile;

bench::Round run()
{
    const bench::BenchHome home;
    const QDir &root = home.root;
    const double bare = bench::bareRenames(root, fileCount, destinationCount, true);

    const QString downloads = root.filePath(QStringLiteral("home/Downloads"));
    QDir().mkpath(downloads);
    QList<MonitoredFolder> folders;
    MonitoredFolder watchedDownloads;
    watchedDownloads.url = QUrl::fromLocalFile(downloads);
    folders.append(watchedDownloads);
    for (int d = 0; d < destinationCount; ++d) {
        const QString destination = root.filePath(QStringLiteral("home/Sorted/d%1").arg(d));
        QDir().mkpath(destination);
        MonitoredFolder folder;
        folder.url = QUrl::fromLocalFile(destination);
        folders.append(folder);
    }
    QList<OrganizationPlan> plans;
    for (int i = 0; i < fileCount; ++i) {
        const QString source = downloads + QLatin1Char('/') + fileName(i);
        const QString destination = root.filePath(QStringLiteral("home/Sorted/d%1/").arg(i % destinationCount)) + fileName(i);
        writeFile(source);
        if (i % 10 == 0) writeFile(destination); // taken
        OrganizationPlan plan;
        plan.file.url = QUrl::fromLocalFile(source);
        plan.file.name = fileName(i);
        plan.file.byteSize = 17;
        plan.sourceURL = plan.file.url;
        plan.destinationURL = QUrl::fromLocalFile(destination);
        plans.append(plan);
    }

    ZavikStoreDependencies dependencies;
    dependencies.dataDirectory = root.filePath(QStringLiteral("data"));
    dependencies.keyStore = std::make_shared<zavik::MemoryKeyStore>();
    // The folders were made a moment ago; seen from two days on, the new-folder guard lets them through.
    dependencies.now = [] { return QDateTime::currentDateTimeUtc().addDays(2); };
    ZavikStore store(std::move(dependencies));
    store.operationLedgerStore().appendAsynchronously(bench::historyLogs(completedLogCount + otherLogCount, otherLogCount, true));
    store.operationLedgerStore().waitForPendingAppends();
    store.startUp();
    store.setFolders(folders);
    while (store.logs().size() < completedLogCount + otherLogCount)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    bench::GuiStallMeter stalls;
    stalls.start();

    QElapsedTimer total;
    total.start();
    const double guiStart = bench::threadMilliseconds();
    const QUuid batch = QUuid::createUuid();
    qsizetype executed = 0;
    double preparedAt = 0;
    double appliedAt = 0;
    bool done = false;
    zavik::continueIn(&store, store.prepareExecutionPlans(plans, PlanConflictDetector::Strategy::autoRename),
                      [&](PreparedExecutionPlans prepared) {
                          preparedAt = double(total.nsecsElapsed()) / 1e6;
                          store.beginOperationBatch(batch, std::nullopt, OperationExecutionOrigin::background,
                                                    plans.size(), prepared.skipped);
                          zavik::continueIn(&store,
                                            store.applyTransfers(prepared.executable, std::nullopt, batch,
                                                                 OperationExecutionOrigin::background),
                                            [&](ZavikStore::ExecutionResult result) {
                                                executed = result ? result->size() : -1;
                                                appliedAt = double(total.nsecsElapsed()) / 1e6;
                                                done = true;
                                            });
                      });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The moved files are read again off the GUI thread: the run is over once the file list holds them.
    while (store.files().size() < executed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double listedAt = double(total.nsecsElapsed()) / 1e6;
    stalls.stop();
    const double longestStall = stalls.longest();
    const double guiTime = bench::threadMilliseconds() - guiStart;
    store.prepareForTermination(); // the ledger drained
    const double elapsed = double(total.nsecsElapsed()) / 1e6;
    const auto written = store.operationLedgerStore().outcomeCounts(batch);

    bench::Round round;
    round.ratio = elapsed / bare;
    round.longestStall = longestStall;
    round.complete = executed == fileCount;
    std::printf("plans %d, executed %lld, written to the ledger %d, history %lld\n", fileCount,
                static_cast<long long>(executed), written.completed + written.failed + written.skipped,
                static_cast<long long>(store.logs().size()));
    std::printf("prepared after %.1f ms, applied and recorded after %.1f ms, files listed after %.1f ms, ledger "
                "drained after %.1f ms\n",
                preparedAt, appliedAt, listedAt, elapsed);
    std::printf("bare renames %.1f ms (%.1f us each); store %.1f ms; GUI thread %.1f ms; longest stall %.1f ms\n",
                bare, bare * 1000 / fileCount, elapsed, guiTime, longestStall);
    std::printf("round: %.2fx\n\n", round.ratio);
    return round;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::reportMedianOfRounds("execute", rounds, 6, run);
    return 0;
}

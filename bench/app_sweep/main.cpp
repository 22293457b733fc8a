// The application sweep on a busy Trash: 2,000 Trash records, then 100 launchers trashed at once.
//  - the longest GUI-thread stall from the Trash monitor's call to the review being shown (target < 16 ms).
// The leftover scans are the store's real ones, on the benchmark's own empty home.

#include "bench_home.h"
#include "bench_report.h"
#include "gui_stall.h"
#include "platform/memory_key_store.h"
#include "store/zavik_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int recordCount = 2000;
constexpr int launcherCount = 100;

// Pumps the GUI thread's events instead of blocking on a future, so that work answered to this
// thread can run. A pass ends after 5 ms or when no event is left, and the condition is tested
// before each one. There is no timeout: a condition that stays false loops forever.
void runUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bench::BenchHome home;
    const QString files = home.root.filePath(QStringLiteral("xdg/Trash/files/"));
    QDir().mkpath(files);
    QList<TrashRecord> trash;
    for (int i = 0; i < recordCount; ++i) {
        const QString name = bench::fileName(i);
        bench::writeFile(files + name);
        trash.append({QUrl::fromLocalFile(files + name), name, 17, 1});
    }
    // The launchers' files are written now, but their records are kept apart from the first 2,000,
    // so that the baseline scan doesn't list them.
    QList<TrashRecord> arrivals;
    for (int i = 0; i < launcherCount; ++i) {
        const QString name = QStringLiteral("org.example.App%1.desktop").arg(i);
        bench::writeFile(files + name, "[Desktop Entry]\nType=Application\nName=App " + QByteArray::number(i) +
                                           "\nExec=/opt/app" + QByteArray::number(i) + "/run %U\n");
        arrivals.append({QUrl::fromLocalFile(files + name), name, 200, 1});
    }

    // Shared with the scan callback below, so that appending to it later changes what the next
    // scan returns: 2,000 records at first, 2,100 once the launchers are added.
    auto listed = std::make_shared<QList<TrashRecord>>(trash);
    ZavikStoreDependencies dependencies;
    dependencies.dataDirectory = home.root.filePath(QStringLiteral("data"));
    dependencies.keyStore = std::make_shared<zavik::MemoryKeyStore>();
    dependencies.scanTrash = [listed](const zavik::CancellationToken &) { return TrashScanResult{*listed, {}}; };
    // Every launcher left one leftover behind, so that the review holds them all.
    dependencies.appResidualScanner = [](const std::optional<QList<AppResidualScanTarget>> &targets,
                                         const zavik::CancellationToken &) {
        QList<AppResidualRecord> found;
        // One record per target, built without looking at the disk; a call without targets finds
        // nothing. The final check relies on this one-to-one match, as it expects exactly 100
        // records in the review.
        for (const AppResidualScanTarget &target : targets.value_or(QList<AppResidualScanTarget>())) {
            AppResidualItem item;
            item.url = QUrl::fromLocalFile(QStringLiteral("/home/u/.config/") + target.bundleIdentifier);
            item.byteSize = 4096;
            found.append({target.bundleIdentifier, target.displayName, {item}});
        }
        return found;
    };
    ZavikStore store(std::move(dependencies));
    // Read, changed and set back, so that the policy's other settings keep their values.
    CleanupPolicy policy = store.cleanupPolicy();
    policy.appSweepEnabled = true;
    store.setCleanupPolicy(policy);
    // Has to finish before the launchers join the list, or they would belong to the starting state
    // instead of arriving after it.
    const QFuture<void> baseline = store.refreshTrashRecordsNow(true);
    runUntil([&] { return baseline.isFinished(); });

    listed->append(arrivals);
    for (const TrashRecord &record : std::as_const(arrivals))
        store.appSweepTrashMonitor().scheduleEventRefresh(record.url.toLocalFile());
    // Started only now, so that writing the files, the baseline scan and the scheduling calls
    // above are not counted as stalls.
    bench::GuiStallMeter stalls;
    stalls.start();
    QElapsedTimer timer;
    timer.start();
    const QFuture<void> call = store.handleAppSweepTrashChange({});
    runUntil([&] { return call.isFinished(); });
    const double elapsed = bench::msSince(timer);
    stalls.stop();
    // A review must exist before its records are counted. Without one holding all 100 launchers
    // the target is missed, however short the stall was.
    const bool reviewed = store.appSweepReview() && store.appSweepReview()->records.size() == launcherCount;

    std::printf("%d Trash records, %d launchers trashed: review %s after %.1f ms, longest GUI stall %.1f ms "
                "(own %.1f ms)\n",
                recordCount, launcherCount, reviewed ? "shown" : "NOT shown", elapsed, stalls.longest(),
                stalls.longestOwn());
    bench::report("app_sweep stall", stalls.longestOwn(), " ms", "< 16 ms", reviewed && stalls.longestOwn() < 16);
    store.prepareForTermination();
    return 0;
}

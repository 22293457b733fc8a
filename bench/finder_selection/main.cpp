// Staging a Finder selection of one folder with 100,000 subdirectories and 2,000 files spread through
// them: the longest stall of the GUI thread from the request to the publication, and the time to the
// publication against FileScanner::records alone over the same folder in the same run. Build in Release.

#include "bench_report.h"
#include "platform/memory_key_store.h"
#include "scanning/file_scanner.h"
#include "store/zavik_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using bench::msSince;
using bench::report;

namespace {

constexpr int directoryCount = 100'000;
constexpr int fileCount = 2'000;
constexpr int rounds = 3;

// Files in every fiftieth directory, so the walk passes nearly all directories before it has its records.
void makeTree(const QString &root)
{
    QDir dir(root);
    for (int i = 0; i < directoryCount; ++i) {
        const QString name = QStringLiteral("d%1").arg(i, 6, 10, QLatin1Char('0'));
        dir.mkdir(name);
        if (i % (directoryCount / fileCount) != 0) continue;
        QFile file(dir.filePath(name + QStringLiteral("/report-%1.pdf").arg(i)));
        if (file.open(QIODevice::WriteOnly)) file.write("%PDF-1.4\n");
    }
}

struct StagingTimes {
    double publication = 0;
    double longestStall = 0;
};

// Stages the folder and runs the event loop until the status line changes, timing the gaps between ticks
// of a 1 ms timer: each gap beyond the tick is time the GUI thread was busy.
StagingTimes timedStaging(ZavikStore &store, const QUrl &folder)
{
    StagingTimes times;
    QEventLoop loop;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        times.longestStall = std::max(times.longestStall, msSince(sinceTick));
        sinceTick.restart();
    });
    const auto connection = QObject::connect(&store, &ZavikStore::statusMessageChanged, &loop, &QEventLoop::quit);
    QElapsedTimer total;
    total.start();
    sinceTick.start();
    ticker.start();
    store.stageFinderSelectionPlans({folder});
    times.longestStall = msSince(sinceTick); // the request itself
    sinceTick.restart();
    loop.exec();
    times.publication = msSince(total);
    // The publication ran inside the last gap; it ends when control is back here.
    times.longestStall = std::max(times.longestStall, msSince(sinceTick));
    QObject::disconnect(connection);
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    QTemporaryDir tree;
    std::printf("making %d directories and %d files...\n", directoryCount, fileCount);
    makeTree(tree.path());
    const QUrl folder = QUrl::fromLocalFile(tree.path());

    ZavikStoreDependencies dependencies;
    dependencies.dataDirectory = data.path();
    dependencies.keyStore = std::make_shared<zavik::MemoryKeyStore>();
    ZavikStore store(std::move(dependencies));

    const FileScanner scanner;
    (void)scanner.records({folder}, fileCount); // warms the directory caches for both
    double baseline = 1e300;
    StagingTimes staged{1e300, 0};
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype found = scanner.records({folder}, fileCount).size();
        baseline = std::min(baseline, msSince(timer));
        if (found != fileCount) std::printf("unexpected record count %lld\n", qlonglong(found));
        store.setStatusMessage(QString());
        const StagingTimes times = timedStaging(store, folder);
        staged.publication = std::min(staged.publication, times.publication);
        staged.longestStall = std::max(staged.longestStall, times.longestStall);
    }
    std::printf("records alone %.1f ms; staged to publication %.1f ms; %lld plans\n", baseline, staged.publication,
                qlonglong(store.plans().size()));
    const double ratio = staged.publication / baseline;
    report("longest GUI-thread stall", staged.longestStall, " ms", "< 16 ms", staged.longestStall < 16);
    report("publication / records", ratio, "x", "<= 1.3x", ratio <= 1.3);
    const int met = int(staged.longestStall < 16) + int(ratio <= 1.3);
    std::printf("finder_selection: %d of 2 targets (target 2 of 2): %s\n", met, met == 2 ? "met" : "missed");
    return 0;
}

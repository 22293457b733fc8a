// The Trash scan and the automatic clean-up on a large Trash: 500 items holding 200,000 files.
//  - scan time against a raw listDirectory walk of the same tree in the same run (target <= 1.5x);
//  - how long a running scan takes to stop once cancelled (target < 50 ms);
//  - what 20 refreshes asked for in a burst cost, in full scans (target <= 1.2);
//  - the longest GUI-thread stall while the clean-up deletes a 100,000-file folder (target < 16 ms).
// ZAVIK_BENCH_FILES scales the 200,000 files (the deleted folder holds half as many).

#include "bench_home.h"
#include "bench_report.h"
#include "gui_stall.h"
#include "bench_tree.h"
#include "cleanup/trash_scanner.h"
#include "platform/directory_listing.h"
#include "platform/memory_key_store.h"
#include "store/zavik_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

constexpr int itemCount = 500;
constexpr int burstSize = 20;

using bench::writeFile;

// A trashed folder of `files` small files, with an info file dated `trashedOn`.
void trashFolder(const QDir &trash, const QString &name, qint64 files, QDate trashedOn)
{
    const QString folder = trash.filePath(QStringLiteral("files/") + name);
    QDir().mkpath(folder);
    for (qint64 i = 0; i < files; ++i)
        writeFile(folder + QStringLiteral("/f%1.txt").arg(i), "zavik trash bench\n");
    writeFile(trash.filePath(QStringLiteral("info/") + name + QStringLiteral(".trashinfo")),
              "[Trash Info]\nPath=/home/someone/" + name.toUtf8() +
                  "\nDeletionDate=" + trashedOn.startOfDay().toString(Qt::ISODate).toUtf8() + "\n");
}

QDir makeTrash(const QString &path)
{
    QDir().mkpath(path + QStringLiteral("/files"));
    QDir().mkpath(path + QStringLiteral("/info"));
    return QDir(path);
}

// The floor: every entry below files/ listed with its status, nothing else.
qint64 rawWalk(const QByteArray &folder)
{
    const auto entries = zavik::listDirectory(folder, false, true);
    if (!entries) return 0;
    qint64 count = 0;
    for (const zavik::DirectoryItem &entry : *entries) {
        ++count;
        if (entry.status && entry.status->type == zavik::ItemStatus::Type::directory)
            count += rawWalk(folder + '/' + entry.name);
    }
    return count;
}

zavik::TrashScanner scannerFor(const QString &trash)
{
    return zavik::TrashScanner(trash, [] { return QList<zavik::MountEntry>(); }, getuid());
}

double scanMilliseconds(const QString &trash)
{
    QElapsedTimer timer;
    timer.start();
    const TrashScanResult result = scannerFor(trash).scanWithDiagnostics(zavik::CancellationToken());
    if (result.records.size() != itemCount) qFatal("the scan found %lld items", qlonglong(result.records.size()));
    return bench::msSince(timer);
}

double scanThreadMilliseconds(const QString &trash)
{
    const double start = bench::threadMilliseconds();
    scannerFor(trash).scanWithDiagnostics(zavik::CancellationToken());
    return bench::threadMilliseconds() - start;
}

// Runs the event loop until `done`; a slow tick wakes it for a check should no event follow the last change.
template <typename Done> void runUntil(Done done)
{
    QTimer tick;
    tick.start(20);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::BenchHome home;
    const QDir &root = home.root;
    const qint64 totalFiles = benchFileCount(200'000);
    const QDate longAgo = QDate::currentDate().addDays(-400);

    // The large Trash: items trashed recently, so no clean-up selects them.
    const QString largePath = root.filePath(QStringLiteral("large/Trash"));
    const QDir large = makeTrash(largePath);
    for (int i = 0; i < itemCount; ++i)
        trashFolder(large, QStringLiteral("item-%1").arg(i), totalFiles / itemCount, QDate::currentDate());

    // Scan against the raw walk, each twice with the faster kept, so the page cache is warm for both.
    double raw = 1e300;
    double scan = 1e300;
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer timer;
        timer.start();
        const qint64 entries = rawWalk(QFile::encodeName(largePath + QStringLiteral("/files")));
        raw = std::min(raw, bench::msSince(timer));
        if (entries < totalFiles) qFatal("the raw walk saw %lld entries", qlonglong(entries));
        scan = std::min(scan, scanMilliseconds(largePath));
    }

    // Cancel latency: cancelled a third of the way into a scan.
    const zavik::CancellationToken cancellation;
    QElapsedTimer cancelTimer;
    QFuture<TrashScanResult> cancelled =
        QtConcurrent::run([&] { return scannerFor(largePath).scanWithDiagnostics(cancellation); });
    QThread::usleep(static_cast<unsigned long>(scan * 1000 / 3));
    cancelTimer.start();
    cancellation.cancel();
    cancelled.waitForFinished();
    const double cancelLatency = bench::msSince(cancelTimer);

    // The store: its Trash is whichever fixture `trashPath` names.
    QString trashPath = largePath;
    const double scanCPU = scanThreadMilliseconds(largePath);
    std::atomic<double> scanWork = 0;
    ZavikStoreDependencies dependencies;
    dependencies.dataDirectory = root.filePath(QStringLiteral("data"));
    dependencies.keyStore = std::make_shared<zavik::MemoryKeyStore>();
    dependencies.scanTrash = [&](const zavik::CancellationToken &token) {
        const double start = bench::threadMilliseconds();
        TrashScanResult result = scannerFor(trashPath).scanWithDiagnostics(token);
        scanWork += bench::threadMilliseconds() - start;
        return result;
    };
    ZavikStore store(std::move(dependencies));
    store.startUp();

    // A burst of refreshes: each cancels the scan before it, so together they should cost about one scan.
    const QFuture<void> first = store.refreshTrashRecordsNow(false);
    runUntil([&] { return first.isFinished(); });
    scanWork = 0;
    QList<QFuture<void>> burst;
    for (int i = 0; i < burstSize; ++i)
        burst.append(store.refreshTrashRecordsNow(false));
    runUntil([&] { return burst.last().isFinished(); });
    QThreadPool::globalInstance()->waitForDone();
    const double burstScans = scanWork / scanCPU;

    // The clean-up deleting one large, long-trashed folder, with a 1 ms heartbeat on the GUI thread.
    const QString stallPath = root.filePath(QStringLiteral("stall/Trash"));
    const QDir stall = makeTrash(stallPath);
    trashFolder(stall, QStringLiteral("old-project"), totalFiles / 2, longAgo);
    trashPath = stallPath;
    store.setIsBackgroundAutomationRunning(true);

    bench::GuiStallMeter stalls;
    stalls.start();
    QElapsedTimer cleanupTimer;
    cleanupTimer.start();
    const double guiStart = bench::threadMilliseconds();
    const QFuture<void> cleanup = store.refreshTrashRecordsNow(true);
    runUntil([&] { return cleanup.isFinished(); });
    const double cleanupTime = bench::msSince(cleanupTimer);
    const double guiTime = bench::threadMilliseconds() - guiStart;
    stalls.stop();
    const double longestStall = stalls.longest();
    const bool deleted = !QFileInfo::exists(stallPath + QStringLiteral("/files/old-project"));
    store.prepareForTermination();

    const double ratio = scan / raw;
    std::printf("%lld files in %d items: raw walk %.1f ms, scan %.1f ms (%.2fx)\n", qlonglong(totalFiles), itemCount,
                raw, scan, ratio);
    std::printf("cancel latency %.2f ms; %d refreshes in a burst cost %.2f full scans\n", cancelLatency, burstSize,
                burstScans);
    std::printf("clean-up of a %lld-file folder: %.1f ms, %s, GUI thread busy %.1f ms, longest GUI stall %.1f ms\n",
                qlonglong(totalFiles / 2), cleanupTime, deleted ? "deleted" : "NOT deleted", guiTime, longestStall);
    const bool met = ratio <= 1.5 && cancelLatency < 50 && burstScans <= 1.2 && longestStall < 16 && deleted;
    std::printf("trash_scan: %.2fx, cancel %.1f ms, burst %.2f scans, stall %.1f ms "
                "(target <= 1.5x, < 50 ms, <= 1.2, < 16 ms): %s\n",
                ratio, cancelLatency, burstScans, longestStall, met ? "met" : "missed");
    return 0;
}

// The folder monitor feeding a real store.
//  (a) latency from writing a file to its entry in the store's recent events, 200 files: p99 against the
//      configured 1.0 s latency (target <= 1.1); a bare inotify reader on the same folder in the same run
//      is printed as the floor;
//  (b) 10,000 files of 4 KiB in 100 folders, 20 of them made mid-burst, with the system's default queue:
//      every path reported once, no overflow; ten rounds, resident memory after round 10 against round 1
//      (target <= 1.1);
//  (c) GUI-thread time of one removal batch of 10,000 paths on 100,000 records with a full content index
//      (target < 50 ms).
// ZAVIK_BENCH_FILES scales the 10,000 files of (b) and the 100,000 records of (c) (a tenth of them removed).

#include "bench_home.h"
#include "bench_report.h"
#include "bench_tree.h"
#include "gui_stall.h"
#include "model/standardized_path.h"
#include "platform/memory_key_store.h"
#include "store/zavik_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr int latencyFiles = 200;
constexpr int folderCount = 100;
constexpr int lateFolders = 20;
constexpr int rounds = 10;

// Runs the event loop until `done` or `timeoutMs`; false on a timeout.
template <typename Done> bool runUntil(Done done, qint64 timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(10);
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

qint64 residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The floor: one inotify watch on the folder, read as fast as events come, timing each closed write.
class BareReader {
public:
    explicit BareReader(const QString &folder, const QElapsedTimer &clock) : m_clock(clock)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE);
        m_thread = QThread::create([this] { read(); });
        m_thread->start();
    }
    ~BareReader()
    {
        m_stop = true;
        m_thread->wait();
        delete m_thread;
        close(m_fd);
    }
    // Read once stopped.
    const QHash<QString, double> &seen() const { return m_seen; }
    void stop()
    {
        m_stop = true;
        m_thread->wait();
    }

private:
    void read()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        while (!m_stop) {
            pollfd ready{m_fd, POLLIN, 0};
            if (poll(&ready, 1, 20) <= 0) continue;
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                if (event->len > 0) m_seen.insert(QString::fromUtf8(event->name), bench::msSince(m_clock));
                offset += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

    const QElapsedTimer &m_clock;
    int m_fd = -1;
    std::atomic<bool> m_stop = false;
    QThread *m_thread = nullptr;
    QHash<QString, double> m_seen;
};

// HOME and the data directory lie in the bench's temporary folder, so start-up touches none of the user's
// files, login items or Trash.
ZavikStoreDependencies storeDependencies(const QString &dataDirectory)
{
    ZavikStoreDependencies dependencies;
    dependencies.dataDirectory = dataDirectory;
    dependencies.keyStore = std::make_shared<zavik::MemoryKeyStore>();
    return dependencies;
}

MonitoredFolder watchedFolder(const QString &path)
{
    MonitoredFolder folder;
    folder.url = QUrl::fromLocalFile(path);
    folder.isEnabled = true;
    return folder;
}

// (a): p99 latency in ms through the store, and that of the bare reader.
std::pair<double, double> storeLatency(const QDir &root)
{
    const QString folder = root.filePath(QStringLiteral("latency"));
    QDir().mkpath(folder);
    ZavikStore store(storeDependencies(root.filePath(QStringLiteral("latency-store"))));
    // As the application starts it: start-up makes the monitor and hands it the watched folders.
    store.startUp();
    store.setIsBackgroundAutomationRunning(true);
    store.setFolders({watchedFolder(folder)});
    bench::runEventsFor(500); // the watch is in place

    QElapsedTimer clock;
    clock.start();
    QHash<QString, double> written;
    QHash<QString, double> arrived;
    // Once per batch. The recent-events list keeps only the newest 40, so a batch's files are read from
    // the files it has queued for evaluation, which holds each of them.
    QObject::connect(&store, &ZavikStore::monitorEventsChanged, [&] {
        const double now = bench::msSince(clock);
        const auto queued = store.pendingBackgroundCandidates();
        for (auto it = queued.cbegin(); it != queued.cend(); ++it) {
            const QString name = it.key().mid(it.key().lastIndexOf(u'/') + 1);
            if (!arrived.contains(name)) arrived.insert(name, now);
        }
    });
    BareReader bare(folder, clock);
    // Spread over about two latency windows, so files land early and late in a window.
    for (int i = 0; i < latencyFiles; ++i) {
        const QString name = bench::fileName(i);
        bench::writeFile(folder + u'/' + name);
        written.insert(name, bench::msSince(clock));
        bench::runEventsFor(10);
    }
    runUntil([&] { return arrived.size() >= latencyFiles; }, 10'000);
    bare.stop();
    const QHash<QString, double> &bareSeen = bare.seen();
    QList<double> through;
    QList<double> floor;
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        through.append(arrived.value(it.key(), 1e9) - it.value());
        floor.append(bareSeen.value(it.key(), 1e9) - it.value());
    }
    store.prepareForTermination();
    // Start-up's own work (the Trash refresh, the dry-run cache) ends before the store goes: a store
    // destroyed under a running continuation can crash (a known fault of the store's teardown).
    bench::runEventsFor(1500);
    return {bench::percentile(through, 0.99), bench::percentile(floor, 0.99)};
}

struct BurstRound {
    qsizetype reportedPaths = 0;
    qsizetype repeatedPaths = 0;
    qsizetype rescans = 0;
    qint64 residentKilobytes = 0;
};

// (b): one round of the burst through the monitor; the round's tree is removed again afterwards.
BurstRound burstRound(QHash<QString, int> &counts, qsizetype &rescans, const QString &watched, int round,
                      qint64 files)
{
    counts.clear();
    rescans = 0;
    const QString base = watched + QStringLiteral("/round-%1").arg(round);
    QDir().mkpath(base);
    for (int f = 0; f < folderCount - lateFolders; ++f) QDir().mkpath(base + QStringLiteral("/folder-%1").arg(f));
    bench::runEventsFor(1500); // the early folders are watched
    counts.clear();
    const QByteArray contents(4096, 'z');
    const qint64 perFolder = files / folderCount;
    for (qint64 i = 0; i < perFolder; ++i) {
        // Half-way through, the late folders appear and take their share from then on.
        if (i == perFolder / 2)
            for (int f = folderCount - lateFolders; f < folderCount; ++f)
                QDir().mkpath(base + QStringLiteral("/folder-%1").arg(f));
        for (int f = 0; f < folderCount; ++f) {
            if (f >= folderCount - lateFolders && i < perFolder / 2) continue;
            bench::writeFile(base + QStringLiteral("/folder-%1/").arg(f) + bench::fileName(int(i)), contents);
        }
        QCoreApplication::processEvents();
    }
    // The late folders' first half, written before they existed in the loop above, comes in now.
    for (int f = folderCount - lateFolders; f < folderCount; ++f)
        for (qint64 i = 0; i < perFolder / 2; ++i)
            bench::writeFile(base + QStringLiteral("/folder-%1/").arg(f) + bench::fileName(int(i)), contents);
    runUntil([&] { return counts.size() >= perFolder * folderCount; }, 30'000);
    bench::runEventsFor(1500); // anything reported twice arrives by now
    BurstRound result;
    result.reportedPaths = counts.size();
    result.repeatedPaths = std::ranges::count_if(counts, [](int count) { return count > 1; });
    result.rescans = rescans;
    QDir(base).removeRecursively();
    bench::runEventsFor(2500); // the removals are reported and the watches go
    result.residentKilobytes = residentKilobytes();
    return result;
}

// (c): milliseconds of GUI-thread time for the first removal batch after the list was set, and for the
// next one, as batches follow each other while the monitor runs.
std::pair<double, double> removalBatchMilliseconds(const QDir &root, qint64 records)
{
    const QString folder = root.filePath(QStringLiteral("records"));
    QDir().mkpath(folder);
    ZavikStore store(storeDependencies(root.filePath(QStringLiteral("records-store"))));
    store.setFolders({watchedFolder(folder)});
    QList<FileRecord> files;
    ContentSearchIndex index;
    files.reserve(records);
    const QUrl folderURL = zavik::standardizedFileURL(QUrl::fromLocalFile(folder));
    for (qint64 i = 0; i < records; ++i) {
        FileRecord record;
        record.url = QUrl::fromLocalFile(folder + QStringLiteral("/sub-%1/file-%2.txt").arg(i / 1000).arg(i));
        record.folderURL = folderURL;
        record.name = record.url.fileName();
        record.byteSize = 4096;
        index.insert(zavik::standardizedFileURL(record.url), QStringLiteral("text of file %1 ").arg(i).repeated(4));
        files.append(std::move(record));
    }
    store.setFiles(files);
    store.setContentSearchIndex(index);
    const auto removalBatch = [&](qint64 first) {
        QList<QUrl> removed;
        for (qint64 i = first; i < records; i += 10) removed.append(files.at(i).url);
        const qsizetype before = store.files().size();
        const double start = bench::threadMilliseconds();
        store.applyIncrementalMonitoredFileChanges({}, removed, {});
        const double spent = bench::threadMilliseconds() - start;
        if (store.files().size() != before - removed.size())
            qFatal("the removal batch left %lld records", qlonglong(store.files().size()));
        return spent;
    };
    const double first = removalBatch(0);
    const double next = removalBatch(1);
    store.prepareForTermination();
    return {first, next};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::BenchHome home;
    const QDir &root = home.root;
    const qint64 burstFiles = benchFileCount(10'000);
    const qint64 records = burstFiles * 10;

    const auto [p99, floor] = storeLatency(root);
    const double latencyRatio = p99 / 1000.0;
    std::printf("(a) %d files: p99 %.1f ms through the store, bare inotify p99 %.2f ms\n", latencyFiles, p99, floor);

    const QString watched = root.filePath(QStringLiteral("burst"));
    QDir().mkpath(watched);
    QHash<QString, int> counts;
    qsizetype rescans = 0;
    FolderMonitor monitor([&](QList<MonitorFileEvent> events) {
        for (const MonitorFileEvent &event : events) {
            if (event.kind == MonitorEventKind::rescanRequired)
                ++rescans;
            else if (event.kind != MonitorEventKind::removed)
                ++counts[zavik::urlPath(event.fileURL)];
        }
    });
    monitor.update({watchedFolder(watched)}, {});
    bench::runEventsFor(500);
    QList<BurstRound> results;
    bool everyPathOnce = true;
    for (int round = 0; round < rounds; ++round) {
        results.append(burstRound(counts, rescans, watched, round, burstFiles));
        const BurstRound &last = results.last();
        everyPathOnce = everyPathOnce && last.reportedPaths == burstFiles && last.repeatedPaths == 0 && last.rescans == 0;
        std::printf("(b) round %d: %lld of %lld paths, %lld repeated, %lld rescans, resident %lld KiB\n", round + 1,
                    qlonglong(last.reportedPaths), qlonglong(burstFiles), qlonglong(last.repeatedPaths),
                    qlonglong(last.rescans), qlonglong(last.residentKilobytes));
    }
    const double memoryRatio = double(results.last().residentKilobytes) / double(results.first().residentKilobytes);

    const auto [firstRemoval, removal] = removalBatchMilliseconds(root, records);
    std::printf("(c) removal batch of %lld paths on %lld records: %.1f ms on the GUI thread, the first after the "
                "list was set %.1f ms\n",
                qlonglong(records / 10), qlonglong(records), removal, firstRemoval);

    const bool met = latencyRatio <= 1.1 && everyPathOnce && memoryRatio <= 1.1 && removal < 50;
    std::printf("folder_monitor: %.3f latency, %s, memory %.3f, removal %.1f ms "
                "(target <= 1.1, every path once, <= 1.1, < 50 ms): %s\n",
                latencyRatio, everyPathOnce ? "every path once" : "paths missed or repeated", memoryRatio, removal,
                met ? "met" : "missed");
    return 0;
}

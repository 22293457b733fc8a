// Scan speed on a tree shaped like a Downloads/Documents mix, against the raw readdir + statx walk of the
// same tree, every figure measured in the same run (best of three rounds):
//   (a) the readdir + statx floor;
//   (b) a first full scan in a fresh process state (no snapshots, no remembered creators);
//   (c) a replay of (b) from its snapshot cache;
//   (d) a second full scan with a fresh snapshot cache but the creator lookups remembered by (b);
// and, for the reader, the estimate of the tree's listings against the cache's budget, which decides
// whether (c) can replay them.
// ZAVIK_BENCH_FILES sets the number of files (default 100000); ZAVIK_BENCH_TREE names a folder that
// keeps the generated tree for later runs (made there when it does not exist yet).

#include "bench_tree.h"
#include "platform/pdf_creator.h"
#include "scanning/file_scanner.h"
#include "scanning/scan_reconciler.h"
#include "support_documents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr qint64 defaultFiles = 100'000;
constexpr double maxFullOverFloor = 2.5;
constexpr double maxReplayOverFull = 0.3;
constexpr double maxSecondOverFloor = 2.0;

double peakMegabytesTarget(qint64 files)
{
    return files > 200'000 ? 1000.0 : 200.0;
}

bool writeBytes(const std::string &path, const QByteArray &bytes, qint64 size = -1)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) return false;
    bool written = ::write(descriptor, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (size > bytes.size()) written = written && ::ftruncate(descriptor, size) == 0; // sparse: no disk spent
    ::close(descriptor);
    return written;
}

// Folders nest six to a parent, about 25 files each. 12 % of the files are named .pdf: seven in ten of
// those are no document at all (empty or cut-short downloads, saved error pages, misnamed archives), the
// rest small real PDFs; 18 % are .jpg; the rest other documents, archives and media, one in 500 a few MiB.
void generateTree(const QString &root, qint64 files)
{
    const qint64 directories = std::max<qint64>(1, files / 25);
    std::vector<std::string> paths(static_cast<std::size_t>(directories));
    paths[0] = QFile::encodeName(root).toStdString();
    ::mkdir(paths[0].c_str(), 0755);
    for (qint64 d = 1; d < directories; ++d) {
        paths[size_t(d)] = paths[size_t((d - 1) / 6)] + "/Folder " + std::to_string(d);
        ::mkdir(paths[size_t(d)].c_str(), 0755);
    }
    QList<QByteArray> documents;
    for (int i = 0; i < 10; ++i)
        documents.append(TestDocuments::pdfWithInfo("/Creator (Writer " + QByteArray::number(i) + ")"));
    const QByteArray errorPage = "<!DOCTYPE html><html><head><title>404 Not Found</title></head><body></body></html>";
    const QByteArray archive = QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) + QByteArray(600, 'z');
    const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10) + QByteArray(2000, 'j');
    const char *const others[] = {"docx", "xlsx", "txt", "md",   "zip",  "mp3",
                                  "mp4",  "png",  "csv", "epub", "pptx", "mov"};
    QRandomGenerator random(20'240'301);
    for (qint64 k = 0; k < files; ++k) {
        const std::string &directory = paths[size_t(random.bounded(directories))];
        const int kind = int(random.bounded(1000));
        std::string name = (kind % 41 == 0 ? "Screenshot " : "Document ") + std::to_string(k);
        if (kind < 120) {
            const int which = kind % 10;
            if (which < 3) {
                writeBytes(directory + "/" + name + ".pdf", documents.at(kind % documents.size()));
            } else {
                const QByteArray &junk = which < 5 ? QByteArray() : which < 7 ? errorPage : archive;
                writeBytes(directory + "/" + name + ".pdf", junk);
            }
        } else if (kind < 300) {
            writeBytes(directory + "/" + name + ".jpg", jpeg);
        } else {
            const char *extension = others[kind % std::size(others)];
            writeBytes(directory + "/" + name + "." + extension, QByteArray::number(k),
                       kind == 999 || kind == 998 ? (1 + k % 4) * 1024 * 1024 : -1);
        }
    }
}

// What any walk of the tree has to pay: one getdents pass per directory and one statx per entry.
qint64 floorWalk(const std::string &path)
{
    DIR *directory = ::opendir(path.c_str());
    if (!directory) return 0;
    const int descriptor = ::dirfd(directory);
    qint64 files = 0;
    while (const dirent *entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.') continue;
        struct statx status;
        if (::statx(descriptor, entry->d_name, AT_SYMLINK_NOFOLLOW,
                    STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME | STATX_INO, &status) != 0)
            continue;
        if (S_ISDIR(status.stx_mode))
            files += floorWalk(path + "/" + entry->d_name);
        else if (S_ISREG(status.stx_mode))
            ++files;
    }
    ::closedir(directory);
    return files;
}

double peakMegabytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

struct Timed {
    double ms = 1e12;
    qint64 count = 0;
    void keep(const QElapsedTimer &timer, qint64 found)
    {
        ms = std::min(ms, timer.nsecsElapsed() / 1e6);
        count = found;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const qint64 files = benchFileCount(defaultFiles);
    QTemporaryDir temporary;
    const QString root = benchTreeRoot(temporary);
    if (!QFileInfo::exists(root)) {
        QElapsedTimer timer;
        timer.start();
        generateTree(root, files);
        std::printf("tree: %lld files generated in %.1f s\n", files, timer.elapsed() / 1000.0);
    }

    const std::string rootBytes = QFile::encodeName(root).toStdString();
    floorWalk(rootBytes); // warm the kernel's caches for every measurement alike
    // The PDF library's global tables are built once per process, before anything is timed.
    const QString warmUp = temporary.path() + "/warm-up.pdf";
    TestDocuments::writeFile(warmUp, TestDocuments::pdfWithInfo("/Creator (Warm-up)"));
    zavik::pdfCreatorOrProducer(warmUp);

    const QList<MonitoredFolder> folders{MonitoredFolder::transient(QUrl::fromLocalFile(root))};
    Timed floor, full, replay, second;
    qint64 withCreator = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        floor.keep(timer, floorWalk(rootBytes));

        // Every scan gets the answers a fresh process would have: none but those handed over. What a
        // process would no longer hold is dropped before the next step, so the peak is one process's.
        QList<CreatorMemory::Directory> handedOver;
        {
            SourceApplicationCache answers;
            const FileScanner scanner(GitTrackedFiles{}, &answers);
            DirectorySnapshotCache cache;
            timer.restart();
            const ScanResult first = ScanReconciler::scanFolders(folders, &cache, true, {}, {}, &scanner);
            full.keep(timer, first.files.size());
            withCreator = std::count_if(first.files.cbegin(), first.files.cend(),
                                        [](const FileRecord &record) { return record.sourceApplication.has_value(); });
            timer.restart();
            // The published list stays until the replayed one is complete.
            const ScanResult replayed = ScanReconciler::scanFolders(folders, &cache, true, {}, {}, &scanner);
            replay.keep(timer, replayed.files.size());
            handedOver = cache.creators().takeChanged();
        }

        SourceApplicationCache secondAnswers;
        const FileScanner secondScanner(GitTrackedFiles{}, &secondAnswers);
        DirectorySnapshotCache fresh;
        fresh.creators().hydrate(handedOver);
        timer.restart();
        second.keep(timer, ScanReconciler::scanFolders(folders, &fresh, true, {}, {}, &secondScanner).files.size());
    }

    const double peak = peakMegabytes();

    // The cache keeps listings only within its budget, as it estimates them; past the budget it empties
    // itself around the newest listing, and a replay lists the tree again. Shown after the peak was read:
    // what the estimate of this tree's listings comes to, and the replay with a cache given room for them.
    Timed roomyFull, roomyReplay;
    qint64 estimate = 0;
    {
        SourceApplicationCache answers;
        const FileScanner scanner(GitTrackedFiles{}, &answers);
        DirectorySnapshotCache roomy(std::numeric_limits<qint64>::max());
        QElapsedTimer timer;
        timer.start();
        const ScanResult first = ScanReconciler::scanFolders(folders, &roomy, true, {}, {}, &scanner);
        roomyFull.keep(timer, first.files.size());
        timer.restart();
        // As in the rounds above, the published list stays until the replayed one is complete.
        roomyReplay.keep(timer, ScanReconciler::scanFolders(folders, &roomy, true, {}, {}, &scanner).files.size());
        estimate = roomy.approximateBytes();
    }
    const double roomyReplayOverFull = roomyReplay.ms / roomyFull.ms;
    const double fullOverFloor = full.ms / floor.ms;
    const double replayOverFull = replay.ms / full.ms;
    const double secondOverFloor = second.ms / floor.ms;
    std::printf("(a) readdir + statx floor:  %9.1f ms  (%lld files)\n", floor.ms, floor.count);
    std::printf("(b) first full scan:        %9.1f ms  (%lld records, %lld with a source application)\n", full.ms,
                full.count, withCreator);
    std::printf("(c) replay:                 %9.1f ms  (%lld records)\n", replay.ms, replay.count);
    std::printf("(d) second full scan:       %9.1f ms  (%lld records)\n", second.ms, second.count);
    std::printf("peak memory: %.1f MB (target <= %.0f MB)\n", peak, peakMegabytesTarget(files));
    std::printf("listings estimated at %.1f MB against the cache's budget of %.1f MB; with room for all of them, "
                "one replay takes c/b %.3f\n",
                estimate / 1e6, DirectorySnapshotCache::defaultByteBudget / 1e6, roomyReplayOverFull);
    const bool met = fullOverFloor <= maxFullOverFloor && replayOverFull <= maxReplayOverFull &&
                     secondOverFloor <= maxSecondOverFloor && peak <= peakMegabytesTarget(files);
    std::printf("scan of %lld files: b/a %.2f, c/b %.3f, d/a %.2f, peak %.0f MB (target b/a <= %.1f, c/b <= %.1f, "
                "d/a <= %.1f, peak <= %.0f MB): %s\n",
                files, fullOverFloor, replayOverFull, secondOverFloor, peak, maxFullOverFloor, maxReplayOverFull,
                maxSecondOverFloor, peakMegabytesTarget(files), met ? "met" : "missed");
    return 0;
}

// Scan speed against a plain readdir + lstat walk of the same tree, measured in one run (best of three rounds):
//   (a) the floor, (b) a full scan into file records, (c) a second scan replayed from the snapshot cache.
// Usage: bench_scan [directory count, default 10000] [files per directory, default 10]

#include "scanning/scan_reconciler.h"
#include "support_documents.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace {

const QByteArray smallPdf = TestDocuments::pdfWithInfo("/Creator (Bench Writer)");

bool git(const QString &directory, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start("/usr/bin/git",
                  QStringList{"-c", "user.name=Bench", "-c", "user.email=bench@example.invalid"} + arguments);
    return process.waitForFinished(120'000) && process.exitCode() == 0;
}

// 100 top folders, each with (directories / 100 - 1) subfolders; `perDirectory` files in each folder.
// Three top folders are git repositories and a few dozen files are PDFs.
void generateTree(const QString &root, int directories, int filesPerDirectory)
{
    const char *const extensions[] = {"txt", "jpg", "png", "md", "mp3", "zip", "docx", "heic", "csv", "mov"};
    const int tops = 100;
    const int subfolders = directories / tops - 1;
    int counter = 0;
    for (int t = 0; t < tops; ++t) {
        const QString top = QStringLiteral("%1/folder-%2").arg(root).arg(t);
        for (int s = -1; s < subfolders; ++s) {
            const QString directory = s < 0 ? top : QStringLiteral("%1/sub-%2").arg(top).arg(s);
            QDir().mkpath(directory);
            for (int f = 0; f < filesPerDirectory; ++f, ++counter) {
                const bool pdf = counter % 2500 == 0;
                const QString name = QStringLiteral("%1 file-%2.%3")
                                         .arg(counter % 97 == 0 ? "Screenshot" : "Document")
                                         .arg(counter)
                                         .arg(pdf ? "pdf" : extensions[counter % 10]);
                TestDocuments::writeFile(directory + "/" + name, pdf ? smallPdf : QByteArray::number(counter));
            }
        }
        if (t % 40 == 7) {
            TestDocuments::writeFile(top + "/package.json", "{}");
            git(top, {"init", "-q"});
            git(top, {"add", "."});
            git(top, {"commit", "-q", "-m", "tree"});
        }
    }
}

qint64 floorWalk(const std::string &path)
{
    DIR *directory = ::opendir(path.c_str());
    if (!directory) return 0;
    qint64 files = 0;
    while (const dirent *entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.') continue;
        const std::string child = path + "/" + entry->d_name;
        struct stat status;
        if (::lstat(child.c_str(), &status) != 0) continue;
        if (S_ISDIR(status.st_mode))
            files += floorWalk(child);
        else if (S_ISREG(status.st_mode))
            ++files;
    }
    ::closedir(directory);
    return files;
}

double cpuMs()
{
    rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

qint64 peakMemoryKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int directories = argc > 1 ? std::atoi(argv[1]) : 10'000;
    const int filesPerDirectory = argc > 2 ? std::atoi(argv[2]) : 10;
    // ZAVIK_BENCH_TREE names a tree kept from an earlier run (made there when it does not exist yet).
    QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("ZAVIK_BENCH_TREE");
    const QString root = kept.isEmpty() ? temporary.path() + "/tree" : kept;
    QElapsedTimer timer;
    timer.start();
    if (!QFileInfo::exists(root)) {
        generateTree(root, directories, filesPerDirectory);
        std::printf("tree: %d directories, %d files each, generated in %.1f s\n", directories, filesPerDirectory,
                    timer.elapsed() / 1000.0);
    }

    const std::string rootBytes = QFile::encodeName(root).toStdString();
    floorWalk(rootBytes); // warm the kernel's caches for every measurement alike
    // Start-up costs paid once per process (the PDF library's global tables, the git binary) are no
    // part of a scan's speed: one scan of a small tree pays them before anything is timed.
    const QString small = temporary.path() + "/warm-up";
    generateTree(small, 200, 2);
    const QList<MonitoredFolder> smallFolders{MonitoredFolder::transient(QUrl::fromLocalFile(small))};
    ScanReconciler::scanFolders(smallFolders, nullptr, true);

    // Each time is the best of three rounds, which keeps one disturbance of the machine out of the ratios.
    const QList<MonitoredFolder> folders{MonitoredFolder::transient(QUrl::fromLocalFile(root))};
    double floorMs = 1e12, fullMs = 1e12, replayMs = 1e12, fullCpuMs = 1e12, firstFullMs = 0;
    qint64 floorFiles = 0, fullRecords = 0, replayedRecords = 0, cacheBytes = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        floorFiles = floorWalk(rootBytes);
        floorMs = std::min(floorMs, timer.nsecsElapsed() / 1e6);

        DirectorySnapshotCache cache;
        timer.restart();
        const double cpuBefore = cpuMs();
        const ScanResult full = ScanReconciler::scanFolders(folders, &cache, true);
        fullMs = std::min(fullMs, timer.nsecsElapsed() / 1e6);
        if (round == 0) firstFullMs = timer.nsecsElapsed() / 1e6;
        fullCpuMs = std::min(fullCpuMs, cpuMs() - cpuBefore);
        fullRecords = full.files.size();

        timer.restart();
        const ScanResult replayed = ScanReconciler::scanFolders(folders, &cache, true);
        replayMs = std::min(replayMs, timer.nsecsElapsed() / 1e6);
        replayedRecords = replayed.files.size();
        cacheBytes = cache.approximateBytes();
    }

    std::printf("(a) readdir + lstat floor: %9.1f ms  (%lld files)\n", floorMs, floorFiles);
    std::printf("(b) full scan:             %9.1f ms  (%lld records, %.1f ms of processor time)\n", fullMs, fullRecords,
                fullCpuMs);
    // The first round also pays for growing the heap; later rounds reuse what the previous one freed.
    std::printf("    first round of (b), the heap still growing: %.1f ms (%.2f of a)\n", firstFullMs,
                firstFullMs / floorMs);
    std::printf("(c) replayed scan:         %9.1f ms  (%lld records)\n", replayMs, replayedRecords);
    std::printf("b/a = %.2f (target <= 2.5)   c/b = %.2f (target <= 0.3)\n", fullMs / floorMs, replayMs / fullMs);
    std::printf("snapshot cache estimate: %.1f MB; peak memory: %.1f MB\n", cacheBytes / 1e6, peakMemoryKiB() / 1024.0);
    return 0;
}

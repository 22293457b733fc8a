// The empty-folder scan of a generated tree against a bare walk of the same tree with the same listing
// call, both measured in this run, best of three after an untimed pass that warms the caches. The tree
// holds 500,000 folders, eight to a folder (seven levels deep), one in ten of them empty, the others
// holding a file or further folders. The scan must find exactly the empty ones. Its peak memory growth is
// printed beside the time: the walk keeps only the folders still to list, not the tree.
// ZAVIK_BENCH_FILES sets the number of folders (default 500000); ZAVIK_BENCH_TREE keeps the tree.

#include "bench_report.h"
#include "bench_tree.h"
#include "cleanup/empty_folder_scanner.h"
#include "platform/directory_listing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr qint64 defaultFolders = 500'000;
constexpr double maxRatio = 1.5;
constexpr int childrenPerFolder = 8;

// Breadth first, eight children a folder: every tenth folder stays empty, every other folder without
// children of its own holds one file. Returns the number of empty folders.
qint64 generateTree(const std::string &root, qint64 folders)
{
    ::mkdir(root.c_str(), 0755);
    std::vector<std::string> level{root}, next, leaves;
    qint64 made = 0, empty = 0;
    while (!level.empty()) {
        next.clear();
        for (const std::string &parent : level) {
            int children = 0;
            for (; children < childrenPerFolder && made < folders; ++children) {
                const std::string path = parent + "/folder " + std::to_string(made);
                ::mkdir(path.c_str(), 0755);
                if (++made % 10 == 0)
                    ++empty;
                else
                    next.push_back(path);
            }
            if (children == 0 && parent != root) leaves.push_back(parent);
        }
        level.swap(next);
    }
    // Folders that got no children hold a file, so only the chosen ones are empty.
    for (const std::string &leaf : leaves) {
        const int descriptor = ::open((leaf + "/note.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor >= 0) ::close(descriptor);
    }
    return empty;
}

// The floor: every folder listed once with the same call the scanner lists with, links not followed.
qint64 bareWalk(const QByteArray &root)
{
    qint64 folders = 0;
    QList<QByteArray> pending{root};
    while (!pending.isEmpty()) {
        const QByteArray folder = pending.takeLast();
        const auto entries = zavik::listDirectory(folder, false, true);
        if (!entries) continue;
        ++folders;
        for (const zavik::DirectoryItem &entry : *entries)
            if (entry.status && entry.status->type == zavik::ItemStatus::Type::directory)
                pending.append(folder + '/' + entry.name);
    }
    return folders;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 folders = benchFileCount(defaultFolders);
    QTemporaryDir temporary;
    const QString root = benchTreeRoot(temporary);
    const std::string rootBytes = QFile::encodeName(root).toStdString();
    const bool reuse = QDir(root).exists() && !QDir(root).isEmpty();
    std::printf("tree: %s (%s)\n", qPrintable(root), reuse ? "kept" : "generating");
    std::fflush(stdout);
    const qint64 expectedEmpty = reuse ? -1 : generateTree(rootBytes, folders);

    const QList<QUrl> roots{QUrl::fromLocalFile(root)};
    const zavik::EmptyFolderScanner scanner;
    qint64 found = 0;
    bareWalk(QFile::encodeName(root));
    found = scanner.scan(roots, {}).size();
    const long before = peakKilobytes();

    const double floor = bench::bestOfThree([&] { bareWalk(QFile::encodeName(root)); });
    const double scan = bench::bestOfThree([&] { found = scanner.scan(roots, {}).size(); });
    const long peakGrowth = peakKilobytes() - before;

    std::printf("folders: %lld, empty found: %lld%s\n", folders, found,
                expectedEmpty < 0 || found == expectedEmpty ? "" : " (WRONG)");
    std::printf("bare walk: %.1f ms, scan: %.1f ms, peak memory growth while timed: %ld KB\n", floor, scan, peakGrowth);
    const double ratio = scan / floor;
    bench::report("empty_folders", ratio, "x", "<= 1.5, empty folders exact",
                  ratio <= maxRatio && (expectedEmpty < 0 || found == expectedEmpty));
    return 0;
}

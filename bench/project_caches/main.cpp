// The project-cache scan of a watched folder holding 20 projects, each with a node_modules of 50,000
// files in packages of 50, against a bare walk of the same tree with the same listing call, both measured
// in this run, best of three after an untimed pass that warms the caches. Every cache must be found with
// exactly its files.
// ZAVIK_BENCH_FILES sets the files of each node_modules (default 50000); ZAVIK_BENCH_TREE keeps the tree.

#include "bench_baselines.h"
#include "bench_report.h"
#include "bench_tree.h"
#include "cleanup/project_cache_scanner.h"
#include "platform/directory_listing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr qint64 defaultFiles = 50'000;
constexpr int projects = 20;
constexpr int filesPerPackage = 50;
constexpr double maxRatio = 1.3;

void writeFile(const std::string &path, qint64 size)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) return;
    if (size > 0 && ::ftruncate(descriptor, size) != 0) std::fprintf(stderr, "cannot size %s\n", path.c_str());
    ::close(descriptor);
}

void generateTree(const std::string &root, qint64 filesPerProject)
{
    ::mkdir(root.c_str(), 0755);
    for (int project = 0; project < projects; ++project) {
        const std::string folder = root + "/app " + std::to_string(project);
        ::mkdir(folder.c_str(), 0755);
        writeFile(folder + "/package.json", 120);
        ::mkdir((folder + "/src").c_str(), 0755);
        writeFile(folder + "/src/index.js", 400);
        const std::string modules = folder + "/node_modules";
        ::mkdir(modules.c_str(), 0755);
        for (qint64 file = 0; file < filesPerProject; ++file) {
            const std::string package = modules + "/package " + std::to_string(file / filesPerPackage);
            if (file % filesPerPackage == 0) ::mkdir(package.c_str(), 0755);
            writeFile(package + "/file " + std::to_string(file) + ".js", 100 + file % 900);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 filesPerProject = benchFileCount(defaultFiles);
    QTemporaryDir temporary;
    const QString root = benchTreeRoot(temporary);
    const bool reuse = QDir(root).exists() && !QDir(root).isEmpty();
    std::printf("tree: %s (%s)\n", qPrintable(root), reuse ? "kept" : "generating");
    std::fflush(stdout);
    if (!reuse) generateTree(QFile::encodeName(root).toStdString(), filesPerProject);

    MonitoredFolder watched;
    watched.url = QUrl::fromLocalFile(root);
    const QList<MonitoredFolder> folders{watched};
    const zavik::ProjectCacheScanner scanner;
    QList<ProjectCacheRecord> found = scanner.scan(folders);
    bench::rawWalk(QFile::encodeName(root));

    const double floor = bench::bestOfThree([&] { bench::rawWalk(QFile::encodeName(root)); });
    const double scan = bench::bestOfThree([&] { found = scanner.scan(folders); });

    bool exact = found.size() == projects;
    for (const ProjectCacheRecord &record : found)
        exact = exact && record.cacheName == QStringLiteral("node_modules") && record.fileCount == filesPerProject;
    std::printf("caches: %lld of %d%s\n", qlonglong(found.size()), projects, exact ? "" : " (WRONG)");
    std::printf("bare walk: %.1f ms, scan: %.1f ms\n", floor, scan);
    const double ratio = scan / floor;
    bench::report("project_caches", ratio, "x", "<= 1.3, caches exact", ratio <= maxRatio && exact);
    return 0;
}

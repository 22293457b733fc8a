// Duplicate detection on a generated tree against jdupes on the same tree, both measured in this run.
// 100,000 files of 256 B to 4 MiB (most under 64 KiB, about 2 GB in all) hold 5,000 known groups of
// copies, pairs of files equal only in size, decoy pairs equal in size and in their first 64 KiB but not
// in the last byte, and a few hard-link pairs (one file, so no group). After an untimed pass that warms
// the page cache, `findDuplicates` on the scanned records and `jdupes -r -q` on the tree are each timed
// best of three; the groups of both must equal the known ones.
// ZAVIK_BENCH_FILES sets the number of files (default 100000); ZAVIK_BENCH_TREE names a folder that keeps
// the generated tree for later runs (made there when it does not exist yet).

#include "bench_tree.h"
#include "cleanup/duplicate_detector.h"
#include "scanning/scan_reconciler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr qint64 defaultFiles = 100'000;
constexpr double maxRatio = 1.0;
constexpr qint64 prefixBytes = 65'536;

using Group = std::vector<std::string>; // sorted paths
using Groups = std::set<Group>;

class TreeWriter {
public:
    TreeWriter(const QString &root, qint64 files) : m_random(20'261'213)
    {
        const qint64 directories = std::max<qint64>(1, files / 100);
        const std::string base = QFile::encodeName(root).toStdString();
        ::mkdir(base.c_str(), 0755);
        for (qint64 d = 0; d < directories; ++d) {
            m_directories.push_back(base + "/folder " + std::to_string(d));
            ::mkdir(m_directories.back().c_str(), 0755);
        }
    }

    // Most files are small, one in a hundred between 64 KiB and 4 MiB; both spread evenly by magnitude.
    qint64 randomSize()
    {
        const bool large = m_random.bounded(100) == 0;
        const double low = large ? 65'536.0 : 256.0;
        const double high = large ? 4'194'304.0 : 65'535.0;
        return qint64(std::exp(std::log(low) + m_random.generateDouble() * (std::log(high) - std::log(low))));
    }

    QByteArray randomBytes(qint64 size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        m_random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
        for (qint64 i = size / 4 * 4; i < size; ++i)
            bytes[i] = char(m_random.bounded(256));
        return bytes;
    }

    std::string write(const QByteArray &bytes)
    {
        const std::string &directory = m_directories[size_t(m_random.bounded(qint64(m_directories.size())))];
        const std::string path = directory + "/file " + std::to_string(m_next++) + ".bin";
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (descriptor >= 0) {
            if (::write(descriptor, bytes.constData(), size_t(bytes.size())) != bytes.size())
                std::fprintf(stderr, "short write: %s\n", path.c_str());
            ::close(descriptor);
        }
        return path;
    }

    std::string link(const std::string &target)
    {
        const std::string path = target + " link";
        ::link(target.c_str(), path.c_str());
        ++m_next;
        return path;
    }

    qint64 written() const { return m_next; }

private:
    QRandomGenerator m_random;
    std::vector<std::string> m_directories;
    qint64 m_next = 0;
};

// Writes the tree and returns the groups it holds.
Groups generateTree(const QString &root, qint64 files)
{
    TreeWriter tree(root, files);
    Groups truth;
    const qint64 groups = files / 20;
    for (qint64 g = 0; g < groups; ++g) {
        const QByteArray bytes = tree.randomBytes(tree.randomSize());
        Group group;
        const int copies = g % 5 == 0 ? 3 : 2;
        for (int c = 0; c < copies; ++c)
            group.push_back(tree.write(bytes));
        std::sort(group.begin(), group.end());
        truth.insert(group);
    }
    for (qint64 p = 0; p < files / 20; ++p) { // equal in size only
        const qint64 size = tree.randomSize();
        tree.write(tree.randomBytes(size));
        tree.write(tree.randomBytes(size));
    }
    for (qint64 p = 0; p < files / 200; ++p) { // equal but for the last byte
        QByteArray bytes = tree.randomBytes(prefixBytes + 1 + qint64(p * 97 % 196'608));
        tree.write(bytes);
        bytes[bytes.size() - 1] = char(bytes.back() ^ 0x5a);
        tree.write(bytes);
    }
    for (int l = 0; l < 20; ++l)
        tree.link(tree.write(tree.randomBytes(tree.randomSize())));
    while (tree.written() < files)
        tree.write(tree.randomBytes(tree.randomSize()));
    return truth;
}

Groups groupsOf(const QList<DuplicateFileGroup> &found)
{
    Groups groups;
    for (const DuplicateFileGroup &group : found) {
        Group paths;
        for (const FileRecord &file : group.files)
            paths.push_back(QFile::encodeName(file.url.toLocalFile()).toStdString());
        std::sort(paths.begin(), paths.end());
        groups.insert(paths);
    }
    return groups;
}

// jdupes prints each group's paths one to a line and ends a group with an empty line.
Groups parseJdupes(const QByteArray &output)
{
    Groups groups;
    Group current;
    for (const QByteArray &line : output.split('\n')) {
        if (line.isEmpty()) {
            if (current.size() > 1) {
                std::sort(current.begin(), current.end());
                groups.insert(current);
            }
            current.clear();
            continue;
        }
        current.push_back(line.toStdString());
    }
    return groups;
}

struct Timed {
    double ms = 1e300;
    Groups groups;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const qint64 files = benchFileCount(defaultFiles);
    QTemporaryDir temporary;
    const QString root = benchTreeRoot(temporary);
    Groups truth;
    const QString truthFile = root + QStringLiteral(".groups");
    if (!QDir(root).exists()) {
        std::printf("generating %lld files in %s ...\n", files, qPrintable(root));
        truth = generateTree(root, files);
        QFile save(truthFile);
        if (save.open(QIODevice::WriteOnly))
            for (const Group &group : truth) {
                for (const std::string &path : group)
                    save.write((path + "\n").c_str());
                save.write("\n");
            }
    } else {
        QFile saved(truthFile);
        if (saved.open(QIODevice::ReadOnly)) truth = parseJdupes(saved.readAll());
    }

    MonitoredFolder folder;
    folder.url = QUrl::fromLocalFile(root);
    const QList<FileRecord> records = ScanReconciler::scanFolders({folder}, nullptr, false).files;
    qint64 bytes = 0;
    for (const FileRecord &record : records)
        bytes += record.byteSize;
    std::printf("%lld records, %.2f GB, %zu known groups\n", qlonglong(records.size()), double(bytes) / 1e9,
                truth.size());

    const DuplicateDetector detector;
    Timed ours;
    for (int round = 0; round < 4; ++round) { // the first warms the page cache and is not counted
        QElapsedTimer timer;
        timer.start();
        const QList<DuplicateFileGroup> found = detector.findDuplicates(records);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (round == 0)
            ours.groups = groupsOf(found);
        else
            ours.ms = std::min(ours.ms, ms);
    }
    std::printf("findDuplicates: %9.1f ms, %zu groups, %s\n", ours.ms, ours.groups.size(),
                ours.groups == truth ? "equal to the known groups" : "NOT equal to the known groups");

    const QString jdupes = QStandardPaths::findExecutable(QStringLiteral("jdupes"));
    if (jdupes.isEmpty()) {
        std::printf("jdupes not found: install it with scripts/deps --bench\n");
        std::printf("duplicates: n/a (target <= %.1f): missed\n", maxRatio);
        return 1;
    }
    Timed theirs;
    for (int round = 0; round < 4; ++round) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(jdupes, {QStringLiteral("-r"), QStringLiteral("-q"), root});
        process.waitForFinished(-1);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (round == 0)
            theirs.groups = parseJdupes(process.readAllStandardOutput());
        else
            theirs.ms = std::min(theirs.ms, ms);
    }
    std::printf("jdupes -r -q:   %9.1f ms, %zu groups, %s\n", theirs.ms, theirs.groups.size(),
                theirs.groups == truth ? "equal to the known groups" : "NOT equal to the known groups");

    const bool exact = ours.groups == truth && theirs.groups == truth;
    const double ratio = ours.ms / theirs.ms;
    std::printf("duplicates: %.2f (target <= %.1f, groups exact): %s\n", ratio, maxRatio,
                exact && ratio <= maxRatio ? "met" : "missed");
    return 0;
}

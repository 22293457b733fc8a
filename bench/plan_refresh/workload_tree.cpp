/*
 * Turns file records into real files under a chosen folder and moves the folder exclusions along
 * with them. Both jobs use the same prefix swap, so an exclusion that covered a record's path
 * covers the file made for it.
 */
#include "workload_tree.h"

#include "engine_workload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

namespace {

const QString workloadRoot = QStringLiteral("/bench/user");

// With root "/tmp/t", "/bench/user/a/b.txt" becomes "/tmp/t/a/b.txt"; a path that doesn't start
// with the workload's root comes back unchanged.
QString placed(const QString &root, const QString &path)
{
    return path.startsWith(workloadRoot) ? root + path.mid(workloadRoot.size()) : path;
}

bool writeSparse(const QByteArray &path, qint64 size, qint64 modifiedMSecs)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) return false;
    // Sets the length without writing data, so a large record costs almost no disk space.
    bool written = ::ftruncate(descriptor, size) == 0;
    // Access and modification time get the same value: 5,250 ms splits into 5 s and 250,000,000
    // ns.
    const timespec times[2] = {{modifiedMSecs / 1000, (modifiedMSecs % 1000) * 1'000'000},
                               {modifiedMSecs / 1000, (modifiedMSecs % 1000) * 1'000'000}};
    // Must follow the resize, which would itself update the modification time. The call stands
    // first in the condition so that it runs even when the resize failed.
    written = ::futimens(descriptor, times) == 0 && written;
    ::close(descriptor);
    return written;
}

} // namespace

void makeWorkloadTree(const QString &root, const QList<FileRecord> &files)
{
    if (QFileInfo::exists(root)) return;
    QSet<QString> folders;
    for (const FileRecord &file : files) {
        const QString path = placed(root, file.url.toLocalFile());
        const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
        // Many files share a folder, so the set saves repeated mkpath calls.
        if (!folders.contains(folder)) {
            QDir().mkpath(folder);
            folders.insert(folder);
        }
        writeSparse(QFile::encodeName(path), file.byteSize, file.modifiedAt.toMSecsSinceEpoch());
    }
}

QList<ExclusionRule> treeExclusions(const QString &root)
{
    QList<ExclusionRule> exclusions = makeExclusions();
    // Other kinds don't hold a folder path, so their values stay as they are.
    for (ExclusionRule &exclusion : exclusions)
        if (exclusion.kind == ExclusionKind::folderPath) exclusion.value = placed(root, exclusion.value);
    return exclusions;
}

} // namespace bench

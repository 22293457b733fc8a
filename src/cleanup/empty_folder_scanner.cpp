/*
 * Walks each accepted root depth-first and records the folders whose listing comes back empty. The
 * constructor settles the mount table, the protected folders and the user folders once and the
 * const scan methods only read them, so a volume mounted later is unknown to an existing scanner.
 * `scan` turns URLs into standardized paths, drops refused roots, merges the walks' records by
 * path and sorts them. `folderIsEmpty` stands apart: it looks at a single path and applies none of
 * the scanner's exclusions.
 */
#include "cleanup/empty_folder_scanner.h"

#include "model/localized_standard_compare.h"
#include "model/standardized_path.h"
#include "platform/directory_listing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>

QString EmptyFolderRecord::id() const
{
    return zavik::standardizedPath(url);
}

namespace zavik {

namespace {

// Compared whole and in exact case with the mount's type, so a FUSE file system needs its own
// "fuse.…" entry.
const QList<QByteArray> networkFileSystems{"nfs",  "nfs4", "cifs",        "smb3",       "smbfs",
                                           "9p",   "afs",  "ceph",        "glusterfs",  "ncpfs",
                                           "davfs", "fuse.sshfs", "fuse.davfs2", "fuse.glusterfs", "fuse.rclone"};

QStringList systemUserFolders()
{
    QStringList folders;
    for (const auto location :
         {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation,
          QStandardPaths::MusicLocation, QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation,
          QStandardPaths::TemplatesLocation, QStandardPaths::PublicShareLocation})
        folders.append(QStandardPaths::writableLocation(location));
    return folders;
}

} // namespace

// An absent `mediaFolders` or `userFolders` takes the default, while a list given empty stays
// empty. For `homeFolder` an empty string counts as not given. The body builds on `m_home`, which
// the initialisers have already set.
EmptyFolderScanner::EmptyFolderScanner(Environment environment)
    : m_mounts(environment.mounts ? environment.mounts() : readMountTable()),
      m_home(standardizedPath(environment.homeFolder.isEmpty() ? QDir::homePath() : environment.homeFolder)),
      m_mediaFolders(environment.mediaFolders.value_or(
          QStringList{"/media/" + qEnvironmentVariable("USER"), "/run/media/" + qEnvironmentVariable("USER")}))
{
    // Held against the folders met during a walk, not against roots: /usr is not refused as a root
    // for being listed here, but its children are all excluded, so its walk finds nothing.
    m_protected = {"/usr", "/etc", "/var", "/boot", "/opt", "/srv", "/snap", "/proc", "/sys", "/dev", "/run",
                   "/bin", "/sbin"};
    for (const char *name : {".config", ".local", ".cache", ".var", "snap"}) m_protected.append(m_home + '/' + name);
    for (const QString &folder : environment.userFolders.value_or(systemUserFolders())) {
        const QString path = standardizedPath(folder);
        // An unset user folder is the home folder itself, whose contents are still wanted.
        if (!path.isEmpty() && path != m_home) m_userFolders.append(path);
    }
}

// Judges a root by its type and by the volume it lies on. Expects a standardized path; a relative
// or empty one fails the first test.
bool EmptyFolderScanner::isRefusedRoot(const QString &root) const
{
    if (root == "/" || !root.startsWith('/')) return true;
    const auto status = itemStatus(QFile::encodeName(root), true);
    if (!status || status->type != ItemStatus::Type::directory) return true;
    // The volume is the one the folder really lies on, wherever links on the way lead.
    const QString real = QFileInfo(root).canonicalFilePath();
    // The canonical path is empty when the folder has vanished since the status check; the path as
    // given then stands in for it.
    const auto mount = mountHolding(m_mounts, QFile::encodeName(real.isEmpty() ? root : real));
    // Without a known mount there is nothing to hold against the root, so it is accepted.
    if (!mount) return false;
    if (networkFileSystems.contains(mount->fileSystemType)) return true;
    const QString point = QFile::decodeName(mount->mountPoint);
    // The mount point is tested rather than the root, so a link in the home folder that leads to a
    // removable volume is refused too.
    if (std::any_of(m_mediaFolders.begin(), m_mediaFolders.end(),
                    [&](const QString &folder) { return isPathUnder(point, folder); }))
        return true;
    return mount->device.startsWith("/dev/loop");
}

bool EmptyFolderScanner::shouldExclude(const QString &path, QStringView name, const QStringList &excludedPaths) const
{
    if (name == u".git") return true;
    // Every top-level "lib…" folder holds the system's libraries.
    const qsizetype firstEnd = path.indexOf('/', 1);
    // For "/lib64/x" the second slash is at 6, so mid(1, 5) gives "lib64" and the path is
    // excluded. For "/lib" no second slash exists and −1 takes the rest. "/home/lib" yields "home"
    // and passes.
    if (QStringView(path).mid(1, firstEnd < 0 ? -1 : firstEnd - 1).startsWith(u"lib")) return true;
    const auto under = [&](const QStringList &folders) {
        return std::any_of(folders.begin(), folders.end(), [&](const QString &folder) { return isPathUnder(path, folder); });
    };
    return under(m_protected) || under(excludedPaths);
}

// A folder that holds only empty folders is not reported itself, because emptiness is judged by
// the present listing and not by what would remain after a removal.
QList<EmptyFolderRecord> EmptyFolderScanner::scanRoot(const QString &root, const QStringList &excludedPaths,
                                                      const CancellationToken &cancellation) const
{
    const QUrl rootURL = QUrl::fromLocalFile(root);
    QList<EmptyFolderRecord> records;
    // Folders still to list, each with its own date; a folder's listing both walks it and tells whether
    // it is empty, hidden entries counting.
    struct Pending {
        QString path;
        std::optional<QDateTime> modifiedAt;
        bool isRoot;
    };
    QList<Pending> pending{{root, std::nullopt, true}};
    while (!pending.isEmpty()) {
        if (cancellation.isCancelled()) break;
        const Pending folder = pending.takeLast();
        // Only the root may be reached through a link; below it a link is never followed, which
        // keeps the walk inside the tree and free of loops.
        const auto entries = listDirectory(QFile::encodeName(folder.path), folder.isRoot, true);
        // A folder that cannot be listed is not known to be empty, so it is passed over rather
        // than reported.
        if (!entries) continue;
        if (entries->isEmpty()) {
            // An empty root and an empty user folder such as Downloads are left out of the
            // results.
            if (!folder.isRoot && !m_userFolders.contains(folder.path))
                records.append({QUrl::fromLocalFile(folder.path), rootURL, folder.modifiedAt});
            continue;
        }
        // Children are pushed in reverse so the walk visits them in listing order.
        for (auto entry = entries->crbegin(); entry != entries->crend(); ++entry) {
            const QString name = QFile::decodeName(entry->name);
            const QString path = folder.path == "/" ? '/' + name : folder.path + '/' + name;
            // An excluded folder is never pushed, so nothing below it is listed. It still counts
            // as content of its parent, which therefore is not reported as empty.
            if (shouldExclude(path, name, excludedPaths)) continue;
            if (!entry->status || entry->status->type != ItemStatus::Type::directory) continue;
            // Nanoseconds since the epoch become milliseconds: 1'500'000'000 gives 1500, and any
            // finer part is dropped.
            const qint64 nanoseconds = entry->status->modifiedNanoseconds;
            pending.append({path, QDateTime::fromMSecsSinceEpoch(nanoseconds / 1'000'000), false});
        }
    }
    return records;
}

QList<EmptyFolderRecord> EmptyFolderScanner::scan(const QList<QUrl> &roots, const QList<QUrl> &excludedFolders,
                                                  const CancellationToken &cancellation) const
{
    QStringList excludedPaths;
    // Brought to the same form as the walked paths, since the exclusion test compares paths as
    // text.
    for (const QUrl &folder : excludedFolders) excludedPaths.append(standardizedPath(folder));

    // Inserting under an existing key replaces the record, and the hash has no order of its own,
    // so the sort below alone decides the order of the result.
    QHash<QString, EmptyFolderRecord> found;
    for (const QUrl &url : roots) {
        if (cancellation.isCancelled()) break;
        if (!url.isLocalFile()) continue;
        const QString root = standardizedPath(url);
        if (isRefusedRoot(root)) continue;
        // A folder reached from nested roots keeps the root scanned last.
        for (const EmptyFolderRecord &record : scanRoot(root, excludedPaths, cancellation))
            found.insert(record.id(), record);
    }

    QList<EmptyFolderRecord> records = found.values();
    // Depth is the number of slashes: "/a/b/c" has 3 and comes before "/a/b" with 2.
    const auto depth = [](const EmptyFolderRecord &record) { return record.id().count('/'); };
    std::sort(records.begin(), records.end(), [&](const EmptyFolderRecord &lhs, const EmptyFolderRecord &rhs) {
        const qsizetype left = depth(lhs), right = depth(rhs);
        if (left != right) return left > right;
        return localizedStandardCompare(lhs.id(), rhs.id()) < 0;
    });
    return records;
}

std::optional<bool> folderIsEmpty(const QString &path)
{
    const auto entries = listDirectory(QFile::encodeName(path), false);
    if (!entries) return std::nullopt;
    return entries->isEmpty();
}

} // namespace zavik

/*
 * Builds the list of trashed items from the user's Trash folders and, separately, tests whether
 * one item still lies in an acceptable Trash. A scan gathers candidate folders from the home Trash
 * and the mount table, records one diagnostic per folder, then lists the "files" folder of each
 * usable one and turns its entries into records. These are freed of duplicates and sorted at the
 * end. The single-item test works backwards from the item's path to its Trash folder, then applies
 * the same volume checks as the scan, so both agree on what counts as a user's Trash.
 */
#include "cleanup/trash_scanner.h"

#include "cleanup/trash_item_check.h"
#include "cleanup/tree_size.h"
#include "model/cleanup_policy.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "platform/directory_listing.h"
#include "platform/freedesktop_trash.h"
#include "platform/platform_error.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zavik {

namespace {

// The two flags are separate so that a diagnostic can tell a missing folder from one that is there
// but refused, such as a link or another user's folder. A usable root always exists.
struct Root {
    QByteArray path;
    bool exists = false;
    bool usable = false; // a real folder the scan may list
};

// The division drops the part below a millisecond: 1,999,999 ns becomes 1 ms.
QDateTime fromNanoseconds(qint64 nanoseconds)
{
    return QDateTime::fromMSecsSinceEpoch(nanoseconds / 1'000'000);
}

// A volume's Trash must be the user's own real folder: anything else on a removable or shared volume
// may have been planted there to point the Trash somewhere else.
Root checkedVolumeRoot(const QByteArray &path, uint userID)
{
    // lstat looks at the entry itself, so a symbolic link fails the folder test even when it leads
    // to a folder the user owns.
    struct stat info {};
    if (lstat(path.constData(), &info) != 0) return {path, false, false};
    const bool own = S_ISDIR(info.st_mode) && info.st_uid == userID;
    return {path, true, own};
}

QList<Root> volumeRoots(const QByteArray &top, uint userID)
{
    // For the root file system the base is empty, which gives "/.Trash" and not "//.Trash".
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray uidText = QByteArray::number(userID);
    const QByteArray shared = base + "/.Trash";
    Root inShared = checkedVolumeRoot(shared + '/' + uidText, userID);
    struct stat info {};
    // With the sticky bit set, users cannot rename or remove each other's entries in a shared
    // ".Trash". Without it, or when ".Trash" is a link, the per-user folder inside is refused
    // whoever owns it.
    const bool sharedSound = lstat(shared.constData(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX);
    // Only the usable flag is cleared, so the folder is still reported as existing.
    if (!sharedSound) inShared.usable = false;
    return {inShared, checkedVolumeRoot(base + "/.Trash-" + uidText, userID)};
}

bool isHiddenVolume(const MountEntry &mount)
{
    return mount.fileSystemType == "squashfs" || isPseudoFileSystem(mount.mountPoint);
}

std::optional<QDateTime> changeTime(const QByteArray &path)
{
    struct stat info {};
    if (lstat(path.constData(), &info) != 0) return std::nullopt;
    return fromNanoseconds(qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec);
}

// An entry without a status keeps the default sizes and has no modification date; an entry that is
// neither a regular file nor a folder gets a date but no size or count.
TrashRecord itemRecord(const QByteArray &trashFolder, const DirectoryItem &entry, const CancellationToken &cancellation)
{
    const QByteArray path = trashFolder + "/files/" + entry.name;
    TrashRecord record;
    record.url = standardizedFileURL(QUrl::fromLocalFile(QFile::decodeName(path)));
    record.name = QFile::decodeName(entry.name);
    if (entry.status) {
        const ItemStatus &status = *entry.status;
        // The content's date is always recorded on Linux, so the birth and change times are never needed.
        record.modifiedAt = fromNanoseconds(status.modifiedNanoseconds);
        if (status.type == ItemStatus::Type::regularFile) {
            record.byteSize = status.byteSize;
            record.fileCount = 1;
        } else if (status.type == ItemStatus::Type::directory) {
            // Hidden entries are counted too, since they belong to the trashed folder and take up
            // space with it.
            const TreeSize size = measureTree(path, true, cancellation);
            record.byteSize = size.bytes;
            record.fileCount = size.files;
        }
    }
    const TrashInfo info = FreedesktopTrash::readTrashInfo(QFile::decodeName(trashFolder), record.name);
    record.originalPath = info.originalPath;
    record.trashedAt = info.deletionDate;
    // Without a recorded deletion date the inode's change time stands in, as common Linux file
    // systems update it when an item is renamed into the Trash.
    if (!record.trashedAt) record.trashedAt = changeTime(path);
    return record;
}

// The home Trash, then each visible volume's two per-user Trash folders, each path once.
QList<Root> trashRoots(const QString &homeTrash, const QList<MountEntry> &mounts, uint userID)
{
    QList<Root> candidates;
    const QByteArray home = QFile::encodeName(standardizedPath(homeTrash));
    struct stat info {};
    // Unlike the volume checks this uses stat, so a home Trash reached through a symbolic link is
    // accepted.
    const bool homeExists = stat(home.constData(), &info) == 0;
    candidates.append({home, homeExists, homeExists && S_ISDIR(info.st_mode)});
    for (const MountEntry &mount : mounts)
        if (!isHiddenVolume(mount)) candidates.append(volumeRoots(mount.mountPoint, userID));

    QList<Root> unique;
    QSet<QByteArray> seen;
    for (Root &root : candidates) {
        // Paths are standardized before they are compared, so two spellings of one folder count
        // once. The first wins, which lets the home Trash keep its own check's result if a volume
        // yields the same path.
        root.path = QFile::encodeName(standardizedPath(QFile::decodeName(root.path)));
        if (!seen.contains(root.path)) {
            seen.insert(root.path);
            unique.append(root);
        }
    }
    return unique;
}

} // namespace

bool trashItemPassesChecks(const QString &itemPath, uint userID)
{
    return checkedTrashFilesFolder(itemPath, userID).has_value();
}

std::optional<filetree::FolderIdentity> checkedTrashFilesFolder(const QString &itemPath, uint userID)
{
    // For /mnt/usb/.Trash/1000/files/a.txt the files folder is /mnt/usb/.Trash/1000/files, the
    // root /mnt/usb/.Trash/1000 and the volume's top /mnt/usb.
    const QByteArray item = QFile::encodeName(standardizedPath(itemPath));
    const QByteArray files = parentPath(item);
    const QByteArray root = parentPath(files);
    if (lastPathComponent(files) != "files" || root == files) return std::nullopt;
    const std::optional<filetree::FolderIdentity> identity = filetree::folderIdentity(files);
    if (!identity) return std::nullopt;

    const QByteArray name = lastPathComponent(root);
    const QByteArray uidText = QByteArray::number(userID);
    bool passes = false;
    struct stat info {};
    if (name == ".Trash-" + uidText) {
        passes = checkedVolumeRoot(root, userID).usable;
    } else if (name == uidText && lastPathComponent(parentPath(root)) == ".Trash") {
        const QByteArray top = parentPath(parentPath(root));
        // The first root is the one inside the shared ".Trash", so its sticky-bit test applies
        // here as well.
        passes = volumeRoots(top == "/" ? QByteArray("/") : top, userID).first().usable;
    } else {
        // The home Trash lies in the user's own data folder, which no other user can change.
        passes = stat(root.constData(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    return passes ? identity : std::nullopt;
}

// The mount function is kept and called anew by each scan, so volumes mounted later are seen by
// the next one.
TrashScanner::TrashScanner(QString homeTrash, std::function<QList<MountEntry>()> mounts, std::optional<uint> userID)
    : m_homeTrash(homeTrash.isEmpty() ? FreedesktopTrash::defaultHomeTrash() : std::move(homeTrash)),
      m_mounts(mounts ? std::move(mounts) : &readMountTable), m_userID(userID.value_or(getuid()))
{
}

TrashScanResult TrashScanner::scanWithDiagnostics(const CancellationToken &cancellation) const
{
    TrashScanResult result;
    const QList<Root> candidates = trashRoots(m_homeTrash, m_mounts(), m_userID);
    // Every candidate gets a diagnostic, usable or not, in the same order: the listing loop below
    // finds its diagnostic by the same index.
    for (const Root &root : candidates) {
        TrashScanDiagnostic diagnostic;
        diagnostic.rootURL = QUrl::fromLocalFile(QFile::decodeName(root.path));
        diagnostic.exists = root.exists;
        diagnostic.isDirectory = root.usable;
        // Read permission is needed to list the folder's names, execute permission to reach what
        // lies in it.
        diagnostic.isReadable = root.usable && access(root.path.constData(), R_OK | X_OK) == 0;
        result.diagnostics.append(diagnostic);
    }

    QList<TrashRecord> records;
    for (qsizetype index = 0; index < candidates.size(); ++index) {
        if (cancellation.isCancelled()) return {{}, result.diagnostics};
        const Root &root = candidates[index];
        if (!root.usable) continue;
        TrashScanDiagnostic &diagnostic = result.diagnostics[index];
        const QByteArray files = root.path + "/files";
        const auto entries = listDirectory(files, false, true);
        if (!entries) {
            // errno is read before any other call can overwrite it; a failure that left it at zero
            // is reported as a general I/O error.
            const int error = errno ? errno : EIO;
            // A Trash nothing was ever put into has no files folder yet.
            if (error == ENOENT) {
                diagnostic.childCount = 0;
            } else {
                diagnostic.errorDescription =
                    PlatformError::fromErrno(error, PlatformOperation::list, QFile::decodeName(root.path))
                        .localizedDescription(ZavikLanguage::system);
            }
            continue;
        }
        // Linux keeps the Trash's bookkeeping in info/, so every entry of files/, dot-names included, is
        // a trashed user item.
        diagnostic.childCount = entries->size();
        for (const DirectoryItem &entry : *entries) {
            if (cancellation.isCancelled()) break;
            records.append(itemRecord(root.path, entry, cancellation));
        }
    }

    QSet<QString> seen;
    for (const TrashRecord &record : records) {
        if (seen.contains(record.id())) continue;
        seen.insert(record.id());
        result.records.append(record);
    }
    // The sort is stable, so records that compare equal stay in scan order, the home Trash's
    // first.
    std::stable_sort(result.records.begin(), result.records.end(), &CleanupPolicy::trashCleanupSort);
    return result;
}

} // namespace zavik

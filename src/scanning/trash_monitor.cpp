/*
 * Finds the Trash folders that exist, has an inotify watcher follow them, and passes accepted
 * changes to the client's callback. While the home Trash is missing, the nearest existing folder
 * above it is watched too, and that lookout moves down as folders appear. The watcher's callbacks
 * are queued onto this object's thread, where the monitored set and the lookout are read and
 * replaced, so neither needs a lock. Watching starts with the first updateTrashRoots(); afterwards
 * reports that may affect the roots trigger it again.
 */
#include "scanning/trash_monitor.h"

#include "model/path_components.h"
#include "model/standardized_path.h"
#include "platform/directory_listing.h"
#include "platform/file_event_flags.h"
#include "platform/freedesktop_trash.h"

#include <QFile>
#include <QStorageInfo>

#include <algorithm>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcTrashMonitor, "cc.vessam.zavik.TrashMonitor")

using namespace zavik;

namespace {

constexpr quint32 rescanFlags = FileEventFlag::mustScanSubDirs | FileEventFlag::userDropped
                                | FileEventFlag::kernelDropped | FileEventFlag::rootChanged;
constexpr quint32 itemFlags = FileEventFlag::itemCreated | FileEventFlag::itemRenamed | FileEventFlag::itemRemoved
                              | FileEventFlag::itemModified | FileEventFlag::itemInodeMetaMod;

// A path with no status counts as no directory. With followLink off, a link to a directory is
// refused as well.
bool isRealDirectory(const QString &path, bool followLink)
{
    const auto status = itemStatus(QFile::encodeName(path), followLink);
    return status && status->type == ItemStatus::Type::directory;
}

QStringList mountedVolumes()
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady()) roots.append(volume.rootPath());
    return roots;
}

} // namespace

TrashMonitor::TrashMonitor(OnTrashChanged onTrashChanged, Options options, QObject *parent)
    : QObject(parent), m_onTrashChanged(std::move(onTrashChanged)), m_options(std::move(options))
{
    if (m_options.homeTrash.isEmpty()) m_options.homeTrash = FreedesktopTrash::defaultHomeTrash();
    // Filled in here because trashRoots() calls it unchecked, and calling an empty std::function
    // throws.
    if (!m_options.volumes) m_options.volumes = &mountedVolumes;
    if (m_options.uid == 0) m_options.uid = ::getuid();
    InotifyWatcher::Options watcherOptions;
    watcherOptions.latency = m_options.latency;
    watcherOptions.onReports = [this](QList<FileEventReport> reports) {
        // The reports are captured by value since the call runs later, when the watcher's own list
        // may be gone.
        QMetaObject::invokeMethod(this, [this, reports] { handleReports(reports); }, Qt::QueuedConnection);
    };
    watcherOptions.onRootState = [this](InotifyRootState state) {
        if (state.kind == InotifyRootState::Kind::watching) {
            QMetaObject::invokeMethod(this, [this, root = state.root] { Q_EMIT watching(root); }, Qt::QueuedConnection);
            return;
        }
        qCCritical(lcTrashMonitor, "Failed to start inotify watches of the trash %s", qUtf8Printable(state.root));
    };
    // No roots are set yet, so nothing is watched at this point.
    m_watcher = std::make_unique<InotifyWatcher>(std::move(watcherOptions));
}

TrashMonitor::~TrashMonitor()
{
    m_watcher.reset(); // joins the thread before anything it posts to could go
}

QStringList TrashMonitor::trashRoots() const
{
    const QString uid = QString::number(m_options.uid);
    QStringList candidates{standardizedPath(m_options.homeTrash)};
    // Runs parallel to candidates: each append to one needs an append to the other. Only the home
    // Trash may be reached through a link.
    QList<bool> followsLink{true};
    for (const QString &volume : m_options.volumes()) {
        const QString top = standardizedPath(volume);
        // The root folder becomes an empty prefix, giving "/.Trash-1000" rather than
        // "//.Trash-1000" for user 1000; "/mnt/usb" gives "/mnt/usb/.Trash-1000".
        const QString prefix = top == QLatin1String("/") ? QString() : top;
        // $topdir/.Trash/$uid counts only below a real .Trash folder, never through a link.
        if (isRealDirectory(prefix + QLatin1String("/.Trash"), false)) {
            candidates.append(prefix + QLatin1String("/.Trash/") + uid);
            followsLink.append(false);
        }
        candidates.append(prefix + QLatin1String("/.Trash-") + uid);
        followsLink.append(false);
    }
    QStringList roots;
    // Keeps the first of equal candidates, for instance when a volume is listed twice, and drops
    // those that do not exist.
    for (qsizetype i = 0; i < candidates.size(); ++i)
        if (!roots.contains(candidates[i]) && isRealDirectory(candidates[i], followsLink[i])) roots.append(candidates[i]);
    return roots;
}

QString TrashMonitor::findLookout() const
{
    const QString home = standardizedPath(m_options.homeTrash);
    if (isRealDirectory(home, true)) return {};
    QString folder = parentPath(home);
    // For a home Trash at /home/a/.local/share/Trash with only /home/a present, this climbs past
    // share and .local and stops at /home/a. The second test ends the loop at a folder that is its
    // own parent.
    while (!isRealDirectory(folder, true) && folder != parentPath(folder))
        folder = parentPath(folder);
    return folder;
}

void TrashMonitor::updateTrashRoots()
{
    const QStringList found = trashRoots();
    // Compared as sets, so volumes listed in another order do not make the watcher start over.
    const QSet<QString> roots(found.cbegin(), found.cend());
    const QString lookout = findLookout();
    if (roots == m_monitoredPaths && lookout == m_lookout) return;
    // Must be worked out before the member is overwritten; it keeps a move of the lookout alone
    // out of the log below.
    const bool rootsChanged = roots != m_monitoredPaths;
    m_monitoredPaths = roots;
    m_lookout = lookout;
    QStringList sorted = found;
    std::sort(sorted.begin(), sorted.end());
    QList<InotifyRoot> watched;
    for (const QString &root : sorted) watched.append({root, {QStringLiteral("files")}});
    // Only the entry on the way down to the home Trash is followed below the lookout.
    if (!lookout.isEmpty()) {
        // With lookout "/home/a" (7 characters), mid(8) leaves ".local/share/Trash" and the first
        // section is ".local". For "/" only one character is cut, since the separator is the root
        // itself.
        const QString below = standardizedPath(m_options.homeTrash).mid(lookout == u"/" ? 1 : lookout.size() + 1);
        watched.append({lookout, {below.section(u'/', 0, 0)}});
    }
    m_watcher->setRoots(watched);
    if (roots.isEmpty() || !rootsChanged) return;
    qCInfo(lcTrashMonitor, "Starting trash monitor for %ld roots: %s", long(roots.size()),
           qUtf8Printable(sorted.join(QLatin1String(" | "))));
}

bool TrashMonitor::isAccepted(const QString &path, quint32 flags, const QSet<QString> &roots)
{
    // Standardized for the comparison only; the client still receives the path as reported.
    const QString standardized = urlPath(standardizedFileURL(QUrl::fromLocalFile(path)));
    const bool inRoot = std::any_of(roots.cbegin(), roots.cend(),
                                    [&](const QString &root) { return isPathUnder(standardized, root); });
    // One bit from either group is enough, but a path outside the roots, such as a sibling of the
    // lookout's entry, is refused whatever its flags.
    return inRoot && (flags & (rescanFlags | itemFlags));
}

bool TrashMonitor::mayChangeRoots(const FileEventReport &report) const
{
    // Most reports are items coming and going in a Trash that is there: they leave the paths alone.
    const bool watchedRootChanged = report.flags & FileEventFlag::rootChanged;
    // With the home Trash present and no watched root affected, the answer is no before any path
    // is standardized.
    if (m_lookout.isEmpty() && !watchedRootChanged) return false;
    const QString path = standardizedPath(report.path);
    const QString home = standardizedPath(m_options.homeTrash);
    // Both directions count. With /home/a as lookout, a new /home/a/.local lies above the missing
    // Trash and a report from inside the Trash lies below it; /home/a/Documents is neither.
    if (!m_lookout.isEmpty() && (isPathUnder(home, path) || isPathUnder(path, home))) return true;
    return watchedRootChanged && m_monitoredPaths.contains(path);
}

void TrashMonitor::handleReports(const QList<FileEventReport> &reports)
{
    for (const FileEventReport &report : reports) {
        if (mayChangeRoots(report)) {
            // A copy, because updateTrashRoots() replaces the member and the difference tells
            // which roots are new.
            const QSet<QString> before = m_monitoredPaths;
            // Runs before the acceptance test, so this report is judged against the new roots. If
            // only .local has appeared, the lookout moves there, the roots stay as they were and
            // the loop below calls nothing.
            updateTrashRoots();
            // What was put in a Trash before its watch was in place is known only to a scan of it.
            for (const QString &arrived : m_monitoredPaths - before)
                if (m_onTrashChanged) m_onTrashChanged(arrived);
        }
        if (!isAccepted(report.path, report.flags, m_monitoredPaths)) continue;
        qCInfo(lcTrashMonitor, "Accepted trash event id=%llu flags=%llu path=%s", qulonglong(++m_lastEventID),
               qulonglong(report.flags), qUtf8Printable(report.path));
        if (m_onTrashChanged) m_onTrashChanged(report.path);
    }
}

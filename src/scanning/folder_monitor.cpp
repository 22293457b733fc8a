#include "scanning/folder_monitor.h"

#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "platform/file_event_flags.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>

// Debug lines come per reported path, on the GUI thread: off unless asked for
// (QT_LOGGING_RULES="cc.vessam.zavik.FolderMonitor.debug=true"), so a burst costs one flag test per path.
Q_LOGGING_CATEGORY(lcFolderMonitor, "cc.vessam.zavik.FolderMonitor", QtInfoMsg)

using namespace zavik;

namespace {

constexpr quint32 rescanFlags = FileEventFlag::mustScanSubDirs | FileEventFlag::userDropped
                                | FileEventFlag::kernelDropped | FileEventFlag::eventIdsWrapped
                                | FileEventFlag::rootChanged;
constexpr quint32 metadataFlags = FileEventFlag::itemInodeMetaMod | FileEventFlag::itemFinderInfoMod
                                  | FileEventFlag::itemXattrMod;

MonitorEventKind kindOf(quint32 flags)
{
    if (flags & FileEventFlag::itemRemoved) return MonitorEventKind::removed;
    if (flags & FileEventFlag::itemRenamed) return MonitorEventKind::renamed;
    if (flags & FileEventFlag::itemCreated) return MonitorEventKind::created;
    if (flags & metadataFlags) return MonitorEventKind::metadataChanged;
    return MonitorEventKind::changed;
}

// A run of thousands of files is echoed by as many reports at once. They are classified and handed on a
// piece at a time, each piece in a turn of the event loop of its own: what the user does meanwhile (a quit,
// which stops the run at its next file) is not kept waiting behind the whole echo. A piece is about 10 ms of
// the GUI thread in a release build; each piece also costs the store a pass of its own, so smaller pieces
// made a run of 2,000 files a fifth slower.
constexpr qsizetype reportsPerTurn = 1024;

// The reports waiting for their turn: added on the watcher's thread, handled a piece a turn on the thread
// of `context`. Each turn posts the next one itself, so that it comes after whatever was posted while its
// piece was handled.
class WaitingReports : public std::enable_shared_from_this<WaitingReports> {
public:
    WaitingReports(QObject *context, std::function<void(const QList<FileEventReport> &)> handle)
        : m_context(context), m_handle(std::move(handle))
    {
    }

    void add(const QList<FileEventReport> &batch)
    {
        const std::lock_guard guard(m_lock);
        m_reports.append(batch);
        m_added += batch.size();
        if (!std::exchange(m_isTurnPosted, true)) postTurn();
    }

    // `then` runs in the turn that hands on the last of the reports added before it.
    void addFence(std::function<void()> then)
    {
        const std::lock_guard guard(m_lock);
        m_fences.append({m_added, std::move(then)});
        if (!std::exchange(m_isTurnPosted, true)) postTurn();
    }

private:
    // A turn queued for a monitor that has gone is dropped with it.
    void postTurn()
    {
        QMetaObject::invokeMethod(m_context, [self = shared_from_this()] { self->takeTurn(); }, Qt::QueuedConnection);
    }

    void takeTurn()
    {
        QList<FileEventReport> piece;
        QList<std::function<void()>> passed;
        bool isMoreWaiting = false;
        {
            const std::lock_guard guard(m_lock);
            piece = m_reports.first(std::min(reportsPerTurn, m_reports.size()));
            m_reports.remove(0, piece.size());
            m_handed += piece.size();
            while (!m_fences.isEmpty() && m_fences.first().after <= m_handed)
                passed.append(m_fences.takeFirst().then);
            isMoreWaiting = m_isTurnPosted = !m_reports.isEmpty();
        }
        if (!piece.isEmpty()) m_handle(piece);
        for (const std::function<void()> &then : std::as_const(passed)) then();
        if (isMoreWaiting) postTurn();
    }

    struct Fence {
        qint64 after = 0; // the reports added before it
        std::function<void()> then;
    };

    QObject *m_context;
    std::function<void(const QList<FileEventReport> &)> m_handle;
    std::mutex m_lock;
    QList<FileEventReport> m_reports;
    QList<Fence> m_fences;
    qint64 m_added = 0;
    qint64 m_handed = 0;
    bool m_isTurnPosted = false;
};

QUrl folderURL(const QString &path)
{
    return standardizedFileURL(QUrl::fromLocalFile(path));
}

QStringList sortedPaths(const QSet<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) paths.append(urlPath(url));
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

FolderMonitor::FolderMonitor(OnChange onChange, Options options, QObject *parent)
    : QObject(parent), m_onChange(std::move(onChange))
{
    InotifyWatcher::Options watcherOptions;
    watcherOptions.latency = options.latency;
    watcherOptions.ignoredDirectoryNames = ignoredInternalPathComponents();
    watcherOptions.addWatch = std::move(options.addWatch);
    // Both run on the watcher's thread; everything they touch is handled on ours.
    auto waiting =
        std::make_shared<WaitingReports>(this, [this](const QList<FileEventReport> &piece) { handleReports(piece); });
    m_addFence = [waiting](std::function<void()> then) { waiting->addFence(std::move(then)); };
    watcherOptions.onReports = [waiting](QList<FileEventReport> reports) { waiting->add(reports); };
    watcherOptions.onRootState = [this](InotifyRootState state) {
        QMetaObject::invokeMethod(this, [this, state] { handleRootState(state); }, Qt::QueuedConnection);
    };
    m_watcher = std::make_unique<InotifyWatcher>(std::move(watcherOptions));
}

FolderMonitor::~FolderMonitor()
{
    m_watcher.reset(); // joins the thread before anything it posts to could go
}

void FolderMonitor::afterChangesSoFar(std::function<void()> then)
{
    m_watcher->afterQueuedEvents([addFence = m_addFence, then = std::move(then)] { addFence(then); });
}

const QSet<QString> &FolderMonitor::ignoredInternalPathComponents()
{
    static const QSet<QString> names{
        QStringLiteral(".git"),         QStringLiteral(".hg"),     QStringLiteral(".svn"),
        QStringLiteral(".jj"),          QStringLiteral("node_modules"), QStringLiteral(".build"),
        QStringLiteral(".swiftpm"),     QStringLiteral("DerivedData"), QStringLiteral(".dart_tool"),
        QStringLiteral(".gradle"),      QStringLiteral(".idea")};
    return names;
}

void FolderMonitor::update(const QList<MonitoredFolder> &folders, const QHash<QString, quint64> &lastEventIDsByFolderPath)
{
    for (const quint64 id : lastEventIDsByFolderPath) m_lastEventID = std::max(m_lastEventID, id);
    QSet<QUrl> urls;
    for (const MonitoredFolder &folder : folders)
        if (folder.isEnabled) urls.insert(standardizedFileURL(folder.url));
    const QStringList paths = sortedPaths(urls);
    QList<InotifyRoot> roots;
    for (const QString &path : paths) roots.append({path, {}});
    if (urls == m_monitoredURLs) {
        m_watcher->setRoots(roots); // nothing restarts; missing watches are tried again
        return;
    }
    const QSet<QUrl> started = urls - m_monitoredURLs;
    m_monitoredURLs = urls;
    m_incompleteFolders.intersect(urls);
    m_awaitingStart.clear();
    for (const QUrl &url : started)
        if (lastEventIDsByFolderPath.contains(urlPath(url))) m_awaitingStart.insert(urlPath(url));
    m_watcher->setRoots(roots);
    if (urls.isEmpty()) return;
    qCInfo(lcFolderMonitor, "Starting folder monitor for %ld folders: %s", long(urls.size()),
           qUtf8Printable(sortedPaths(urls).join(QLatin1String(" | "))));
    if (!m_watcher->isValid())
        for (const QString &path : paths)
            qCCritical(lcFolderMonitor, "Failed to watch %s with inotify", qUtf8Printable(path));
}

std::optional<MonitorFileEvent> FolderMonitor::classify(const QString &path, quint32 flags, quint64 eventID,
                                                        const QSet<QUrl> &monitoredURLs, const QString &previousPath)
{
    const QUrl fileURL = standardizedFileURL(QUrl::fromLocalFile(path));
    const QString filePath = urlPath(fileURL);
    std::optional<QUrl> folder;
    qsizetype folderLength = -1;
    for (const QUrl &url : monitoredURLs) {
        const QString candidate = urlPath(url);
        if (candidate.size() > folderLength && isPathUnder(filePath, candidate)) {
            folder = url;
            folderLength = candidate.size();
        }
    }
    if (!folder) {
        qCDebug(lcFolderMonitor, "Ignored file event outside monitored folders: %s", qUtf8Printable(path));
        return std::nullopt;
    }
    const bool isOwnProcess = flags & FileEventFlag::ownEvent;
    if (flags & rescanFlags) {
        qCInfo(lcFolderMonitor, "File event requires rescan id=%llu path=%s", qulonglong(eventID),
               qUtf8Printable(path));
        return MonitorFileEvent{*folder, *folder, MonitorEventKind::rescanRequired, eventID, isOwnProcess};
    }
    if (!(flags & FileEventFlag::itemIsFile)) {
        qCDebug(lcFolderMonitor, "Ignored non-file event id=%llu flags=%llu path=%s", qulonglong(eventID),
                qulonglong(flags), qUtf8Printable(path));
        return std::nullopt;
    }
    if (isIgnoredTransientFileEvent(fileURL)) {
        qCDebug(lcFolderMonitor, "Ignored transient file event id=%llu path=%s", qulonglong(eventID),
                qUtf8Printable(path));
        return std::nullopt;
    }
    qCDebug(lcFolderMonitor, "Accepted file event id=%llu flags=%llu path=%s", qulonglong(eventID), qulonglong(flags),
            qUtf8Printable(path));
    MonitorFileEvent event{fileURL, *folder, kindOf(flags), eventID, isOwnProcess};
    if (!previousPath.isEmpty()) event.previousFileURL = standardizedFileURL(QUrl::fromLocalFile(previousPath));
    return event;
}

bool FolderMonitor::isIgnoredTransientFileEvent(const QUrl &fileURL)
{
    const QString path = urlPath(fileURL);
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (name == QLatin1String(".DS_Store") || name.startsWith(QLatin1String("._"))) return true;
    for (const QString &component : ignoredInternalPathComponents())
        if (path.contains(u'/' + component + u'/')) return true;
    return path.contains(QLatin1String("/project.xcworkspace/xcuserdata/"))
           || name == QLatin1String("UserInterfaceState.xcuserstate") || name.contains(QLatin1String(".xcuserstate.sb-"));
}

void FolderMonitor::handleReports(const QList<FileEventReport> &reports)
{
    QList<MonitorFileEvent> batch;
    batch.reserve(reports.size());
    for (const FileEventReport &report : reports) {
        if (auto event = classify(report.path, report.flags, m_lastEventID + 1, m_monitoredURLs, report.previousPath)) {
            ++m_lastEventID;
            batch.append(std::move(*event));
        }
    }
    if (!batch.isEmpty() && m_onChange) m_onChange(std::move(batch));
}

void FolderMonitor::deliverRescan(const QString &folderPath)
{
    handleReports({{folderPath, FileEventFlag::mustScanSubDirs}});
}

void FolderMonitor::handleRootState(const InotifyRootState &state)
{
    const QUrl url = folderURL(state.root);
    if (!m_monitoredURLs.contains(url)) return; // from a set already replaced
    switch (state.kind) {
    case InotifyRootState::Kind::watching:
        if (m_incompleteFolders.remove(url)) {
            qCInfo(lcFolderMonitor, "Every folder of %s is watched again", qUtf8Printable(state.root));
            Q_EMIT incompleteFoldersChanged();
        } else {
            qCInfo(lcFolderMonitor, "Started inotify watches for %s", qUtf8Printable(state.root));
        }
        break;
    case InotifyRootState::Kind::failed:
        qCCritical(lcFolderMonitor, "Failed to start inotify watches for %s", qUtf8Printable(state.root));
        break;
    case InotifyRootState::Kind::incomplete: {
        const std::optional<qint64> limit = InotifyWatcher::userWatchLimit();
        qCCritical(lcFolderMonitor, "Watch limit reached in %s at %s (fs.inotify.max_user_watches = %s): %s",
                   qUtf8Printable(state.root), qUtf8Printable(state.directory),
                   limit ? qUtf8Printable(QString::number(*limit)) : "unknown", strerror(state.error));
        m_incompleteFolders.insert(url);
        Q_EMIT incompleteFoldersChanged();
        if (!m_reportedWatchLimit.contains(state.root)) {
            m_reportedWatchLimit.insert(state.root);
            Q_EMIT watchLimitReached(state.root);
        }
        break;
    }
    }
    if (m_awaitingStart.remove(state.root)) deliverRescan(state.root);
}

QString FolderMonitor::watchLimitMessage(const QString &folderPath, ZavikLanguage language)
{
    return ZavikLocalizer::phrase(
        QStringLiteral("无法监视“%@”中的所有文件夹：已达到系统的文件监视上限（fs.inotify.max_user_watches）。"
                       "在下次扫描前，这些文件夹中的变化不会被发现。要提高上限，请运行“sudo sysctl "
                       "fs.inotify.max_user_watches=524288”，并把同样的设置写入 /etc/sysctl.d/ 中的一个文件。"),
        language, {folderPath});
}

#include "platform/inotify_watcher.h"

#include "platform/directory_listing.h"
#include "platform/file_event_flags.h"

#include <QFile>

#include <cerrno>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace zavik {

namespace {

constexpr quint32 watchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE
                              | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr std::size_t readBufferSize = 64 * 1024;
constexpr std::chrono::milliseconds gatherSlice{10};

bool isWatchLimit(int error)
{
    return error == ENOSPC || error == ENOMEM;
}

QString childPath(const QString &folder, const QString &name)
{
    return folder == QLatin1String("/") ? folder + name : folder + u'/' + name;
}

bool isAtOrBelow(const QString &path, const QString &folder)
{
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == u'/');
}

} // namespace

class InotifyWatcher::Worker {
public:
    explicit Worker(Options options) : m_options(std::move(options)), m_coalescer(m_options.latency)
    {
        if (!m_options.addWatch)
            m_options.addWatch = [](int fd, const QByteArray &path, quint32 mask) {
                const int wd = ::inotify_add_watch(fd, path.constData(), mask);
                return wd < 0 ? -errno : wd;
            };
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0) {
            m_creationError = errno;
            return;
        }
        m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        m_thread = std::thread([this] { run(); });
    }

    ~Worker()
    {
        if (m_thread.joinable()) {
            {
                std::lock_guard lock(m_mutex);
                m_stop = true;
            }
            wake();
            m_thread.join();
        }
        if (m_wake >= 0) ::close(m_wake);
        if (m_fd >= 0) ::close(m_fd);
    }

    void requestFence(std::function<void()> then)
    {
        if (m_fd < 0) return then();
        {
            std::lock_guard lock(m_mutex);
            m_requestedFences.append(std::move(then));
        }
        wake();
    }

    void request(QList<InotifyRoot> roots)
    {
        if (m_fd < 0) {
            for (const InotifyRoot &root : roots)
                if (m_options.onRootState)
                    m_options.onRootState({root.path, InotifyRootState::Kind::failed, m_creationError, root.path});
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_requested = std::move(roots);
            m_hasRequest = true;
        }
        wake();
    }

    bool isValid() const { return m_fd >= 0; }
    int creationError() const { return m_creationError; }

private:
    struct Watch {
        QString path;
        QSet<QString> roots; // the roots whose trees hold it
    };
    struct Root {
        InotifyRoot spec;
        int wd = -1;
        QSet<QString> missing; // directories the watch limit kept out
        bool incomplete = false;
    };
    struct MovedFrom {
        quint32 cookie = 0;
        QString path;
        QSet<QString> roots;
    };

    void wake()
    {
        const quint64 one = 1;
        [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
    }

    void run()
    {
        bool gathering = false; // the last read found events, and more are likely on their way
        for (;;) {
            int timeout = -1;
            const auto deadline = m_coalescer.deadline();
            if (deadline) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - EventCoalescer::Clock::now());
                timeout = int(std::max<qint64>(0, left.count()));
            }
            // While collected events wait for their latency, a burst of changes is let gather in the kernel's
            // queue and read a slice at a time: a thread waiting on the queue would be woken by every single
            // change, a cost the changing process pays in each of its system calls. The slice is short enough
            // that no burst fills the queue before it is read.
            const bool readsInSlices = gathering && deadline;
            if (readsInSlices) timeout = std::min(timeout, int(gatherSlice.count()));
            pollfd fds[2] = {{readsInSlices ? -1 : m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
            ::poll(fds, 2, timeout);
            if (fds[1].revents & POLLIN) {
                quint64 count = 0;
                [[maybe_unused]] const auto read = ::read(m_wake, &count, sizeof count);
                QList<InotifyRoot> requested;
                bool hasRequest = false;
                QList<std::function<void()>> fences;
                {
                    std::lock_guard lock(m_mutex);
                    if (m_stop) return;
                    hasRequest = std::exchange(m_hasRequest, false);
                    requested = std::move(m_requested);
                    fences = std::exchange(m_requestedFences, {});
                }
                if (hasRequest) applyRoots(requested);
                // What the kernel holds from before the request is read now, whatever the slices; it then
                // leaves with the collection it joined, which keeps its latency.
                if (!fences.isEmpty()) gathering = drain() || gathering;
                m_fencesAfterCollection.append(std::move(fences));
            }
            if (readsInSlices || (fds[0].revents & POLLIN)) gathering = drain();
            const auto now = EventCoalescer::Clock::now();
            if (m_coalescer.deadline() && now >= *m_coalescer.deadline()) {
                resolveMovedOut();
                if (const std::optional<MovedFrom> from = std::exchange(m_fileMovedFrom, std::nullopt))
                    fileMovedOut(*from);
            }
            QList<FileEventReport> due = m_coalescer.takeDue(now);
            if (!due.isEmpty() && m_options.onReports) m_options.onReports(std::move(due));
            if (!m_coalescer.deadline())
                for (const std::function<void()> &fence : std::exchange(m_fencesAfterCollection, {})) fence();
        }
    }

    // Whether anything was read.
    bool drain()
    {
        alignas(inotify_event) char buffer[readBufferSize];
        for (bool found = false;; found = true) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0) return found;
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                handle(*event, event->len ? QString::fromUtf8(event->name) : QString());
                offset += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

    void report(const QString &path, quint32 flags, const QString &previousPath = {})
    {
        m_coalescer.add(path, flags, EventCoalescer::Clock::now(), previousPath);
    }

    void requestRescan(const QSet<QString> &roots)
    {
        for (const QString &root : roots) report(root, FileEventFlag::mustScanSubDirs);
    }

    void handle(const inotify_event &event, const QString &name)
    {
        if (m_movedFrom && !((event.mask & IN_MOVED_TO) && event.cookie == m_movedFrom->cookie)) resolveMovedOut();
        // The two halves of a rename arrive one after the other with one cookie; anything else between
        // them means the file went where we do not watch.
        const std::optional<MovedFrom> fileMovedFrom = std::exchange(m_fileMovedFrom, std::nullopt);
        if (fileMovedFrom && !((event.mask & IN_MOVED_TO) && event.cookie == fileMovedFrom->cookie))
            fileMovedOut(*fileMovedFrom);
        if (event.mask & IN_Q_OVERFLOW) {
            for (const Root &root : std::as_const(m_roots)) report(root.spec.path, FileEventFlag::kernelDropped);
            return;
        }
        const auto found = m_watches.constFind(event.wd);
        if (found == m_watches.cend()) return;
        const Watch watch = *found;
        if (event.mask & IN_IGNORED) {
            forgetWatch(event.wd);
            retryMissing();
            return;
        }
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
            for (auto root = m_roots.begin(); root != m_roots.end(); ++root) {
                if (root->wd != event.wd) continue;
                report(root->spec.path, FileEventFlag::rootChanged);
                dropRootWatches(root.key());
                root->wd = -1; // found again at the next setRoots, if it is back
            }
            return;
        }
        if (name.isEmpty()) {
            report(watch.path, FileEventFlag::fromInotifyMask(event.mask | IN_ISDIR));
            return;
        }
        const QString path = childPath(watch.path, name);
        if (!(event.mask & IN_ISDIR)) {
            const bool paired = (event.mask & IN_MOVED_TO) && fileMovedFrom && fileMovedFrom->cookie == event.cookie;
            // A file moved in from where we do not watch is new to the watched tree: it arrived, it was not renamed.
            const quint32 mask =
                (event.mask & IN_MOVED_TO) && !paired ? (event.mask & ~quint32(IN_MOVED_TO)) | IN_CREATE : event.mask;
            report(path, FileEventFlag::fromInotifyMask(mask), paired ? fileMovedFrom->path : QString());
            if (event.mask & IN_MOVED_FROM) m_fileMovedFrom = MovedFrom{event.cookie, path, {}};
            return;
        }
        report(path, FileEventFlag::fromInotifyMask(event.mask));
        const QSet<QString> roots = rootsWatching(watch, name);
        if (event.mask & IN_CREATE) {
            watchTree(path, roots, true);
        } else if (event.mask & IN_MOVED_FROM) {
            m_movedFrom = MovedFrom{event.cookie, path, rootsOf(path)};
        } else if (event.mask & IN_MOVED_TO) {
            const std::optional<MovedFrom> from = std::exchange(m_movedFrom, std::nullopt);
            if (from && from->roots == roots && !roots.isEmpty()) {
                renameWatches(from->path, path);
                requestRescan(roots);
                return;
            }
            if (from) movedOut(*from);
            watchTree(path, roots, false);
            requestRescan(roots);
        }
    }

    // The roots whose trees take a child folder `name` of `parent`.
    QSet<QString> rootsWatching(const Watch &parent, const QString &name) const
    {
        QSet<QString> roots;
        for (const QString &rootPath : parent.roots) {
            const Root &root = m_roots[rootPath];
            const bool takes = root.spec.onlyChildren.isEmpty()
                                   ? !m_options.ignoredDirectoryNames.contains(name)
                                   : parent.path == root.spec.path && root.spec.onlyChildren.contains(name);
            if (takes) roots.insert(rootPath);
        }
        return roots;
    }

    QSet<QString> rootsOf(const QString &path) const
    {
        const auto wd = m_wdByPath.constFind(path);
        return wd == m_wdByPath.cend() ? QSet<QString>() : m_watches[*wd].roots;
    }

    void resolveMovedOut()
    {
        if (const std::optional<MovedFrom> from = std::exchange(m_movedFrom, std::nullopt)) movedOut(*from);
    }

    // A file moved to where we do not watch has left the watched tree: it is gone, not renamed. Its first
    // half was reported as a rename, which the removal outweighs.
    void fileMovedOut(const MovedFrom &from)
    {
        report(from.path, FileEventFlag::itemRemoved | FileEventFlag::itemIsFile);
    }

    void movedOut(const MovedFrom &from)
    {
        if (from.roots.isEmpty()) return;
        for (const QString &root : from.roots) unwatchBelow(from.path, root);
        requestRescan(from.roots);
    }

    // Watches `path` for `roots` (which all take it), then what lies below, reporting its files as
    // created when `reportFiles`. Returns false when the folder could not be watched.
    bool watchTree(const QString &path, const QSet<QString> &roots, bool reportFiles, bool isRoot = false)
    {
        if (roots.isEmpty()) return false;
        const QByteArray bytes = QFile::encodeName(path);
        const int wd = m_options.addWatch(m_fd, bytes, watchMask | (isRoot ? 0 : IN_DONT_FOLLOW));
        if (wd < 0) {
            if (isWatchLimit(-wd))
                for (const QString &root : roots) markIncomplete(root, path, -wd);
            return false;
        }
        Watch &added = m_watches[wd];
        if (added.path.isEmpty()) added.path = path;
        added.roots.unite(roots);
        // A copy: watching the subfolders below adds watches, which may move this one in the table.
        const Watch watch = added;
        m_wdByPath.insert(path, wd);
        const auto items = listDirectory(bytes, isRoot, true);
        if (!items) return true;
        for (const DirectoryItem &item : *items) {
            const QString name = QFile::decodeName(item.name);
            const QString child = childPath(path, name);
            const bool isDirectory = item.status && item.status->type == ItemStatus::Type::directory;
            if (isDirectory)
                watchTree(child, rootsWatching(watch, name), reportFiles);
            else if (reportFiles)
                report(child, FileEventFlag::itemCreated | FileEventFlag::itemIsFile);
        }
        return true;
    }

    void markIncomplete(const QString &rootPath, const QString &directory, int error)
    {
        Root &root = m_roots[rootPath];
        root.missing.insert(directory);
        if (root.incomplete) return;
        root.incomplete = true;
        report(rootPath, FileEventFlag::mustScanSubDirs);
        if (m_options.onRootState)
            m_options.onRootState({rootPath, InotifyRootState::Kind::incomplete, error, directory});
    }

    void retryMissing()
    {
        for (auto root = m_roots.begin(); root != m_roots.end(); ++root) {
            if (!root->incomplete) continue;
            const QSet<QString> missing = std::exchange(root->missing, {});
            for (const QString &directory : missing) {
                if (directory == root.key()) {
                    if (!addRoot(root.key())) root->missing.insert(directory);
                    continue;
                }
                const auto status = itemStatus(QFile::encodeName(directory));
                if (!status || status->type != ItemStatus::Type::directory) continue;
                watchTree(directory, {root.key()}, false);
            }
            if (!root->missing.isEmpty()) continue;
            root->incomplete = false;
            report(root.key(), FileEventFlag::mustScanSubDirs); // covers what happened in the gap
            if (m_options.onRootState) m_options.onRootState({root.key(), InotifyRootState::Kind::watching, 0, {}});
        }
    }

    void applyRoots(const QList<InotifyRoot> &requested)
    {
        QHash<QString, InotifyRoot> wanted;
        for (const InotifyRoot &root : requested) wanted.insert(root.path, root);
        const QStringList current = m_roots.keys();
        for (const QString &path : current) {
            if (wanted.value(path) == m_roots[path].spec) continue;
            dropRootWatches(path);
            m_roots.remove(path);
        }
        for (const InotifyRoot &spec : requested) {
            if (m_roots.contains(spec.path) && (m_roots[spec.path].wd >= 0 || m_roots[spec.path].incomplete))
                continue;
            m_roots[spec.path].spec = spec;
            addRoot(spec.path);
        }
        retryMissing();
    }

    bool addRoot(const QString &path)
    {
        Root &root = m_roots[path];
        const QByteArray bytes = QFile::encodeName(path);
        const int wd = m_options.addWatch(m_fd, bytes, watchMask);
        if (wd < 0) {
            if (isWatchLimit(-wd)) {
                markIncomplete(path, path, -wd);
            } else if (m_options.onRootState) {
                m_options.onRootState({path, InotifyRootState::Kind::failed, -wd, path});
            }
            return false;
        }
        root.wd = wd;
        m_watches[wd].path = path;
        m_watches[wd].roots.insert(path);
        m_wdByPath.insert(path, wd);
        const bool wasIncomplete = root.incomplete;
        // The root's own watch is in place; list below it.
        const auto items = listDirectory(bytes, true, true);
        for (const DirectoryItem &item : items.value_or(QList<DirectoryItem>())) {
            if (!item.status || item.status->type != ItemStatus::Type::directory) continue;
            const QString name = QFile::decodeName(item.name);
            watchTree(childPath(path, name), rootsWatching(m_watches[wd], name), false);
        }
        if (!wasIncomplete && !m_roots[path].incomplete && m_options.onRootState)
            m_options.onRootState({path, InotifyRootState::Kind::watching, 0, {}});
        return true;
    }

    void unwatchBelow(const QString &path, const QString &rootPath)
    {
        for (auto watch = m_watches.begin(); watch != m_watches.end();) {
            if (!isAtOrBelow(watch->path, path) || !watch->roots.remove(rootPath) || !watch->roots.isEmpty()) {
                ++watch;
                continue;
            }
            ::inotify_rm_watch(m_fd, watch.key());
            m_wdByPath.remove(watch->path);
            watch = m_watches.erase(watch);
        }
        Root &root = m_roots[rootPath];
        for (auto missing = root.missing.begin(); missing != root.missing.end();)
            missing = isAtOrBelow(*missing, path) ? root.missing.erase(missing) : std::next(missing);
    }

    void dropRootWatches(const QString &rootPath) { unwatchBelow(m_roots[rootPath].spec.path, rootPath); }

    void renameWatches(const QString &from, const QString &to)
    {
        for (auto watch = m_watches.begin(); watch != m_watches.end(); ++watch) {
            if (!isAtOrBelow(watch->path, from)) continue;
            m_wdByPath.remove(watch->path);
            watch->path = to + watch->path.mid(from.size());
            m_wdByPath.insert(watch->path, watch.key());
        }
        for (Root &root : m_roots) {
            QSet<QString> renamed;
            for (const QString &missing : std::as_const(root.missing))
                renamed.insert(isAtOrBelow(missing, from) ? to + missing.mid(from.size()) : missing);
            root.missing = renamed;
        }
    }

    void forgetWatch(int wd)
    {
        const Watch watch = m_watches.take(wd);
        if (m_wdByPath.value(watch.path, -1) == wd) m_wdByPath.remove(watch.path);
    }

    Options m_options;
    int m_fd = -1;
    int m_wake = -1;
    int m_creationError = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    QList<InotifyRoot> m_requested;
    bool m_hasRequest = false;
    bool m_stop = false;
    QList<std::function<void()>> m_requestedFences;
    // Owned by the thread from here on.
    QHash<int, Watch> m_watches;
    QHash<QString, int> m_wdByPath;
    QHash<QString, Root> m_roots;
    EventCoalescer m_coalescer;
    std::optional<MovedFrom> m_movedFrom;
    std::optional<MovedFrom> m_fileMovedFrom; // the first half of a file's rename, until the next event
    // Fences whose events were read: they pass once the collection holding those events has left.
    QList<std::function<void()>> m_fencesAfterCollection;
};

InotifyWatcher::InotifyWatcher(Options options) : m_worker(std::make_unique<Worker>(std::move(options))) {}

InotifyWatcher::~InotifyWatcher() = default;

bool InotifyWatcher::isValid() const
{
    return m_worker->isValid();
}

int InotifyWatcher::creationError() const
{
    return m_worker->creationError();
}

void InotifyWatcher::setRoots(QList<InotifyRoot> roots)
{
    m_worker->request(std::move(roots));
}

void InotifyWatcher::afterQueuedEvents(std::function<void()> then)
{
    m_worker->requestFence(std::move(then));
}

std::optional<qint64> InotifyWatcher::userWatchLimit()
{
    QFile file(QStringLiteral("/proc/sys/fs/inotify/max_user_watches"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool ok = false;
    const qint64 value = file.readAll().trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace zavik

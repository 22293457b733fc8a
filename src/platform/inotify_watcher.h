#pragma once

// Recursive directory watching on one inotify instance, drained on its own thread so the kernel queue
// does not overflow while the GUI thread is busy. Reports leave as coalesced batches of (path, flags);
// lost track of a tree (queue overflow, watch limit, a directory moved in or out) is reported as a
// rescan flag on the root's own path.

#include "platform/event_coalescer.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

namespace zavik {

struct InotifyRoot {
    QString path; // standardized; followed when it is itself a link, nothing below it is
    // Empty: the whole tree below the root. Otherwise only these direct children are watched.
    QStringList onlyChildren;
    bool operator==(const InotifyRoot &) const = default;
};

struct InotifyRootState {
    enum class Kind { watching, failed, incomplete };
    QString root;
    Kind kind = Kind::watching;
    int error = 0;     // errno of the failed watch, for failed and incomplete
    QString directory; // the first directory that could not be watched
};

class InotifyWatcher {
public:
    // inotify_add_watch: returns the watch descriptor or -errno. Tests hand in one that runs out.
    using AddWatch = std::function<int(int fd, const QByteArray &path, quint32 mask)>;

    struct Options {
        std::chrono::milliseconds latency{1000};
        QSet<QString> ignoredDirectoryNames; // never watched, at any depth
        AddWatch addWatch;                   // empty: the real call
        // Both run on the watcher's thread.
        std::function<void(QList<FileEventReport>)> onReports;
        std::function<void(InotifyRootState)> onRootState;
    };

    explicit InotifyWatcher(Options options);
    ~InotifyWatcher();
    InotifyWatcher(const InotifyWatcher &) = delete;
    InotifyWatcher &operator=(const InotifyWatcher &) = delete;

    // False when no inotify instance could be made; every root then fails.
    bool isValid() const;
    // The roots to watch from now on; kept roots keep their watches. Also retries missing watches.
    void setRoots(QList<InotifyRoot> roots);
    // The fd's errno when no instance could be made.
    int creationError() const;
    // Runs `then` on the watcher's thread once every event the kernel queued before the call has been
    // handed to onReports (at once, on the calling thread, without an instance). Dropped when the watcher
    // stops first.
    void afterQueuedEvents(std::function<void()> then);

    // The system's per-user watch limit (fs.inotify.max_user_watches), when readable.
    static std::optional<qint64> userWatchLimit();

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace zavik

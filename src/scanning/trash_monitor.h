#pragma once

#include "platform/inotify_watcher.h"

#include <QLoggingCategory>
#include <QObject>
#include <QSet>

Q_DECLARE_LOGGING_CATEGORY(lcTrashMonitor)

struct TrashMonitorOptions {
    QString homeTrash;                     // empty: the desktop's home Trash
    std::function<QStringList()> volumes;  // top folders of the visible mounts; empty: the mounted volumes
    uint uid = 0;                          // 0: the process's real user
    std::chrono::milliseconds latency{150};
};

// Watches the user's Trash folders (the home Trash and each volume's own) and reports every relevant
// change with the path as it was reported, one call per path and latency. A new account has no home
// Trash until its first item is trashed: meanwhile the nearest folder above it is watched for its arrival,
// which is reported as a change of the new Trash itself.
class TrashMonitor : public QObject {
    Q_OBJECT
public:
    using OnTrashChanged = std::function<void(const QString &path)>;

    using Options = TrashMonitorOptions;

    // `onTrashChanged` runs on this object's thread.
    explicit TrashMonitor(OnTrashChanged onTrashChanged, Options options = {}, QObject *parent = nullptr);
    ~TrashMonitor() override;

    // Finds the roots again and watches them when the set changed.
    void updateTrashRoots();

    // The existing Trash folders in order: the home Trash, then per volume $topdir/.Trash/$uid and
    // $topdir/.Trash-$uid (real folders, not links); each kept once.
    QStringList trashRoots() const;
    QSet<QString> monitoredPaths() const { return m_monitoredPaths; }

    // Whether a reported path with its flag word reaches the client.
    static bool isAccepted(const QString &path, quint32 flags, const QSet<QString> &roots);

Q_SIGNALS:
    // The watch of a Trash folder, or of the folder looked out from for a missing home Trash, is in place:
    // changes in it from now on are reported. Emitted on this object's thread.
    void watching(const QString &path);

private:
    void handleReports(const QList<zavik::FileEventReport> &reports);
    // Whether a report may mean that a Trash came or went: something on the way to the missing home Trash
    // or in it, or a watched Trash folder itself removed or moved.
    bool mayChangeRoots(const zavik::FileEventReport &report) const;
    // The folder nearest above the home Trash that exists, when the home Trash does not.
    QString findLookout() const;

    OnTrashChanged m_onTrashChanged;
    Options m_options;
    QSet<QString> m_monitoredPaths;
    QString m_lookout; // the existing folder watched while the home Trash is missing; empty when it is there
    quint64 m_lastEventID = 0; // only logged
    std::unique_ptr<zavik::InotifyWatcher> m_watcher;
};

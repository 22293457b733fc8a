#pragma once

#include "model/monitored_folder.h"
#include "model/zavik_language.h"
#include "platform/inotify_watcher.h"
#include "scanning/monitor_file_event.h"

#include <QLoggingCategory>
#include <QObject>
#include <QSet>

Q_DECLARE_LOGGING_CATEGORY(lcFolderMonitor)

struct FolderMonitorOptions {
    std::chrono::milliseconds latency{1000};
    zavik::InotifyWatcher::AddWatch addWatch; // empty: the real call
};

// Watches the enabled folders and hands their changes, classified, to its owner in one batch per
// latency. The monitor decides nothing about what the events mean.
class FolderMonitor : public QObject {
    Q_OBJECT
public:
    using OnChange = std::function<void(QList<MonitorFileEvent>)>;

    using Options = FolderMonitorOptions;

    // `onChange` runs on this object's thread, once per batch with at least one event.
    explicit FolderMonitor(OnChange onChange, Options options = {}, QObject *parent = nullptr);
    ~FolderMonitor() override;

    // Watches the enabled folders from now on. A folder that starts with a saved id gets one
    // rescanRequired (nothing can be replayed); ids continue above the highest one handed in. Missing
    // watches are retried on every call.
    virtual void update(const QList<MonitoredFolder> &folders,
                        const QHash<QString, quint64> &lastEventIDsByFolderPath);

    // Runs `then` on this object's thread once every change made to the watched folders before the call
    // has been handed to `onChange`, however long the batches waited for this thread. Dropped with the
    // monitor.
    virtual void afterChangesSoFar(std::function<void()> then);

    // The watched folders some of whose subfolders could not be watched (system watch limit).
    QSet<QUrl> incompleteFolders() const { return m_incompleteFolders; }

    // The event for one reported path with its flag word, if any: attribution to the deepest watched
    // folder, rescans first, then files only, transient names dropped, then the kind. Touches no disk.
    // `previousPath` is the file's former place when the watcher saw both halves of its rename.
    static std::optional<MonitorFileEvent> classify(const QString &path, quint32 flags, quint64 eventID,
                                                    const QSet<QUrl> &monitoredURLs, const QString &previousPath = {});
    static bool isIgnoredTransientFileEvent(const QUrl &fileURL);
    static const QSet<QString> &ignoredInternalPathComponents();

    // The alert for a folder that hit the watch limit: which folder, and how to raise the limit.
    static QString watchLimitMessage(const QString &folderPath, ZavikLanguage language);

Q_SIGNALS:
    void incompleteFoldersChanged();
    // Once per folder and run, when the watch limit first leaves part of it unwatched.
    void watchLimitReached(const QString &folderPath);

private:
    void handleReports(const QList<zavik::FileEventReport> &reports);
    void handleRootState(const zavik::InotifyRootState &state);
    void deliverRescan(const QString &folderPath);

    OnChange m_onChange;
    QSet<QUrl> m_monitoredURLs;
    QSet<QUrl> m_incompleteFolders;
    QSet<QString> m_reportedWatchLimit;
    QSet<QString> m_awaitingStart; // folders started from a saved id, until their watch is in place
    quint64 m_lastEventID = 0;
    std::function<void(std::function<void()>)> m_addFence; // behind the reports waiting for this thread
    std::unique_ptr<zavik::InotifyWatcher> m_watcher;
};

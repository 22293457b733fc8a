#include "store/zavik_store.h"

#include "model/standardized_path.h"

#include <QPointer>

using namespace zavik;

// The monitor's batches reach the store through the event loop, so a batch never runs inside whatever
// store operation happened to be on the stack, and one that arrives after the store is gone is dropped.
void ZavikStore::createFolderMonitor()
{
    verifyStoreThread("createFolderMonitor");
    if (m_folderMonitor) return;
    FolderMonitor::OnChange onChange = [store = QPointer<ZavikStore>(this)](QList<MonitorFileEvent> events) {
        if (!store) return;
        QMetaObject::invokeMethod(
            store.data(),
            [store, events = std::move(events)] {
                if (store) store->recordMonitoredFileEvents(events);
            },
            Qt::QueuedConnection);
    };
    m_folderMonitor = m_dependencies.makeFolderMonitor
                          ? m_dependencies.makeFolderMonitor(std::move(onChange))
                          : std::make_unique<FolderMonitor>(std::move(onChange));
    if (!m_folderMonitor) return;
    connect(m_folderMonitor.get(), &FolderMonitor::watchLimitReached, this, [this](const QString &folderPath) {
        setLastError(FolderMonitor::watchLimitMessage(folderPath, m_appLanguage));
    });
    connect(this, &ZavikStore::foldersChanged, this, &ZavikStore::followFolderChangesForMonitoring,
            Qt::UniqueConnection);
    connect(this, &ZavikStore::isBackgroundAutomationRunningChanged, this,
            &ZavikStore::followFolderChangesForMonitoring, Qt::UniqueConnection);
}

QList<MonitoredFolder> ZavikStore::foldersToMonitor() const
{
    QList<MonitoredFolder> folders;
    if (!m_isBackgroundAutomationRunning) return folders;
    for (const MonitoredFolder &folder : m_folders)
        if (folder.isEnabled && !isICloudDocumentsURL(folder.url)) folders.append(folder);
    return folders;
}

void ZavikStore::updateFolderMonitoring()
{
    verifyStoreThread("updateFolderMonitoring");
    restoreBackgroundCandidates();
    if (!m_folderMonitor) return;
    const QList<MonitoredFolder> folders = foldersToMonitor();
    QList<QUrl> urls;
    for (const MonitoredFolder &folder : folders) urls.append(standardizedFileURL(folder.url));
    m_lastMonitoredFolderURLs = urls;
    m_folderMonitor->update(folders, m_folderMonitorEventIDs);
}

// Folder summaries change with every incremental update; only a change of what is watched, or of
// whether automation runs, reaches the monitor.
void ZavikStore::followFolderChangesForMonitoring()
{
    QList<QUrl> urls;
    for (const MonitoredFolder &folder : foldersToMonitor()) urls.append(standardizedFileURL(folder.url));
    if (m_lastMonitoredFolderURLs && *m_lastMonitoredFolderURLs == urls) return;
    updateFolderMonitoring();
}

// A new monitor sets up every watch again, for folders whose readability may have changed.
void ZavikStore::restartFolderMonitoring()
{
    verifyStoreThread("restartFolderMonitoring");
    if (!m_folderMonitor) return;
    m_folderMonitor.reset();
    m_lastMonitoredFolderURLs.reset();
    createFolderMonitor();
    forgetEchoOfMonitor();
    updateFolderMonitoring();
}

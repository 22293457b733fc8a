/*
 * Switches background automation on and off, repeats the scheduled scan, edits the lists of
 * monitored and whitelisted folders, and drives the automatic ejection of disk images. The methods
 * change the store's state first, then bring monitors, plans or timers in line with it and save.
 * The scheduled scan is a chain in which each tick arms the next one for as long as its
 * cancellation token is live. The ejection service is created when first needed and reports back
 * through a queued call, so its events are handled on the store's thread.
 */
#include "store/zavik_store.h"

#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"

#include <QPointer>

#include <algorithm>

using namespace zavik;
using namespace std::chrono_literals;

namespace {

// Five minutes, handed to the ejection service as a plain number of seconds.
constexpr std::chrono::seconds diskImageEjectionDelay{300};

} // namespace

void ZavikStore::startBackgroundAutomation()
{
    verifyStoreThread("startBackgroundAutomation");
    // The flag is set before the monitors are updated, because updateDiskImageAutoEjectMonitoring
    // reads it to decide whether to start. The same order holds when automation stops.
    setIsBackgroundAutomationRunning(true);
    setKeepMenuBarItemVisible(true);
    setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("Zavik 后台运行已启动"), m_appLanguage));
    updateFolderMonitoring();
    updateDiskImageAutoEjectMonitoring();
    saveState();
    Q_EMIT backgroundAutomationStateDidChange();
}

void ZavikStore::stopBackgroundAutomation()
{
    verifyStoreThread("stopBackgroundAutomation");
    if (!m_isBackgroundAutomationRunning) return;
    setIsBackgroundAutomationRunning(false);
    // This calls the coordinator's own reset and does not destroy the object; the accessor even
    // creates a coordinator if there was none.
    backgroundRuleCoordinator().reset();
    setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("Zavik 后台运行已停止"), m_appLanguage));
    updateFolderMonitoring();
    updateDiskImageAutoEjectMonitoring();
    saveState();
    Q_EMIT backgroundAutomationStateDidChange();
}

// The first scan comes one whole interval after the start. The interval is read again before each wait,
// and a tick that finds a scan running is lost with it.
void ZavikStore::updateScheduledScanTimer()
{
    verifyStoreThread("updateScheduledScanTimer");
    // Cancelling the token ends the old chain even if its tick is already on the way: the tick
    // then returns without scanning or arming another. The timer object itself is kept for reuse.
    if (m_scheduledScanTask) m_scheduledScanTask->cancel();
    m_scheduledScanTask.reset();
    if (m_scheduledScanTimer) m_scheduledScanTimer->stop();
    if (m_scheduledScanInterval == ScheduledScanInterval::off) return;
    const StoreTask<> task;
    m_scheduledScanTask = task;
    scheduleNextScheduledScan(task.cancellation);
}

void ZavikStore::scheduleNextScheduledScan(const CancellationToken &cancellation)
{
    if (cancellation.isCancelled()) return;
    // The interval may have been switched off since the last tick; the chain then ends here and
    // drops its handle.
    if (m_scheduledScanInterval == ScheduledScanInterval::off) {
        m_scheduledScanTask.reset();
        return;
    }
    if (!m_scheduledScanTimer) m_scheduledScanTimer = m_dependencies.makeBootClockTimer();
    // Any setting other than off and thirty minutes means one hour.
    const std::chrono::milliseconds interval =
        m_scheduledScanInterval == ScheduledScanInterval::everyThirtyMinutes ? 30min : 60min;
    m_scheduledScanTimer->start(interval, [this, cancellation] {
        if (cancellation.isCancelled()) return;
        scanAll(ScanTrigger::scheduled);
        scheduleNextScheduledScan(cancellation);
    });
}

// Duplicates are recognized by standardized path alone. Links are not resolved here, unlike in
// addFolderWhitelist, so a link to a monitored folder is accepted as a folder of its own.
void ZavikStore::addFolder(const QUrl &url)
{
    verifyStoreThread("addFolder");
    const QUrl folderURL = standardizedFileURL(url);
    if (isICloudDocumentsURL(folderURL)) {
        setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("iCloud 目录不会加入实时监控。"), m_appLanguage));
        return;
    }
    const QString path = standardizedPath(folderURL);
    if (std::ranges::any_of(m_folders,
                            [&path](const MonitoredFolder &folder) { return standardizedPath(folder.url) == path; }))
        return;
    MonitoredFolder folder;
    folder.id = QUuid::createUuid();
    folder.url = folderURL;
    QList<MonitoredFolder> folders = m_folders;
    folders.append(folder);
    setFolders(std::move(folders));
    // The file system root has no useful last component, so the whole path is shown for it.
    const QString name = lastPathComponent(path);
    setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("已添加监控文件夹：%@"), m_appLanguage,
                                            {name.isEmpty() || name == u"/" ? path : name}));
    updateFolderMonitoring();
    saveState();
    scheduleDryRunScanCacheRefreshIfNeeded(true);
}

// Disabled folder entries are left out, although they remain in m_exclusions and can be enabled
// again by addFolderWhitelist.
QList<ExclusionRule> ZavikStore::folderWhitelist() const
{
    QList<ExclusionRule> whitelist;
    for (const ExclusionRule &exclusion : m_exclusions)
        if (exclusion.isEnabled && exclusion.kind == ExclusionKind::folderPath) whitelist.append(exclusion);
    return whitelist;
}

// A folder reached through a link is the folder it leads to, so a second entry for it would add nothing.
void ZavikStore::addFolderWhitelist(const QList<QUrl> &urls)
{
    verifyStoreThread("addFolderWhitelist");
    if (urls.isEmpty()) return;
    // The loop works on this copy, so a folder given twice in one call is found the second time.
    // For one new folder, one disabled entry and one enabled entry, the count is 2: the first is
    // appended, the second enabled, the third skipped.
    QList<ExclusionRule> exclusions = m_exclusions;
    int added = 0;
    for (const QUrl &url : urls) {
        const QString path = standardizedPath(url);
        const QString identity = resolvedPath(path);
        const auto entry = std::ranges::find_if(exclusions, [&identity](const ExclusionRule &exclusion) {
            return exclusion.kind == ExclusionKind::folderPath && resolvedPath(exclusion.value) == identity;
        });
        if (entry == exclusions.end()) {
            ExclusionRule exclusion;
            exclusion.id = QUuid::createUuid();
            exclusion.isEnabled = true;
            exclusion.kind = ExclusionKind::folderPath;
            // The path is stored as given, in standardized form, not as the folder it resolves to.
            // Links are resolved at each comparison instead, so an entry follows a link that is
            // later pointed elsewhere.
            exclusion.value = path;
            exclusions.append(exclusion);
        } else if (!entry->isEnabled) {
            entry->isEnabled = true;
        } else {
            continue;
        }
        ++added;
    }
    // Nothing changed, so the plans are not rebuilt, nothing is saved and no message appears.
    if (added == 0) return;
    setExclusions(std::move(exclusions));
    refreshPlans();
    saveState();
    scheduleDryRunScanCacheRefreshIfNeeded(true);
    setStatusMessage(
        ZavikLocalizer::phrase(QStringLiteral("已添加 %d 个白名单文件夹"), m_appLanguage, {qlonglong(added)}));
}

void ZavikStore::removeFolderWhitelist(const QUuid &id)
{
    verifyStoreThread("removeFolderWhitelist");
    QList<ExclusionRule> exclusions = m_exclusions;
    // The kind is checked as well as the id, so an exclusion of another kind cannot be removed
    // this way.
    const auto entry = std::ranges::find_if(exclusions, [&id](const ExclusionRule &exclusion) {
        return exclusion.id == id && exclusion.kind == ExclusionKind::folderPath;
    });
    if (entry == exclusions.end()) return;
    exclusions.erase(entry);
    setExclusions(std::move(exclusions));
    refreshPlans();
    saveState();
    scheduleDryRunScanCacheRefreshIfNeeded(true);
}

DiskImageAutoEjectService &ZavikStore::diskImageAutoEjectService()
{
    if (!m_diskImageAutoEjectService) {
        // The service keeps only a weak pointer to the store. The queued call brings the event to
        // the thread that handleDiskImageAutoEjectEvent insists on, and the pointer is checked
        // again there because time passes in between.
        auto onEvent = [store = QPointer<ZavikStore>(this)](const DiskImageAutoEjectService::Event &event) {
            QMetaObject::invokeMethod(
                store.data(),
                [store, event] {
                    if (store) store->handleDiskImageAutoEjectEvent(event);
                },
                Qt::QueuedConnection);
        };
        DiskImageAutoEjectService::Surroundings surroundings;
        surroundings.runLater = [this](std::chrono::milliseconds delay, std::function<void()> action) {
            runLater(delay, std::move(action));
        };
        surroundings.runInBackground = [this](std::function<void()> work) { runInBackground(std::move(work)); };
        surroundings.mounts = &mountMonitor();
        m_diskImageAutoEjectService = std::make_unique<DiskImageAutoEjectService>(
            double(diskImageEjectionDelay.count()), std::move(onEvent), std::move(surroundings));
    }
    return *m_diskImageAutoEjectService;
}

// Ejections wait for both switches: the clean-up policy's and background automation.
void ZavikStore::updateDiskImageAutoEjectMonitoring()
{
    verifyStoreThread("updateDiskImageAutoEjectMonitoring");
    // The stopping branch asks the member and not the accessor, so that switching off does not
    // create a service just to stop it.
    if (m_cleanupPolicy.diskImageAutoEjectEnabled && m_isBackgroundAutomationRunning)
        diskImageAutoEjectService().start();
    else if (m_diskImageAutoEjectService)
        m_diskImageAutoEjectService->stop();
}

void ZavikStore::handleDiskImageAutoEjectEvent(const DiskImageAutoEjectService::Event &event)
{
    verifyStoreThread("handleDiskImageAutoEjectEvent");
    const auto *ejected = std::get_if<DiskImageAutoEjectService::Ejected>(&event);
    // Events other than a finished ejection are ignored and leave the status line unchanged.
    if (!ejected) return;
    setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("已自动推出磁盘映像：%@"), m_appLanguage,
                                            {lastPathComponent(ejected->image.mountPoint)}));
}

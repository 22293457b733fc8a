/*
 * Keeps the list of scanned files fresh enough for a Dry Run. The staleness tests read each
 * folder's scan stamp, and both the repeating warm-up and direct requests end in
 * refreshScannedFilesForRuleDryRunIfNeeded, which answers at once, joins the scan under way or
 * starts its own. Callers that join are parked in m_scanWaiters until a poll finds m_isScanning
 * cleared. This state has no lock and belongs to the store's thread.
 */
#include "store/zavik_store.h"

#include "model/zavik_localizer.h"
#include "store/continue_in.h"

using namespace std::chrono_literals;

namespace {

// 600,000,000,000 ns are 600 s, so the timer gets 600,000 ms, or ten minutes.
constexpr auto dryRunScanCacheWarmupInterval =
    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(600'000'000'000));
constexpr auto scanWaitPollInterval = 120ms;

bool hasEnabledFolder(const QList<MonitoredFolder> &folders)
{
    return std::ranges::any_of(folders, &MonitoredFolder::isEnabled);
}

} // namespace

// The earliest stamp counts, as one old folder makes the whole list old. With enabled folders
// stamped 10:00 and 10:20 and a disabled one 09:00, the answer is 10:00.
std::optional<QDateTime> ZavikStore::oldestDryRunScanCacheDate() const
{
    verifyStoreThread("oldestDryRunScanCacheDate");
    std::optional<QDateTime> oldest;
    for (const MonitoredFolder &folder : m_folders)
        if (folder.isEnabled && folder.lastScannedAt && (!oldest || *folder.lastScannedAt < *oldest))
            oldest = folder.lastScannedAt;
    return oldest;
}

bool ZavikStore::hasUsableDryRunScanCache() const
{
    verifyStoreThread("hasUsableDryRunScanCache");
    // An empty list is unusable even when each enabled folder has a stamp, so
    // dryRunScanCacheNeedsRefresh stays true for as long as scans find no files.
    if (m_files.isEmpty() || !hasEnabledFolder(m_folders)) return false;
    // A folder without a stamp has never been scanned, so its files are missing from the list.
    return std::ranges::all_of(
        m_folders, [](const MonitoredFolder &folder) { return !folder.isEnabled || folder.lastScannedAt.has_value(); });
}

bool ZavikStore::dryRunScanCacheNeedsRefresh() const
{
    verifyStoreThread("dryRunScanCacheNeedsRefresh");
    if (!hasEnabledFolder(m_folders)) return false;
    if (!hasUsableDryRunScanCache()) return true;
    const std::optional<QDateTime> oldest = oldestDryRunScanCacheDate();
    if (!oldest) return true;
    // The TTL is in seconds, the age in milliseconds. An age equal to the TTL still counts as
    // fresh.
    return double(oldest->msecsTo(m_dependencies.now())) > dryRunScanCacheTTL * 1000;
}

void ZavikStore::startDryRunScanCacheWarmup()
{
    verifyStoreThread("startDryRunScanCacheWarmup");
    if (m_dryRunScanCacheWarmupTask) return;
    // Set before the timer is armed: it marks the warm-up as started, and the timer's callback
    // dereferences it.
    m_dryRunScanCacheWarmupTask = StoreTask<>();
    m_dryRunScanCacheWarmupTimer = m_dependencies.makeTimer();
    armDryRunScanCacheWarmup();
}

void ZavikStore::armDryRunScanCacheWarmup()
{
    // The first look comes one interval after start-up: launching never scans.
    m_dryRunScanCacheWarmupTimer->start(dryRunScanCacheWarmupInterval, [this] {
        // Returning here ends the chain, since the next shot is armed only at the end of this
        // callback.
        if (m_dryRunScanCacheWarmupTask->cancellation.isCancelled()) return;
        scheduleDryRunScanCacheRefreshIfNeeded(false);
        armDryRunScanCacheWarmup();
    });
}

void ZavikStore::scheduleDryRunScanCacheRefreshIfNeeded(bool force)
{
    verifyStoreThread("scheduleDryRunScanCacheRefreshIfNeeded");
    if (!force && !dryRunScanCacheNeedsRefresh()) return;
    if (std::ranges::none_of(m_rules, &OrganizationRule::isEnabled)) return;
    // One scheduled refresh at a time: a further request is dropped, even a forced one.
    if (m_dryRunScanCacheRefreshTask) return;
    const StoreTask<> task;
    m_dryRunScanCacheRefreshTask = task;
    runLater(0ms, [this, force, cancellation = task.cancellation] {
        if (cancellation.isCancelled()) return m_dryRunScanCacheRefreshTask.reset();
        QFuture<void> done = refreshScannedFilesForRuleDryRunIfNeeded(force);
        if (m_dryRunScanCacheRefreshTask) m_dryRunScanCacheRefreshTask->future = done;
        zavik::continueIn(this, done, [this] { m_dryRunScanCacheRefreshTask.reset(); });
    });
}

QFuture<void> ZavikStore::refreshScannedFilesForRuleDryRunIfNeeded(bool force)
{
    verifyStoreThread("refreshScannedFilesForRuleDryRunIfNeeded");
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    if (!force && !dryRunScanCacheNeedsRefresh())
        promise->finish();
    else if (m_isScanning)
        // The scan that runs renews the list; a second one would only repeat it.
        waitForScan(promise);
    else
        refreshScannedFilesForRuleDryRun(promise);
    return future;
}

void ZavikStore::refreshScannedFilesForRuleDryRun(std::shared_ptr<QPromise<void>> promise)
{
    // The scan and finishScan get this same copy, as m_folders may change while the scan runs.
    const QList<MonitoredFolder> folders = m_folders;
    if (!hasEnabledFolder(folders)) return promise->finish();
    const QUuid scanID = QUuid::createUuid();
    setIsScanning(true);
    showStatusProgress(StatusLine::Work::scan,
                       ZavikLocalizer::phrase(QStringLiteral("正在为 Dry Run 刷新文件夹快照..."), m_appLanguage));
    // Never resolved: a refresh is not the first indexing a person would want to hear about.
    startScan(
        folders, activeScanRootPaths(folders), m_isBackgroundAutomationRunning,
        [this, promise, folders, scanID](ScanResult result, const QList<FileRecord> &previous) {
            if (!finishScan(std::move(result), previous, folders, ScanTrigger::stateRefresh, scanID))
                return promise->finish();
            // A folder added or switched on meanwhile is what the Dry Run is about to read.
            scanAll(ScanTrigger::stateRefresh);
            waitForScan(promise);
        },
        false, [promise] { promise->finish(); });
}

void ZavikStore::waitForScan(std::shared_ptr<QPromise<void>> promise)
{
    m_scanWaiters.append(std::move(promise));
    if (!m_scanWaitTimer) m_scanWaitTimer = m_dependencies.makeTimer();
    // Waiters share one timer: one that joins 50 ms after it was armed is looked at 70 ms later,
    // not 120.
    if (!m_scanWaitTimer->isActive()) m_scanWaitTimer->start(scanWaitPollInterval, [this] { pollScanWaiters(); });
}

void ZavikStore::pollScanWaiters()
{
    if (m_isScanning) return m_scanWaitTimer->start(scanWaitPollInterval, [this] { pollScanWaiters(); });
    // The member is emptied before the first promise finishes: a continuation may call
    // waitForScan, and appending to the list being walked would invalidate the loop's iterators.
    for (const auto &waiter : std::exchange(m_scanWaiters, {}))
        waiter->finish();
}

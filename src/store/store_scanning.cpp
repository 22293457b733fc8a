#include "store/zavik_store.h"

#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "store/continue_in.h"
#include "store/promised_result.h"

using namespace std::chrono_literals;
using zavik::CancellationToken;

namespace {

// Scans a person asked for end with the duplicate analysis.
// A scan the user asked for; the others are the program's own upkeep.
bool askedByUser(ScanTrigger trigger)
{
    return trigger == ScanTrigger::manual || trigger == ScanTrigger::finder || trigger == ScanTrigger::shortcuts;
}

bool refreshesCleanupAfterScan(ScanTrigger trigger)
{
    return trigger != ScanTrigger::folderChange && trigger != ScanTrigger::stateRefresh;
}

QSet<QUuid> enabledFolderIDs(const QList<MonitoredFolder> &folders)
{
    QSet<QUuid> ids;
    for (const MonitoredFolder &folder : folders)
        if (folder.isEnabled) ids.insert(folder.id);
    return ids;
}

// The folders as they are now, with the counts and stamps the scan found for those it knew. A folder
// added, removed or switched while the scan ran stays as the user left it.
QList<MonitoredFolder> mergedFolderSummaries(const QList<MonitoredFolder> &scanned, QList<MonitoredFolder> current)
{
    QHash<QUuid, const MonitoredFolder *> byID;
    for (const MonitoredFolder &folder : scanned)
        byID.insert(folder.id, &folder);
    for (MonitoredFolder &folder : current) {
        const MonitoredFolder *summary = byID.value(folder.id);
        if (!summary || summary->url != folder.url) continue;
        folder.fileCount = summary->fileCount;
        folder.totalBytes = summary->totalBytes;
        folder.lastScannedAt = summary->lastScannedAt;
    }
    return current;
}

// A scan leaves the change lists to its publisher, which compares with the files it had before.
void completeChangeLists(ScanResult &result, const QList<FileRecord> &previousFiles)
{
    if (result.contentIndexUpdatedFiles) return;
    result.contentIndexUpdatedFiles = ScanReconciler::changedFiles(result.files, previousFiles);
    result.contentIndexRemovedURLs = ScanReconciler::removedFileURLs(result.files, previousFiles);
}

// Changed files first, then what the index lacks and can take; none while no rule reads content.
QList<FileRecord> contentIndexUpdateList(const ScanResult &result, const ContentSearchIndex &index, bool needed)
{
    if (!needed) return {};
    QList<FileRecord> updates = result.contentIndexUpdatedFiles.value_or(QList<FileRecord>());
    QSet<QUuid> changedIDs;
    for (const FileRecord &file : updates)
        changedIDs.insert(file.id);
    for (const FileRecord &file : result.files) {
        if (changedIDs.contains(file.id) || index.contains(zavik::standardizedFileURL(file.url))) continue;
        if (ZavikStore::fitsContentIndexSizeLimit(file)) updates.append(file);
    }
    return updates;
}

} // namespace

QStringList ZavikStore::activeScanRootPaths(const QList<MonitoredFolder> &folders)
{
    QStringList paths;
    for (const MonitoredFolder &folder : folders)
        if (folder.isEnabled) paths.append(zavik::standardizedPath(folder.url));
    return paths;
}

ScanTrigger ZavikStore::resolvedScanTrigger(ScanTrigger trigger, const QStringList &activeRootPaths) const
{
    verifyStoreThread("resolvedScanTrigger");
    if (!m_scanBaselineStore->hasDatabase() || activeRootPaths.isEmpty() || trigger == ScanTrigger::initialIndex ||
        trigger == ScanTrigger::folderChange)
        return trigger;
    return m_scanBaselineStore->missingRoots(activeRootPaths).isEmpty() ? trigger : ScanTrigger::initialIndex;
}

ScanResult ZavikStore::runScanJob(const QList<MonitoredFolder> &folders, DirectorySnapshotCache &cache,
                                  ScanBaselineStore &baseline, const QStringList &activeRootPaths, bool prune,
                                  const CancellationToken &cancellation, const std::function<QDateTime()> &now,
                                  const FileScanner *scanner)
{
    QStringList everyRoot;
    for (const MonitoredFolder &folder : folders)
        everyRoot.append(zavik::standardizedPath(folder.url));
    if (prune && !cache.didHydrate()) cache.hydrate(baseline.loadSnapshots(everyRoot));
    // Creator answers are worth keeping whether or not listings are replayed: each one saves opening a
    // document. Once per process, before the first walk remembers anything of its own.
    if (cache.creators().directoryCount() == 0) cache.creators().hydrate(baseline.loadCreators(everyRoot));
    ScanResult result = ScanReconciler::scanFolders(folders, &cache, prune, cancellation, now, scanner);
    // A walk given up is taken by no state, so the baseline keeps what the state was last compared with:
    // the next launch still sees the changes this walk came upon.
    if (result.isCutShort) return result;
    baseline.persistAsynchronously(cache.takeDirtyPaths(), cache.creators().takeChanged());
    if (!activeRootPaths.isEmpty())
        baseline.markRootsIndexed(activeRootPaths, now ? now() : QDateTime::currentDateTimeUtc());
    return result;
}

void ZavikStore::scanAll(ScanTrigger trigger)
{
    verifyStoreThread("scanAll");
    // A walk of every folder begun as the program quits would only hold its end.
    if (m_isScanning || isQuitting()) return;
    const QList<MonitoredFolder> folders = m_folders;
    const QStringList roots = activeScanRootPaths(folders);
    const ScanTrigger resolved = resolvedScanTrigger(trigger, roots);
    const bool prune = resolved != ScanTrigger::folderChange && m_isBackgroundAutomationRunning;
    // Before any scan of this launch the list is empty, not the disk as it was: what changed while the app
    // was away shows against the baseline the last launch left.
    const bool againstBaseline = resolved == ScanTrigger::folderChange && !m_latestCompletedScanID;
    const QUuid scanID = QUuid::createUuid();
    setIsScanning(true);
    showStatusProgress(StatusLine::Work::scan, ZavikLocalizer::phrase(QStringLiteral("%@中..."), m_appLanguage,
                                                                      {localizedTitle(resolved, m_appLanguage)}));
    startScan(folders, roots, prune,
              [this, trigger, resolved, scanID, folders, againstBaseline](ScanResult result,
                                                                          const QList<FileRecord> &previous) {
                  const QList<FileRecord> scannedFiles = result.files;
                  const bool enabledSetMoved = finishScan(std::move(result), previous, folders, resolved, scanID);
                  // The baseline now holds the changes it revealed: from here on only the state has them.
                  if (againstBaseline) saveStateIfWaitingCandidatesMoved();
                  // Its own analysis replaces the one this scan would have started.
                  if (enabledSetMoved) return scanAll(trigger);
                  if (askedByUser(trigger)) scheduleScanAnalysis(scannedFiles, resolved, scanID);
              },
              againstBaseline);
}

void ZavikStore::startScan(const QList<MonitoredFolder> &folders, const QStringList &activeRootPaths, bool prune,
                           std::function<void(ScanResult result, const QList<FileRecord> &previousFiles)> whenScanned,
                           bool againstBaseline, std::function<void()> whenGivenUp)
{
    // A walk of a large home takes a while; a quit would otherwise wait for it, and a run waiting for it
    // (▶, a Dry Run) would hold the quit until the program is ended hard.
    const auto work = [folders, activeRootPaths, prune, againstBaseline, cache = m_directorySnapshotCache.get(),
                       baseline = m_scanBaselineStore.get(), scanner = m_scanner.get(), now = m_dependencies.now,
                       quitting = m_quitting] {
        if (againstBaseline)
            return runScanJobAgainstBaseline(folders, *cache, *baseline, activeRootPaths, prune, now, scanner,
                                             quitting);
        return runScanJob(folders, *cache, *baseline, activeRootPaths, prune, quitting, now, scanner);
    };
    QFuture<ScanResult> future =
        promisedResult<ScanResult>([this](std::function<void()> job) { runInBackground(std::move(job)); }, work);
    zavik::continueIn(this, future,
                      [this, previous = m_files, whenScanned = std::move(whenScanned),
                       whenGivenUp = std::move(whenGivenUp)](ScanResult result) {
                          // Part of the folders is not what they hold: the list and the state stay as they were.
                          if (result.isCutShort) {
                              endStatusProgress(StatusLine::Work::scan);
                              setIsScanning(false);
                              if (whenGivenUp) whenGivenUp();
                              return;
                          }
                          whenScanned(std::move(result), previous);
                      });
}

bool ZavikStore::finishScan(ScanResult result, const QList<FileRecord> &previousFiles,
                            const QList<MonitoredFolder> &scannedFolders, ScanTrigger trigger, const QUuid &scanID)
{
    completeChangeLists(result, previousFiles);
    // Folders switched on or added meanwhile were not walked: the caller scans once more to cover them.
    const bool enabledSetMoved = enabledFolderIDs(scannedFolders) != enabledFolderIDs(m_folders);
    applyScanResult(std::move(result), trigger);
    m_latestCompletedScanID = scanID;
    setIsScanning(false);
    // A folder the walk listed before a file arrived (or went) left it out of the scan's list and counts:
    // what changed while the scan ran is taken again, as it is now.
    applyMonitoredFilesAsTheyAre(std::exchange(m_fileURLsChangedDuringScanByPath, {}).values());
    return enabledSetMoved;
}

void ZavikStore::applyScanResult(ScanResult result, ScanTrigger trigger)
{
    verifyStoreThread("applyScanResult");
    ++m_scanAnalysisGeneration;
    ++m_fileListGeneration;
    if (m_scanAnalysisTask) m_scanAnalysisTask->cancel();
    if (m_scanAnalysisComputationTask) m_scanAnalysisComputationTask->cancel();
    m_scanAnalysisTask.reset();
    m_scanAnalysisComputationTask.reset();

    setFolders(mergedFolderSummaries(result.folders, m_folders));
    setFiles(ScanReconciler::uniqueFileRecords(result.files));
    setDuplicateGroups({});
    setSimilarGroups({});
    setLastScanTrigger(trigger);
    refreshPlans();
    // The first scan takes the guide to its review step before the build just asked for has read a file:
    // until that build answers, what it will find counts as waiting for review, so the guide does not leave
    // only to come back when the plans arrive.
    if (!m_hasCompletedInitialScan) setPlanRefreshFoundPlans(true);
    setHasCompletedInitialScan(true);
    saveState();

    refreshContentSearchIndex(contentIndexUpdateList(result, m_contentSearchIndex, rulesNeedContentSearch(m_rules)),
                              result.contentIndexRemovedURLs);
    scheduleBackgroundEvaluationForScannedFiles(result.contentIndexUpdatedFiles.value_or(QList<FileRecord>()), trigger);
    if (refreshesCleanupAfterScan(trigger)) {
        refreshProjectCacheRecords();
        refreshAppResidualRecords();
        refreshTrashRecords();
    }

    const QString line = askedByUser(trigger) ? QStringLiteral("%@完成 · 已扫描 %d 个文件 · 正在分析报告 · %@")
                                                    : QStringLiteral("%@完成 · 已扫描 %d 个文件 · %@");
    // The report first, then the scan's end: the line never falls back to what it said before in between.
    showScanReport(trigger, ZavikLocalizer::phrase(line, m_appLanguage,
                                                   {localizedTitle(trigger, m_appLanguage),
                                                    qlonglong(result.files.size()), scanStatusTime()}));
    endStatusProgress(StatusLine::Work::scan);
}

void ZavikStore::showScanReport(ScanTrigger trigger, const QString &text)
{
    if (askedByUser(trigger))
        showOutcomeStatus(text, true);
    else
        showUpkeepStatus(text);
}

QString ZavikStore::scanStatusTime() const
{
    return m_dependencies.now().toLocalTime().toString(scanTimeFormat);
}

void ZavikStore::scheduleScanAnalysis(const QList<FileRecord> &files, ScanTrigger trigger, const QUuid &scanID)
{
    verifyStoreThread("scheduleScanAnalysis");
    const quint64 generation = ++m_scanAnalysisGeneration;
    if (m_scanAnalysisTask) m_scanAnalysisTask->cancel();
    if (m_scanAnalysisComputationTask) m_scanAnalysisComputationTask->cancel();
    m_scanAnalysisComputationTask.reset();
    const StoreTask<> task;
    m_scanAnalysisTask = task;
    runLater(0ms, [this, generation, cancellation = task.cancellation, files, trigger, scanID] {
        startScanAnalysis(generation, cancellation, files, trigger, scanID);
    });
}

void ZavikStore::startScanAnalysis(quint64 generation, const CancellationToken &cancellation,
                                   const QList<FileRecord> &files, ScanTrigger trigger, const QUuid &scanID)
{
    verifyStoreThread("scheduleScanAnalysis");
    if (cancellation.isCancelled() || generation != m_scanAnalysisGeneration) return;
    const CancellationToken computation;
    QFuture<ScanAnalysisResult> future = promisedResult<ScanAnalysisResult>(
        [this](std::function<void()> job) { runInBackground(std::move(job)); },
        [detector = m_duplicateDetector, files, computation] {
            QList<DuplicateFileGroup> duplicates = detector.findDuplicates(files, computation);
            if (computation.isCancelled()) return ScanAnalysisResult();
            QList<SimilarFileGroup> similar = detector.findSimilarCandidates(files, duplicates, computation);
            return ScanAnalysisResult{std::move(duplicates), std::move(similar)};
        });
    m_scanAnalysisComputationTask = StoreTask<ScanAnalysisResult>{future, computation};
    zavik::continueIn(this, future,
                      [this, generation, cancellation, computation, fileCount = files.size(), trigger,
                       scanID](ScanAnalysisResult result) {
                          // An applied scan or a newer analysis has taken over; what this one found is out of date.
                          if (cancellation.isCancelled() || computation.isCancelled() ||
                              generation != m_scanAnalysisGeneration || m_latestCompletedScanID != scanID)
                              return;
                          const qsizetype groupCount = result.duplicateGroups.size();
                          setDuplicateGroups(std::move(result.duplicateGroups));
                          setSimilarGroups(std::move(result.similarGroups));
                          refreshPlans();
                          showScanReport(trigger, ZavikLocalizer::phrase(
                                                      QStringLiteral("%@完成 · 已扫描 %d 个文件 · 发现 %d 组重复 · %@"),
                                                      m_appLanguage,
                                                      {localizedTitle(trigger, m_appLanguage), qlonglong(fileCount),
                                                       qlonglong(groupCount), scanStatusTime()}));
                          m_scanAnalysisComputationTask.reset();
                          m_scanAnalysisTask.reset();
                      });
}


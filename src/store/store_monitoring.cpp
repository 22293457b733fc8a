#include "store/zavik_store.h"

#include "model/hashed_path.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "platform/partial_file_name.h"
#include "scanning/content_search_budget.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>

using namespace zavik;
using namespace std::chrono_literals;

namespace {

constexpr qsizetype monitorEventLimit = 40;
constexpr std::chrono::milliseconds monitorEventIDSaveDelay{1200};
constexpr std::chrono::milliseconds removedFileBatchDelay{200};
constexpr std::chrono::milliseconds rescanScanPollInterval{200};

QString lastPathComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

MonitorEvent monitorEventFor(const QString &filePath, const QString &folderPath, MonitorEventKind kind,
                             const QDateTime &now)
{
    MonitorEvent entry;
    entry.createdAt = now;
    entry.fileName = lastPathComponent(filePath);
    entry.filePath = filePath;
    const QString folderPrefix = folderPath + u'/';
    entry.relativePath = filePath.startsWith(folderPrefix) ? filePath.mid(folderPrefix.size()) : filePath;
    const QString folderName = lastPathComponent(folderPath);
    entry.folderName = folderName.isEmpty() ? folderPath : folderName;
    entry.folderPath = folderPath;
    entry.kind = kind;
    return entry;
}

// The status line for the last outside event of a batch: its kind and the file's name.
QString statusPhrase(MonitorEventKind kind)
{
    switch (kind) {
    case MonitorEventKind::created:
        return QStringLiteral("新增：%@");
    case MonitorEventKind::changed:
        return QStringLiteral("修改：%@");
    case MonitorEventKind::renamed:
        return QStringLiteral("重命名：%@");
    case MonitorEventKind::removed:
        return QStringLiteral("删除：%@");
    case MonitorEventKind::metadataChanged:
        return QStringLiteral("属性更新：%@");
    case MonitorEventKind::rescanRequired:
        return QStringLiteral("需要全量复查：%@");
    }
    return {};
}

// Whether anything, even a dangling link, is at the location now.
bool somethingIsAt(const QUrl &url)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(urlPath(url)).constData(), &status) == 0;
}

} // namespace

void ZavikStore::recordMonitoredFileEvents(const QList<MonitorFileEvent> &events)
{
    verifyStoreThread("recordMonitoredFileEvents");
    if (!m_isBackgroundAutomationRunning || events.isEmpty()) return;
    QList<MonitorEvent> entries;
    bool needsRescan = false;
    // The status line tells what happened to the user's files: the echo of the store's own moves would
    // replace what their run said (how far it got, that it stopped) with "Renamed: …" of its own files.
    const MonitorFileEvent *lastOutside = nullptr;
    const QDateTime now = m_dependencies.now();
    for (const MonitorFileEvent &event : events) {
        const QUrl fileURL = standardizedFileURL(event.fileURL);
        const QUrl folderURL = standardizedFileURL(event.folderURL);
        const QString filePath = urlPath(fileURL);
        recordMonitorEventID(event.eventID, folderURL);
        // The file a transfer writes before it takes its name is the program's own, under a name the user
        // never gave: nothing to tell, list or organise.
        if (filetree::isPartialName(lastPathComponent(filePath))) continue;
        const bool isSelfGenerated = event.isOwnProcess || m_pendingSelfGeneratedOperationPaths.contains(filePath);
        if (!isSelfGenerated) lastOutside = &event;
        entries.append(monitorEventFor(filePath, urlPath(folderURL), event.kind, now));
        // A rename seen whole takes the file's local tags along; its old name then goes as a removal.
        if (event.previousFileURL && !isSelfGenerated) migrateLocalTagAssignments(*event.previousFileURL, fileURL);
        switch (event.kind) {
        case MonitorEventKind::removed:
            if (!isSelfGenerated) scheduleRemovedFileUpdate(fileURL);
            break;
        case MonitorEventKind::rescanRequired:
            needsRescan = true;
            break;
        default:
            if (isSelfGenerated) break;
            // Nothing at the path: the old name of a file moved away, or one already gone. It leaves the
            // list with the removals instead of staying as a ghost record.
            if (somethingIsAt(fileURL))
                scheduleBackgroundCandidate({fileURL, folderURL, event.kind});
            else
                scheduleRemovedFileUpdate(fileURL);
        }
    }
    QList<MonitorEvent> listed(entries.crbegin(), entries.crend());
    listed.append(m_monitorEvents);
    if (listed.size() > monitorEventLimit) listed.resize(monitorEventLimit);
    setMonitorEvents(std::move(listed));
    if (lastOutside) {
        const QString text = ZavikLocalizer::phrase(statusPhrase(lastOutside->kind), m_appLanguage,
                                                    {lastPathComponent(urlPath(lastOutside->fileURL))});
        // A rescan the monitor asks for (at every start, as events cannot be replayed) is the program's own
        // upkeep: the rescan's report takes its place, where a held outcome would keep saying it is needed.
        if (lastOutside->kind == MonitorEventKind::rescanRequired)
            showUpkeepStatus(text);
        else
            setStatusMessage(text);
    }
    if (needsRescan) scheduleFolderMonitorRescan();
}

// The stored identifier of a folder only grows, so a late batch cannot move a resumption point back.
void ZavikStore::recordMonitorEventID(quint64 eventID, const QUrl &folderURL)
{
    const QString key = urlPath(standardizedFileURL(folderURL));
    const auto stored = m_folderMonitorEventIDs.constFind(key);
    if (stored != m_folderMonitorEventIDs.cend() ? *stored >= eventID : eventID == 0) return;
    m_folderMonitorEventIDs.insert(key, eventID);
    scheduleMonitorEventIDSave();
}

void ZavikStore::startDelayedTask(std::optional<StoreTask<>> &task, std::unique_ptr<StoreTimer> &timer,
                                  std::chrono::milliseconds delay, std::function<void()> action)
{
    if (task) task->cancel();
    if (!timer) timer = m_dependencies.makeTimer();
    // The promise lives in the timer's action: replacing or dropping the action finishes the future.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    StoreTask<> started;
    started.future = promise->future();
    task = started;
    timer->start(delay, [promise, cancellation = started.cancellation, action = std::move(action)] {
        promise->finish();
        if (!cancellation.isCancelled()) action();
    });
}

void ZavikStore::scheduleMonitorEventIDSave()
{
    startDelayedTask(m_monitorEventIDSaveTask, m_monitorEventIDSaveTimer, monitorEventIDSaveDelay, [this] {
        m_monitorEventIDSaveTask.reset();
        saveState();
    });
}

void ZavikStore::scheduleRemovedFileUpdate(const QUrl &fileURL)
{
    m_pendingRemovedFileURLsByPath.insert(urlPath(fileURL), fileURL);
    startDelayedTask(m_removedFileUpdateTask, m_removedFileUpdateTimer, removedFileBatchDelay,
                     [this] { applyPendingRemovedFiles(); });
}

// A path that holds a file again by the time the batch applies was rewritten (saved by deleting and
// writing anew), not removed: its record is re-read in place, so it keeps its position and local tags.
void ZavikStore::applyPendingRemovedFiles()
{
    const QList<QUrl> pending = m_pendingRemovedFileURLsByPath.values();
    m_pendingRemovedFileURLsByPath.clear();
    m_removedFileUpdateTask.reset();
    applyMonitoredFilesAsTheyAre(pending);
}

// Waits out a running scan in steps, then rescans; a newer request replaces a waiting one, so the
// requests of one scan lead to one rescan.
void ZavikStore::scheduleFolderMonitorRescan()
{
    if (m_folderMonitorRescanTask) m_folderMonitorRescanTask->cancel();
    if (!m_folderMonitorRescanTimer) m_folderMonitorRescanTimer = m_dependencies.makeTimer();
    const StoreTask<> task;
    m_folderMonitorRescanTask = task;
    m_folderMonitorRescanTimer->start(0ms, [this, cancellation = task.cancellation] {
        pollFolderMonitorRescan(cancellation);
    });
}

void ZavikStore::pollFolderMonitorRescan(const CancellationToken &cancellation)
{
    if (cancellation.isCancelled()) return;
    if (m_isScanning) {
        m_folderMonitorRescanTimer->start(rescanScanPollInterval,
                                          [this, cancellation] { pollFolderMonitorRescan(cancellation); });
        return;
    }
    m_folderMonitorRescanTask.reset();
    scanAll(ScanTrigger::folderChange);
}

// The coordinator waits until the events are quiet and the files have settled.
void ZavikStore::scheduleBackgroundCandidate(const BackgroundRuleEvaluationCandidate &candidate)
{
    backgroundRuleCoordinator().schedule(candidate.fileURL, candidate.folderURL, candidate.kind,
                                         BackgroundRuleCoordinator::eventDelay);
}

QStringList ZavikStore::enabledMonitoredFolderPaths() const
{
    QStringList paths;
    for (const MonitoredFolder &folder : m_folders)
        if (folder.isEnabled) paths.append(urlPath(standardizedFileURL(folder.url)));
    return paths;
}

void ZavikStore::applyIncrementalMonitoredFileChanges(const QList<FileRecord> &updatedFiles,
                                                      const QList<QUrl> &removedURLs,
                                                      const ContentSearchIndex &indexedContent)
{
    verifyStoreThread("applyIncrementalMonitoredFileChanges");
    QList<FileRecord> updated;
    updated.reserve(updatedFiles.size());
    for (FileRecord record : updatedFiles) {
        record.url = standardizedFileURL(record.url);
        record.folderURL = standardizedFileURL(record.folderURL);
        updated.append(std::move(record));
    }
    QSet<HashedPath> removedPaths;
    for (const QUrl &url : removedURLs)
        removedPaths.insert(HashedPath(standardizedPath(url)));
    if (updated.isEmpty() && removedPaths.isEmpty()) return;
    if (m_isScanning) {
        for (const FileRecord &record : updated)
            m_fileURLsChangedDuringScanByPath.insert(urlPath(record.url), record.url);
        for (const QUrl &url : removedURLs)
            m_fileURLsChangedDuringScanByPath.insert(urlPath(standardizedFileURL(url)), standardizedFileURL(url));
    }

    QList<HashedPath> affected(removedPaths.cbegin(), removedPaths.cend());
    affected.reserve(removedPaths.size() + updated.size());
    for (const FileRecord &record : updated)
        affected.append(HashedPath(standardizedPath(record.url)));
    // Worked in off the GUI thread; a scan that comes first works it in itself.
    if (m_directorySnapshotCache->invalidate(std::move(affected)))
        runInBackground([cache = m_directorySnapshotCache.get()] { cache->applyPendingInvalidations(); });

    if (!removedPaths.isEmpty()) {
        QList<FileTagAssignment> assignments = m_fileTagAssignments;
        assignments.removeIf([&](const FileTagAssignment &assignment) {
            return removedPaths.contains(HashedPath(standardizedPath(assignment.fileURL)));
        });
        setFileTagAssignments(std::move(assignments));
    }

    const QStringList folderPaths = enabledMonitoredFolderPaths();
    const QSet<QString> folderPathSet(folderPaths.cbegin(), folderPaths.cend());
    QHash<QString, FolderSummaryDelta> deltas;
    // Records of one batch mostly share their folder: the last one's delta is kept at hand.
    std::optional<QUrl> lastFolderURL;
    FolderSummaryDelta *lastDelta = nullptr;
    const auto addToFolder = [&](const RecordFootprint &record, qint64 sign) {
        if (!lastFolderURL || record.folderURL != *lastFolderURL) {
            lastFolderURL.reset();
            QString folder = urlPath(record.folderURL);
            const bool isMonitoredFolder = folderPathSet.contains(folder);
            if (!isMonitoredFolder) {
                const std::optional<QString> found =
                    ScanReconciler::monitoredFolderPath(urlPath(record.url), folderPaths);
                if (!found) return;
                folder = *found;
            }
            lastDelta = &deltas[folder];
            // A record outside its scan root's folders is placed by its own path, not by its folder's.
            if (isMonitoredFolder) lastFolderURL = record.folderURL;
        }
        lastDelta->fileCount += sign;
        lastDelta->totalBytes += sign * record.byteSize;
    };
    // The list and the index are handed over unshared (the files model lets go of its share until the
    // list comes back), so that a batch changes them in place; the views hear only of a real change.
    m_filesModel->releaseRecords();
    // The plans' cache holds shares of the inputs it was built from, which change here: it could not be
    // used again, and holding it would make the change copy the list and the index. Its engine, with
    // indexes of every file, is let go of on every batch: a worker frees it.
    if (m_planRefreshCache) releaseInBackground(std::move(m_planRefreshCache->engine));
    m_planRefreshCache.reset();
    MonitoredFileListMerge merge =
        mergeMonitoredFileChanges(std::exchange(m_files, {}), std::exchange(m_contentSearchIndex, {}),
                                  std::exchange(m_monitoredFileListCache, {}), updated, removedPaths, indexedContent);
    for (const RecordFootprint &record : merge.leaving)
        addToFolder(record, -1);
    for (const RecordFootprint &record : merge.arriving)
        addToFolder(record, 1);
    m_files = merge.files;
    if (merge.filesChanged)
        Q_EMIT filesChanged();
    else
        m_filesModel->replaceRecordsAt({}, m_files);
    // The merged index is handed over whole: shared, a budget cut would copy thousands of entries.
    const qsizetype mergedEntries = merge.index.size();
    bool cutToBudget = false;
    ContentSearchIndex index = ContentSearchBudget::bounded(std::exchange(merge.index, {}), indexedContent,
                                                            &m_contentGraphemeCounts, &cutToBudget);
    const bool indexChanged = merge.indexChanged || cutToBudget;
    finishMonitoredFileListCache(merge, index, mergedEntries);
    replaceContentSearchIndex(std::move(index), indexChanged);
    // Kept only while the store holds what it was made for, checked at its next use.
    m_monitoredFileListCache = std::move(merge.cache);

    setFolders(ScanReconciler::applyingFolderSummaryDeltas(deltas, m_folders, m_dependencies.now()));

    if (!removedPaths.isEmpty()) {
        QList<OrganizationPlan> plans = m_plans;
        plans.removeIf([&](const OrganizationPlan &plan) {
            return removedPaths.contains(HashedPath(standardizedPath(plan.sourceURL)));
        });
        setPlans(std::move(plans));
    }

    refreshPlans();
    refreshSpotlightIndex(updated, removedURLs);
    scheduleMonitorEventIDSave();
}

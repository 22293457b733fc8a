#include "store/zavik_store.h"

#include "cleanup/trash_item_check.h"
#include "execution/execution_verification.h"
#include "model/decimal_byte_count.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "store/promised_result.h"
#include "store/when_finished.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrent>

#include <cerrno>
#include <unistd.h>

using namespace zavik;

// One run of `applyTrashCleanupPlans`, carried from one deletion to the next.
struct ZavikStore::TrashCleanupRun {
    QList<OrganizationPlan> plans;
    qsizetype next = 0;
    QUuid batchID;
    OperationExecutionOrigin origin = OperationExecutionOrigin::background;
    TrashCleanupApplyResult result;
    QPromise<TrashCleanupApplyResult> promise;
};

void ZavikStore::refreshTrashRecords()
{
    verifyStoreThread("refreshTrashRecords");
    QMetaObject::invokeMethod(this, [this] { refreshTrashRecordsNow(true); }, Qt::QueuedConnection);
}

QFuture<void> ZavikStore::refreshTrashRecordsNow(bool allowAutomaticPolicyExecution)
{
    verifyStoreThread("refreshTrashRecordsNow");
    const quint64 generation = ++m_trashRefreshGeneration;
    if (m_trashRefreshTask) m_trashRefreshTask->cancel();

    const CancellationToken cancellation;
    std::function<TrashScanResult(const CancellationToken &)> scan = m_dependencies.scanTrash;
    if (!scan) scan = [](const CancellationToken &token) { return TrashScanner().scanWithDiagnostics(token); };
    QFuture<TrashScanResult> scanned = promisedResult<TrashScanResult>(
        [this](std::function<void()> job) { runInBackground(std::move(job)); },
        // A refresh superseded before its turn on the pool (a burst of requests) costs nothing.
        [scan = std::move(scan), cancellation] {
            return cancellation.isCancelled() ? TrashScanResult() : scan(cancellation);
        });
    m_trashRefreshTask = StoreTask<TrashScanResult>{scanned, cancellation};

    const auto done = startedPromise();
    whenFinished(this, scanned,
                 [this, generation, cancellation, allowAutomaticPolicyExecution, done](TrashScanResult result) {
                     // A newer request took over: what this scan saw is already out of date.
                     if (cancellation.isCancelled() || generation != m_trashRefreshGeneration) {
                         done->finish();
                         return;
                     }
                     publishTrashScan(result, allowAutomaticPolicyExecution, done);
                 });
    return done->future();
}

void ZavikStore::publishTrashScan(const TrashScanResult &result, bool allowAutomaticPolicyExecution,
                                  const std::shared_ptr<QPromise<void>> &done)
{
    m_trashRefreshTask.reset();
    setTrashRecords(result.records);
    setIsTrashAccessBlocked(trashScanAccessBlocked(result));
    pruneInaccessibleTrashItems(m_trashRecords);
    refreshPlans();
    const AppSweepTrashTriggerMode mode = allowAutomaticPolicyExecution ? AppSweepTrashTriggerMode::detectArrivals
                                                                        : AppSweepTrashTriggerMode::recordBaseline;
    whenFinished(this, triggerAppSweepFromTrashRecordsIfNeeded(m_trashRecords, mode),
                 [this, allowAutomaticPolicyExecution, done] {
                     if (!allowAutomaticPolicyExecution) {
                         done->finish();
                         return;
                     }
                     whenFinished(this, applyAutomaticTrashCleanupIfNeeded(), [done] { done->finish(); });
                 });
}

bool ZavikStore::trashScanAccessBlocked(const TrashScanResult &result)
{
    // One record proves the Trash readable; folders that do not exist never block.
    if (!result.records.isEmpty() || result.diagnostics.isEmpty()) return false;
    return std::any_of(result.diagnostics.cbegin(), result.diagnostics.cend(), [](const TrashScanDiagnostic &d) {
        return d.exists && d.isDirectory && (!d.isReadable || d.errorDescription.has_value());
    });
}

void ZavikStore::pruneInaccessibleTrashItems(const QList<TrashRecord> &records)
{
    PathSet present;
    present.reserve(records.size());
    for (const TrashRecord &record : records)
        present.insert(record.id());
    m_inaccessibleTrashItemPaths.intersect(present);
    // Views count on hearing of every published refresh, also when nothing left the set.
    Q_EMIT inaccessibleTrashItemPathsChanged();
}

void ZavikStore::scheduleCleanupPolicyEvaluation()
{
    verifyStoreThread("scheduleCleanupPolicyEvaluation");
    // The timer belongs to the store, so a store that is gone never evaluates; a new edit restarts the wait.
    if (!m_cleanupPolicyEvaluationTimer) m_cleanupPolicyEvaluationTimer = m_dependencies.makeTimer();
    m_cleanupPolicyEvaluationTimer->start(cleanupPolicyEvaluationDelay, [this] { refreshTrashRecordsNow(true); });
}

OrganizationPlan ZavikStore::trashCleanupPlan(const TrashRecord &record) const
{
    const QUrl url = standardizedFileURL(record.url);
    const QString path = url.toLocalFile();

    FileRecord file;
    file.url = url;
    file.name = record.name;
    file.fileExtension = QFileInfo(path).suffix();
    file.category = FileCategory::other;
    file.byteSize = record.byteSize;
    file.modifiedAt = record.modifiedAt.value_or(FileRecord::distantPast());
    file.folderURL = QUrl::fromLocalFile(QFileInfo(path).path());

    OrganizationPlan plan;
    plan.file = std::move(file);
    plan.sourceURL = url;
    plan.destinationURL = url;
    plan.actionKind = RuleActionKind::deletePermanently;
    // Nothing else names the item once it is gone: its log keeps the place the user knew it by.
    plan.actionValue = record.originalPath;
    plan.note = ZavikLocalizer::phrase(QStringLiteral("废纸篓清理"), m_appLanguage);
    plan.origin = OrganizationPlanOrigin::manual;
    plan.volumeRelationship = OrganizationPlanVolumeRelationship::unresolved;
    return plan;
}

QFuture<void> ZavikStore::applyAutomaticTrashCleanupIfNeeded()
{
    verifyStoreThread("applyAutomaticTrashCleanupIfNeeded");
    // From here to the guard being set nothing waits, so two refreshes can never both start a run. Until
    // the onboarding is through, the user has not yet been told that the Trash is emptied on its own.
    if (!m_hasCompletedPermissionOnboarding || !m_isBackgroundAutomationRunning || m_isApplyingPlans ||
        m_isApplyingAutomaticTrashCleanup || m_isTrashAccessBlocked || isQuitting())
        return QtFuture::makeReadyFuture();

    const QDateTime now = m_dependencies.now();
    // Items that failed before are left out ahead of the plan limit, so a few undeletable items cannot
    // take every slot of every later run.
    const QList<TrashRecord> selected =
        m_cleanupPolicy.trashCleanupRecords(m_trashRecords, now, true, m_inaccessibleTrashItemPaths);
    if (selected.isEmpty()) return QtFuture::makeReadyFuture();

    QList<OrganizationPlan> plans;
    plans.reserve(selected.size());
    for (const TrashRecord &record : selected)
        plans.append(trashCleanupPlan(record));

    const QUuid batchID = QUuid::createUuid();
    beginOperationBatch(batchID, std::nullopt, OperationExecutionOrigin::background, plans.size(), {});
    m_isApplyingAutomaticTrashCleanup = true;
    m_suppressAppSweepUntil = now.addSecs(appSweepSuppressionAfterCleanup.count());
    showStatusProgress(StatusLine::Work::trashCleanup,
                       ZavikLocalizer::phrase(QStringLiteral("后台正在自动倾倒废纸篓 %d 项"), m_appLanguage,
                                              {qlonglong(plans.size())}));

    const auto done = startedPromise();
    whenFinished(this, applyTrashCleanupPlans(plans, batchID, OperationExecutionOrigin::background),
                 [this, batchID, done](TrashCleanupApplyResult result) {
                     finishAutomaticTrashCleanup(batchID, result, done);
                 });
    return done->future();
}

void ZavikStore::finishAutomaticTrashCleanup(const QUuid &batchID, const TrashCleanupApplyResult &result,
                                             const std::shared_ptr<QPromise<void>> &done)
{
    endStatusProgress(StatusLine::Work::trashCleanup);
    // Stopped as the program quits: the batch says so, and the Trash is not read again on the way out.
    if (closeStoppedBatch(batchID)) {
        m_isApplyingAutomaticTrashCleanup = false;
        done->finish();
        return;
    }
    const qint64 completed = result.logs.size();
    const OperationBatchStatus status = result.failedCount == 0 ? OperationBatchStatus::completed
                                        : result.logs.isEmpty() ? OperationBatchStatus::failed
                                                                : OperationBatchStatus::partialFailed;
    updateOperationBatch(batchID, status, completed, result.failedCount, std::nullopt, result.errorMessage);

    if (result.failedCount == 0) {
        setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("后台已自动倾倒废纸篓 %d 项，释放 %@"), m_appLanguage,
                                                {qlonglong(completed),
                                                 formatDecimalByteCount(trashLogByteSize(result.logs))}));
        setLastError(std::nullopt);
    } else if (completed > 0) {
        setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("后台已自动倾倒废纸篓 %d 项，%d 项无法自动倾倒"),
                                                m_appLanguage, {qlonglong(completed), qlonglong(result.failedCount)}));
    } else {
        const QString reason =
            result.errorMessage.value_or(ZavikLocalizer::phrase(QStringLiteral("没有项目被清理"), m_appLanguage));
        setStatusMessage(
            ZavikLocalizer::phrase(QStringLiteral("后台自动倾倒废纸篓失败：%@"), m_appLanguage, {reason}));
    }

    // The published records then show the emptied Trash; this refresh starts no second run.
    whenFinished(this, refreshTrashRecordsNow(false), [this, done] {
        m_isApplyingAutomaticTrashCleanup = false;
        m_suppressAppSweepUntil = m_dependencies.now().addSecs(appSweepSuppressionAfterCleanup.count());
        done->finish();
    });
}

QFuture<ZavikStore::TrashCleanupApplyResult> ZavikStore::applyTrashCleanupPlans(const QList<OrganizationPlan> &plans,
                                                                               const QUuid &executionBatchID,
                                                                               OperationExecutionOrigin origin)
{
    verifyStoreThread("applyTrashCleanupPlans");
    auto run = std::make_shared<TrashCleanupRun>();
    run->plans = plans;
    run->batchID = executionBatchID;
    run->origin = origin;
    QFuture<TrashCleanupApplyResult> future = run->promise.future();
    run->promise.start();
    applyNextTrashCleanupPlan(std::move(run));
    return future;
}

// One deletion at a time, off the GUI thread; the next starts once this one is recorded.
void ZavikStore::applyNextTrashCleanupPlan(std::shared_ptr<TrashCleanupRun> run)
{
    if (run->next < run->plans.size() && isQuitting()) {
        // The items not yet deleted stay in the Trash, each with a log that says why.
        recordBatchStopped(run->plans.mid(run->next), BatchStopCause::quit, run->batchID, run->origin);
        run->next = run->plans.size();
    }
    if (run->next >= run->plans.size()) {
        run->promise.addResult(run->result);
        run->promise.finish();
        return;
    }
    const OrganizationPlan plan = run->plans[run->next];
    beginSuppressingSelfGeneratedEvents(plan);
    // The Trash may lie on a volume others can write to: it must still pass the scan's checks right before
    // the deletion, so that a link planted since the scan never leads it elsewhere.
    QFuture<ExecutionResult> deletion =
        QtConcurrent::run(&m_executionPool, [service = executionService(), plan, batchID = run->batchID,
                                             afterCheck = m_dependencies.afterTrashItemCheck]() mutable {
            const QString path = plan.sourceURL.toLocalFile();
            const std::optional<filetree::FolderIdentity> files = checkedTrashFilesFolder(path, getuid());
            if (!files)
                return ExecutionResult(std::unexpected(ExecutionFailure(
                    OrganizationFailure(PlatformError::fromErrno(EPERM, PlatformOperation::remove, path)))));
            if (afterCheck) afterCheck(path);
            // The deletion opens that same folder once and works from it: a path swapped since the check
            // is refused.
            service.fileManager = service.fileManager.removingOnlyInTrashFolder(
                zavik::parentPath(standardizedPath(path)), *files);
            auto applied = service.apply(QList<OrganizationPlan>{plan}, std::nullopt, batchID);
            if (!applied) return ExecutionResult(std::unexpected(ExecutionFailure(std::move(applied).error())));
            return ExecutionResult(std::move(*applied));
        });
    whenFinished(this, deletion,
                 [this, run, plan](ExecutionResult applied) {
                     const QList<QUrl> paths{plan.sourceURL, plan.destinationURL};
                     if (applied) {
                         recordOperationLogs(*applied, run->origin, run->batchID);
                         run->result.logs.append(*applied);
                         endSuppressingSelfGeneratedEvents(
                             paths, {applied->isEmpty() ? plan.destinationURL : applied->last().destinationURL});
                     } else {
                         const QString description = applied.error().localizedDescription(m_appLanguage);
                         ++run->result.failedCount;
                         if (!run->result.errorMessage) run->result.errorMessage = description;
                         m_inaccessibleTrashItemPaths.insert(standardizedPath(plan.sourceURL));
                         Q_EMIT inaccessibleTrashItemPathsChanged();
                         recordOperationLogs({execution::failedOperationLog(plan, description, run->batchID)},
                                             run->origin, run->batchID);
                         endSuppressingSelfGeneratedEvents(paths, {plan.destinationURL});
                     }
                     ++run->next;
                     applyNextTrashCleanupPlan(run);
                 });
}

qint64 ZavikStore::trashLogByteSize(const QList<OperationLog> &logs)
{
    qint64 total = 0;
    for (const OperationLog &log : logs)
        total += log.byteSize.value_or(0);
    return total;
}

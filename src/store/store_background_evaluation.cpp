/*
 * Organizes newly changed files without asking: it reads their text if a rule needs it, updates
 * the file list, matches the enabled rules on a worker thread and applies the plans that may run
 * in the background. The steps are chained by futures, with the store's state touched on its own
 * thread only. Cancellation is honoured up to the point where plans are handed to
 * applyBackgroundPlans, which no longer takes the token. The future of evaluateBackgroundRules
 * ends once a batch has been started, not when it is done; the batch's own future is kept in
 * m_backgroundPlanApplyTasks until the batch ends.
 */
#include "store/zavik_store.h"

#include "engine/plan_projection.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "store/background_source.h"
#include "store/blocked_plans.h"
#include "store/organized_item_count.h"
#include "store/promised_result.h"
#include "store/record_plans.h"
#include "store/when_finished.h"

using namespace zavik;

namespace {

const QString failedPhrase = QStringLiteral("后台自动整理失败：%@");

// Text recognition is slow: only a small burst gets it.
constexpr qsizetype maximumRecognizedBurst = 3;

} // namespace

// An extraction function supplied with the dependencies takes precedence over the store's own
// indexer. The returned function runs on a worker, so it captures the indexer's bare pointer and
// not the store; the indexer must outlive it.
std::function<ContentSearchIndex(const QList<FileRecord> &, ContentSearchIndexer::Options, const CancellationToken &)>
ZavikStore::contentExtraction() const
{
    if (m_dependencies.indexContent) return m_dependencies.indexContent;
    return [indexer = m_contentSearchIndexer.get()](const QList<FileRecord> &files,
                                                   ContentSearchIndexer::Options options,
                                                   const CancellationToken &cancel) {
        return indexer->index(files, options, cancel);
    };
}

QFuture<void> ZavikStore::evaluateBackgroundRules(const QList<FileRecord> &files, const CancellationToken &cancellation)
{
    verifyStoreThread("evaluateBackgroundRules");
    if (cancellation.isCancelled()) return QtFuture::makeReadyFuture();
    const auto done = startedPromise();
    // Without a rule that looks at content, no text is read, and the file list is updated before
    // this call returns.
    if (!rulesNeedContentSearch(m_rules)) {
        applyIncrementalMonitoredFileChanges(files, {}, {});
        planBackgroundEvaluation(files, {}, cancellation, done);
        return done->future();
    }
    // The limit applies to the burst as a whole: with 3 files all may be recognized, with 4 none
    // is.
    const ContentSearchIndexer::Options options{.allowsOCR = files.size() <= maximumRecognizedBurst};
    QFuture<ContentSearchIndex> extracted = promisedResult<ContentSearchIndex>(
        [this](std::function<void()> job) { runInBackground(std::move(job)); },
        [extract = contentExtraction(), files, options, cancellation] {
            // The job may have waited for a free worker, so the token is checked again before the
            // slow part.
            if (cancellation.isCancelled()) return ContentSearchIndex();
            return extract(files, options, cancellation);
        });
    whenFinished(this, extracted, [this, files, cancellation, done](const ContentSearchIndex &fresh) {
        // What a cancelled run has extracted may be incomplete, so it reaches neither the file
        // list nor the plans.
        if (cancellation.isCancelled()) return done->finish();
        // The changes go in before planning, because planBackgroundEvaluation takes its snapshot
        // of the store right at its start.
        applyIncrementalMonitoredFileChanges(files, {}, fresh);
        planBackgroundEvaluation(files, fresh, cancellation, done);
    });
    return done->future();
}

// Settles the promise on every path: at once when there is nothing to do, otherwise after the
// plans were found unfit or their batch was started.
void ZavikStore::planBackgroundEvaluation(const QList<FileRecord> &files, const ContentSearchIndex &fresh,
                                          const CancellationToken &cancellation,
                                          const std::shared_ptr<QPromise<void>> &done)
{
    PlanRefreshSnapshot snapshot = planRefreshSnapshot();
    // The files to evaluate are passed separately, so the worker does not need to hold the store's
    // whole list.
    snapshot.files = {};
    // Disabled rules are dropped before the check below, so a store with only disabled rules
    // starts no worker at all.
    snapshot.rules.removeIf([](const OrganizationRule &rule) { return !rule.isEnabled; });
    if (snapshot.rules.isEmpty() || cancellation.isCancelled()) return done->finish();

    // The engine gets the evaluated files' texts only, chosen on the worker: the GUI thread never walks the
    // whole index, and the plans come out as they would over all of it.
    QFuture<QList<OrganizationPlan>> built = promisedResult<QList<OrganizationPlan>>(
        [this](std::function<void()> job) { runInBackground(std::move(job)); },
        [files, fresh, snapshot = std::move(snapshot), now = m_dependencies.now, cancellation] {
            const ContentSearchIndex index = contentOfRecords(snapshot.contentSearchIndex, files, fresh);
            return unsatisfiedRecordPlans(files, index, snapshot, now, false, cancellation);
        });
    whenFinished(this, built, [this, files, cancellation, done](const QList<OrganizationPlan> &candidates) {
        if (cancellation.isCancelled() || candidates.isEmpty()) return done->finish();
        const QList<OrganizationPlan> executable = PlanProjection::executableBackgroundPlans(candidates);
        if (executable.isEmpty()) return done->finish();
        whenFinished(this, applyBackgroundPlans(executable), [done] { done->finish(); });
    });
}

// The returned future ends when the batch has been started or turned out to be unnecessary; it
// does not wait for files to be moved and carries no outcome.
QFuture<void> ZavikStore::applyBackgroundPlans(const QList<OrganizationPlan> &plans)
{
    verifyStoreThread("applyBackgroundPlans");
    const QList<OrganizationPlan> unblocked = unblockedPlans(plans);
    // No batch begins while the program quits: it would stop before its first file.
    if (unblocked.isEmpty() || isQuitting()) return QtFuture::makeReadyFuture();
    const auto started = startedPromise();
    whenFinished(this, prepareExecutionPlans(unblocked, PlanConflictDetector::Strategy::autoRename),
                 [this, started](const PreparedExecutionPlans &prepared) {
                     // Nobody asked for this run, so it ends silently when nothing is executable,
                     // with no batch and no message.
                     if (prepared.executable.isEmpty()) return started->finish();
                     whenFinished(this, createSnapshotInBackground(prepared.executable),
                                  [this, prepared, started](const Persisted<OperationSnapshot> &snapshot) {
                                      startPreparedBackgroundApply(prepared, snapshot);
                                      started->finish();
                                  });
                 });
    return started->future();
}

// Opens the batch and starts its work. If the snapshot failed, only the error is shown: no batch
// is opened and no file is moved, as there would be nothing to undo it with.
void ZavikStore::startPreparedBackgroundApply(const PreparedExecutionPlans &prepared,
                                              const Persisted<OperationSnapshot> &snapshot)
{
    const QUuid batchID = QUuid::createUuid();
    if (!snapshot) {
        setLastError(ZavikLocalizer::phrase(failedPhrase, m_appLanguage, {snapshot.error().description()}));
        return;
    }
    const qsizetype count = prepared.executable.size();
    beginOperationBatch(batchID, snapshot->id, OperationExecutionOrigin::background, count, prepared.skipped);
    invalidateRedoHistory();
    // The progress is tied to the batch id, and finishBackgroundPlanApply ends it with the same
    // id.
    showStatusProgress(StatusLine::Work::background, backgroundStatusText(false, prepared.executable, m_appLanguage),
                       batchID);
    // The entry is in place before the work starts: an application that ends at once removes it itself.
    m_backgroundPlanApplyTasks.insert(batchID, StoreTask<>());
    const QFuture<void> finished = finishBackgroundPlanApply(prepared.executable, *snapshot, batchID);
    // The entry is looked up again because a run that has already ended has removed it; inserting
    // here instead would leave an entry that nothing removes.
    if (const auto entry = m_backgroundPlanApplyTasks.find(batchID); entry != m_backgroundPlanApplyTasks.end())
        entry->future = finished;
}

// Runs the prepared plans and closes their batch in one of three ways: failed as a whole, stopped,
// or completed. Each of them goes through the local finish function, so the task entry, the
// progress and the promise are cleared together.
QFuture<void> ZavikStore::finishBackgroundPlanApply(const QList<OrganizationPlan> &preparedPlans,
                                                    const OperationSnapshot &snapshot, const QUuid &executionBatchID)
{
    verifyStoreThread("finishBackgroundPlanApply");
    const auto done = startedPromise();
    QFuture<ExecutionResult> applied =
        applyPreparedBatch(preparedPlans, snapshot.id, executionBatchID, OperationExecutionOrigin::background);
    whenFinished(this, applied,
                 [this, done, preparedPlans, snapshotID = snapshot.id, executionBatchID](ExecutionResult result) {
                     const auto finish = [this, done, executionBatchID] {
                         m_backgroundPlanApplyTasks.remove(executionBatchID);
                         endStatusProgress(StatusLine::Work::background, executionBatchID);
                         done->finish();
                     };
                     // A stopped run no longer says it is organizing: the status line tells how far it got, beside its
                     // error.
                     if (!result) {
                         // A failure counts even when it left no failed log behind.
                         const QString description = closeFailedBatch(executionBatchID, result.error(), 1);
                         setLastError(ZavikLocalizer::phrase(failedPhrase, m_appLanguage, {description}));
                         showOrganizingStopped(executionBatchID);
                         return finish();
                     }
                     // Stopped for the ledger (its own error stays shown) or for quitting.
                     if (closeStoppedBatch(executionBatchID)) {
                         showOrganizingStopped(executionBatchID);
                         return finish();
                     }
                     const QList<OperationLog> completed = completedLogs(*result);
                     const qlonglong count = completed.size();
                     updateOperationBatch(executionBatchID, OperationBatchStatus::completed, count, 0, std::nullopt,
                                          std::nullopt);
                     // If nothing was moved, the plan list, the status message and the last error
                     // stay as they are, and no undo is offered.
                     if (count == 0) return finish();
                     QSet<QUrl> doneSources;
                     for (const OperationLog &log : completed)
                         doneSources.insert(standardizedFileURL(log.sourceURL));
                     // The list is filtered from the store's present plans and not from those of
                     // the start, since they may have been rebuilt during the run. Both sides are
                     // compared in standardized form, so different spellings of one path still
                     // match.
                     QList<OrganizationPlan> remaining;
                     remaining.reserve(m_plans.size());
                     for (const OrganizationPlan &plan : std::as_const(m_plans))
                         if (!doneSources.contains(standardizedFileURL(plan.sourceURL))) remaining.append(plan);
                     setPlans(std::move(remaining));
                     // The batch records the number of completed logs, whereas the toast shows the
                     // number of files counted from the plans behind them.
                     const QList<OrganizationPlan> organizedPlans = plansDoneBy(preparedPlans, completed);
                     const qsizetype organized = organizedFileCount(organizedPlans);
                     setStatusMessage(backgroundStatusText(true, organizedPlans, m_appLanguage));
                     setLastError(std::nullopt);
                     showUndoToast(organized, snapshotID, OperationExecutionOrigin::background);
                     finish();
                 });
    return done->future();
}

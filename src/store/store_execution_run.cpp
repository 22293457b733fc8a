/*
 * Carries out one rule's plans as a single cancellable run on the store's thread, from snapshot to
 * undo toast. One entry point scans and builds the plans itself, the other receives them; both
 * meet in performRuleExecution, which creates a shared run state and passes it through a chain of
 * continuations. Snapshot and batch record come before the first file, and a file's logs must
 * settle before the next plan starts. Session, batch and logs share one ID, by which late steps
 * tell whether the session is still theirs. A run ends by normal completion, cancellation, a
 * failed snapshot or a ledger refusal, and each of these finishes the run's promise.
 */
#include "store/zavik_store.h"

#include "engine/held_pipeline_steps.h"
#include "execution/organization_batch.h"
#include "execution/plan_landing.h"
#include "model/rule_execution_file_counts.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "store/continue_in.h"
#include "store/organized_item_count.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrent>

using namespace zavik;

// The working state of one run, carried from step to step on the GUI thread and dropped at its end.
struct ZavikStore::RuleExecutionRun {
    QUuid id; // the session's, the batch's and every log's batch identifier
    QList<OrganizationPlan> selectedPlans;
    PlanConflictDetector::Strategy strategy = PlanConflictDetector::Strategy::autoRename;
    CancellationToken cancellation;
    // The plans left to run after preparation, in running order; index counts into this list.
    QList<OrganizationPlan> executable;
    // Plans that preparation ruled out. They are passed on when the batch is opened and shown as
    // skipped, but never enter the loop.
    QList<OrganizationPlan> skipped;
    OperationSnapshot snapshot;
    // Standardized source URLs as planned, not as followed; at the end they decide which plans
    // leave the queue.
    QSet<QUrl> succeededSources;
    // Files with a failed step. Their later steps are skipped instead of acting on a file in an
    // unexpected state.
    QSet<QUuid> failedFileIDs;
    // The plan under way. It stays put until that plan's logs have settled, so the callbacks in
    // between can look the plan up by it.
    qsizetype index = 0;
    bool stoppedByLedger = false;
    // Remembers where earlier steps really put a file, so that later steps can follow it or be
    // held back.
    PlanLanding landing;
    // Must be finished on every way out: executeRule clears its preparing flag only when this
    // ends.
    QPromise<void> done;

    // Includes the plan at index itself: with five executable plans and index 2, plans 2, 3 and 4
    // are returned.
    QList<OrganizationPlan> remainingPlans() const { return executable.mid(index); }
};

namespace {

// The logs of plans that never ran: after a failure of their file, or after a cancellation.
OperationLog unstartedLog(const OrganizationPlan &plan, OperationLogOutcome outcome, const QString &text,
                          const QUuid &executionBatchID, const QDateTime &now)
{
    OperationLog log = execution::unappliedOperationLog(plan, outcome, text, text, executionBatchID);
    log.createdAt = now;
    return log;
}

} // namespace

// Scans if needed, builds the rule's plans and runs them. The call returns without effect when the
// rule is unknown, a session is still under way or another call is preparing.
void ZavikStore::executeRule(const QUuid &id)
{
    verifyStoreThread("executeRule");
    const auto found = std::ranges::find(std::as_const(m_rules), id, &OrganizationRule::id);
    if (found == m_rules.cend()) return;
    // Relies on the order in which the stages are declared: whatever stands before completed
    // counts as still running.
    if (m_ruleExecutionSession && m_ruleExecutionSession->stage < RuleExecutionStage::completed) return;
    if (m_isPreparingRuleExecution) return;
    m_isPreparingRuleExecution = true;
    // A copy, since m_rules may change or lose the rule while the steps below wait.
    const OrganizationRule rule = *found;
    const QUuid sessionID = QUuid::createUuid();
    // The session's stage puts the run's progress on the status line, from its plans being built on.
    beginRuleExecutionSession(sessionID, rule, {});

    startRuleExecutionTask([this, rule, sessionID](const CancellationToken &cancellation) {
        auto ended = std::make_shared<QPromise<void>>();
        ended->start();
        // Each exit below must pass through here. Otherwise the flag would stay set and later
        // calls of executeRule would return at once. As it also follows performRuleExecution, the
        // flag covers the whole run, not just its preparation.
        const auto finish = [this, ended] {
            m_isPreparingRuleExecution = false;
            ended->finish();
        };
        // Its end, whoever ends the run first: a replaced session, the user's cancel, the rule deleted.
        const auto endedEarly = [this, rule, sessionID, cancellation, finish] {
            // Asked first, so that a run whose session was replaced ends without marking or
            // clearing the session that took its place.
            if (!m_ruleExecutionSession || m_ruleExecutionSession->id != sessionID) {
                finish();
                return true;
            }
            if (cancellation.isCancelled()) {
                completeCancelledRuleExecutionBeforeSnapshot(sessionID);
                finish();
                return true;
            }
            // A deleted rule leaves nothing to report on, so the session is cleared instead of
            // being shown as cancelled.
            if (std::ranges::none_of(m_rules, [&rule](const OrganizationRule &held) { return held.id == rule.id; })) {
                clearRuleExecutionSession(sessionID);
                finish();
                return true;
            }
            return false;
        };
        // The rule's files as its Dry Run reads them: before any scan, or with a scan grown stale, the
        // folders are scanned first, so that ▶ runs what the Dry Run would list. A run cut short scans nothing.
        const QFuture<void> scanned =
            cancellation.isCancelled() ? QtFuture::makeReadyFuture() : refreshScannedFilesForRuleDryRunIfNeeded(false);
        continueIn(this, scanned, [=, this] {
            // Asked again after each wait, because the event loop may have handled a cancel, a
            // deletion or a new session meanwhile.
            if (endedEarly()) return;
            continueIn(this, previewPlansDetached(rule), [=, this](QList<OrganizationPlan> plans) {
                if (endedEarly()) return;
                if (plans.isEmpty()) {
                    clearRuleExecutionSession(sessionID);
                    setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("“%@”当前没有可执行的整理方案"),
                                                            m_appLanguage, {rule.name}));
                    return finish();
                }
                // The plans also go into the store's queue, from which finishRuleExecutionRun
                // later removes those whose files were done.
                setPlans(plans);
                setOrganizeShowsFirstTen(false);
                flushRuleExecutionItemStatuses();
                // The session was opened with no plans, so its items are filled in here, before
                // the run sets any item's status.
                updateRuleExecutionSession(
                    sessionID, [&plans](RuleExecutionSession &session) { session.items = ruleExecutionItems(plans); });
                continueIn(
                    this,
                    performRuleExecution(sessionID, plans, PlanConflictDetector::Strategy::autoRename, cancellation),
                    finish);
            });
        });
        return ended->future();
    });
}

// Runs plans that are already chosen, without scan or preview, under the caller's conflict
// strategy. The session gets its items at once, and the call is ignored while another session is
// under way.
void ZavikStore::runRuleExecution(const OrganizationRule &rule, const QList<OrganizationPlan> &selectedPlans,
                                  PlanConflictDetector::Strategy conflictStrategy)
{
    verifyStoreThread("runRuleExecution");
    if (m_ruleExecutionSession && m_ruleExecutionSession->stage < RuleExecutionStage::completed) return;
    const QUuid sessionID = QUuid::createUuid();
    beginRuleExecutionSession(sessionID, rule, selectedPlans);
    startRuleExecutionTask([this, sessionID, selectedPlans, conflictStrategy](const CancellationToken &cancellation) {
        return performRuleExecution(sessionID, selectedPlans, conflictStrategy, cancellation);
    });
}

// The previous handle is let go, not cancelled: only the user's cancel stops a run.
void ZavikStore::startRuleExecutionTask(std::function<QFuture<void>(const CancellationToken &)> work)
{
    StoreTask<> task;
    if (isQuitting()) task.cancel(); // it ends before its first file
    // The work starts before the handle is stored: whatever it does synchronously still sees the
    // previous task in m_ruleExecutionTask.
    task.future = work(task.cancellation);
    m_ruleExecutionTask = task;
}

// Queues the step behind events already waiting on the store's thread, which lets the window
// repaint and a cancel arrive first. Qt drops the queued call if the store is destroyed before it
// runs.
void ZavikStore::yieldThen(std::function<void()> next)
{
    QMetaObject::invokeMethod(this, std::move(next), Qt::QueuedConnection);
}

// Sets up the run and returns its future; the work itself starts from the event loop. If the
// session has already been replaced, the future is finished at once and no file is touched.
QFuture<void> ZavikStore::performRuleExecution(const QUuid &sessionID, const QList<OrganizationPlan> &selectedPlans,
                                               PlanConflictDetector::Strategy conflictStrategy,
                                               const CancellationToken &cancellation)
{
    verifyStoreThread("performRuleExecution");
    // No member owns the run. The pending continuation holds it, so it is freed once the last one
    // lets go.
    auto run = std::make_shared<RuleExecutionRun>();
    run->id = sessionID;
    run->selectedPlans = selectedPlans;
    run->strategy = conflictStrategy;
    run->cancellation = cancellation;
    run->done.start();
    QFuture<void> ended = run->done.future();
    if (!m_ruleExecutionSession || m_ruleExecutionSession->id != sessionID) {
        run->done.finish();
        return ended;
    }
    updateRuleExecutionStage(RuleExecutionStage::creatingSnapshot, sessionID);
    yieldThen([this, run] { prepareRuleExecutionRun(run); });
    return ended;
}

void ZavikStore::prepareRuleExecutionRun(std::shared_ptr<RuleExecutionRun> run)
{
    // The last look at the token before the snapshot. No batch exists yet, so this cancel needs no
    // logs; a later one is noticed in the plan loop, where the batch has to be closed as well.
    if (run->cancellation.isCancelled()) {
        completeCancelledRuleExecutionBeforeSnapshot(run->id);
        return run->done.finish();
    }
    continueIn(this, prepareExecutionPlans(run->selectedPlans, run->strategy),
               [this, run](PreparedExecutionPlans prepared) { startRuleExecutionRun(run, std::move(prepared)); });
}

void ZavikStore::startRuleExecutionRun(std::shared_ptr<RuleExecutionRun> run, PreparedExecutionPlans prepared)
{
    run->executable = std::move(prepared.executable);
    run->skipped = std::move(prepared.skipped);
    // The snapshot covers the executable plans only, since the skipped ones change nothing on
    // disk.
    continueIn(this, createSnapshotInBackground(run->executable),
               [this, run](Persisted<OperationSnapshot> snapshot) { beginRuleExecutionRun(run, std::move(snapshot)); });
}

void ZavikStore::beginRuleExecutionRun(std::shared_ptr<RuleExecutionRun> run, Persisted<OperationSnapshot> snapshot)
{
    // Without a snapshot there would be nothing to undo by, so the run fails here, before a batch
    // is opened or a file touched.
    if (!snapshot) {
        const QString text = snapshot.error().description();
        flushRuleExecutionItemStatuses();
        updateRuleExecutionSession(run->id, [&text](RuleExecutionSession &session) {
            session.stage = RuleExecutionStage::failed;
            session.errorMessage = text;
        });
        setLastError(text);
        return run->done.finish();
    }
    run->snapshot = std::move(*snapshot);
    // The run's ID becomes the batch's ID, and the expected count is that of the executable plans:
    // eight selected with two ruled out opens a batch of six plus two skipped.
    beginOperationBatch(run->id, run->snapshot.id, OperationExecutionOrigin::manual, run->executable.size(),
                        run->skipped);
    flushRuleExecutionItemStatuses();
    updateRuleExecutionSession(run->id,
                               [run](RuleExecutionSession &session) { session.snapshotID = run->snapshot.id; });
    for (const OrganizationPlan &plan : std::as_const(run->skipped))
        setRuleExecutionItemStatus(plan.id, RuleExecutionItemStatus::skipped(
                                                plan.executionBlockReason.value_or(ZavikLocalizer::phrase(
                                                    QStringLiteral("已跳过"), m_appLanguage))));
    updateRuleExecutionStage(RuleExecutionStage::executing, run->id);
    // The overlay redraws meanwhile; no file moves before the batch's record is written.
    continueIn(this, operationBatchRecorded(), [this, run] {
        // Done only now, with snapshot and batch record in place, so a run that ended before this
        // point has not dropped the redo history.
        invalidateRedoHistory();
        runNextRuleExecutionPlan(run);
    });
}

// Advances to the next plan that may run, starts it and returns; continueRuleExecutionAfterLedger
// calls back in with index moved on. Plans that may not run are logged as skipped inside the loop.
// If plan 0 failed for a file and plan 1 is that file's next step, plan 1 is skipped and plan 2,
// for another file, is started in the same call.
void ZavikStore::runNextRuleExecutionPlan(std::shared_ptr<RuleExecutionRun> run)
{
    for (; run->index < run->executable.size(); ++run->index) {
        if (run->cancellation.isCancelled()) {
            completeCancelledRuleExecution(run->snapshot.id, run->id, run->remainingPlans());
            return run->done.finish();
        }
        const OrganizationPlan &plan = run->executable[run->index];
        const bool afterFailure = run->failedFileIDs.contains(plan.file.id);
        if (!afterFailure && !run->landing.followsUnmadeStep(plan)) {
            setRuleExecutionItemStatus(plan.id, RuleExecutionItemStatus::running());
            // Gives the running status a chance to show and a cancel a chance to arrive, which is
            // why applyRuleExecutionPlan checks the token again.
            yieldThen([this, run] { applyRuleExecutionPlan(run); });
            return;
        }
        const QString reason = afterFailure
                                   ? ZavikLocalizer::phrase(QStringLiteral("前序动作失败，未继续执行"), m_appLanguage)
                                   : engine::earlierStepHoldReason(m_appLanguage);
        setRuleExecutionItemStatus(plan.id, RuleExecutionItemStatus::skipped(reason));
        recordOperationLogs({unstartedLog(plan, OperationLogOutcome::skipped, reason, run->id, m_dependencies.now())},
                            OperationExecutionOrigin::manual, run->id);
    }
    // Reached when the list is used up, and at once when it was empty: such a run still closes its
    // batch, with counts of zero.
    updateRuleExecutionStage(RuleExecutionStage::writingLogs, run->id);
    yieldThen([this, run] { finishRuleExecutionRun(run); });
}

void ZavikStore::applyRuleExecutionPlan(std::shared_ptr<RuleExecutionRun> run)
{
    const OrganizationPlan &planned = run->executable[run->index];
    if (run->cancellation.isCancelled()) {
        // This item already shows as running, so its status is set back here. index has not moved,
        // so remainingPlans() still includes the plan and it gets its interrupted log with the
        // others.
        setRuleExecutionItemStatus(planned.id, RuleExecutionItemStatus::skipped(ZavikLocalizer::phrase(
                                                   QStringLiteral("已中断，未开始执行"), m_appLanguage)));
        completeCancelledRuleExecution(run->snapshot.id, run->id, run->remainingPlans());
        return run->done.finish();
    }
    // An earlier step of this file may have landed under another name than planned: act where it is.
    const OrganizationPlan plan = run->landing.follow(planned);
    // From here on plan holds the followed paths, while planned keeps the ID and source under
    // which the session and the run know the step.
    run->landing.begin(plan);
    // Must start before the file is touched, or the change could be taken for one from outside.
    // Every branch of takeRuleExecutionResult ends it again.
    beginSuppressingSelfGeneratedEvents(plan);
    continueIn(this, applyExecutionPlanInBackground(plan, run->snapshot.id, run->id),
               [this, run, plan](ExecutionResult result) {
                   // Handles the outcome and hands over its logs first, so that the wait below
                   // covers them. A success is only carried along, not shown yet.
                   std::optional<RuleExecutionItemStatus> succeeded =
                       takeRuleExecutionResult(run, plan, std::move(result));
                   // The next file is touched only once this one's logs are in the ledger: a crash then loses at
                   // most the log of the file under way, which the snapshot still names.
                   continueIn(this, ledgerWritesSettled(), [this, run, succeeded = std::move(succeeded)] {
                       continueRuleExecutionAfterLedger(run, succeeded);
                   });
               });
}

// Decides, once the ledger has settled, whether the run goes on. index still points at the plan
// just applied, which finds its item again.
void ZavikStore::continueRuleExecutionAfterLedger(std::shared_ptr<RuleExecutionRun> run,
                                                  std::optional<RuleExecutionItemStatus> succeeded)
{
    const OrganizationPlan &planned = run->executable[run->index];
    if (!ledgerRefusedLogOfBatch(run->id)) {
        if (succeeded) setRuleExecutionItemStatus(planned.id, *succeeded);
        // The one place where a plan that ran is left behind; the loop itself moves past skipped
        // plans only.
        ++run->index;
        return runNextRuleExecutionPlan(run);
    }
    // A file the ledger could not record goes back where it was; the files after it are not touched.
    continueIn(this, putBackUnrecordedOperations(run->id),
               [this, run, succeeded = std::move(succeeded)](const QList<OperationLog> &putBack) {
                   const OrganizationPlan &planned = run->executable[run->index];
                   if (!putBack.isEmpty()) {
                       // The source was noted as succeeded before the ledger had answered. Left
                       // in, it would make finishRuleExecutionRun drop the plan of a file that is
                       // back in its old place.
                       run->succeededSources.remove(standardizedFileURL(planned.sourceURL));
                       setRuleExecutionItemStatus(planned.id, RuleExecutionItemStatus::failed(
                                                                  putBack.last().errorMessage.value_or(QString())));
                   } else if (succeeded) {
                       // Nothing was put back, so the step's success stands and is shown, though
                       // the run stops all the same.
                       setRuleExecutionItemStatus(planned.id, *succeeded);
                   }
                   stopRuleExecutionForLedger(run);
               });
}

// The files after one whose log the ledger refused would move with no record to undo them by, so they are
// left with a log that says why.
void ZavikStore::stopRuleExecutionForLedger(std::shared_ptr<RuleExecutionRun> run)
{
    const QString reason = ledgerStoppedReason();
    QList<OperationLog> skipped;
    // Starts one past index, because the plan at index already has its outcome: with six plans and
    // index 2, plans 3, 4 and 5 are logged as skipped.
    for (qsizetype later = run->index + 1; later < run->executable.size(); ++later) {
        const OrganizationPlan &plan = run->executable[later];
        setRuleExecutionItemStatus(plan.id, RuleExecutionItemStatus::skipped(reason));
        skipped.append(unstartedLog(plan, OperationLogOutcome::skipped, reason, run->id, m_dependencies.now()));
    }
    recordOperationLogs(skipped, OperationExecutionOrigin::manual, run->id);
    run->stoppedByLedger = true;
    // Marks the list as used up, so that remainingPlans() is empty from here on.
    run->index = run->executable.size();
    updateRuleExecutionStage(RuleExecutionStage::writingLogs, run->id);
    yieldThen([this, run] { finishRuleExecutionRun(run); });
}

// Turns one plan's result into logs, item status and notes for later steps. Success is returned
// for the caller to show after the ledger has settled; other outcomes set their status here and
// return nothing.
std::optional<RuleExecutionItemStatus> ZavikStore::takeRuleExecutionResult(std::shared_ptr<RuleExecutionRun> run,
                                                                           const OrganizationPlan &plan,
                                                                           ExecutionResult result)
{
    const OrganizationPlan &planned = run->executable[run->index];
    const QList<QUrl> paths{plan.sourceURL, plan.destinationURL};
    const auto fail = [&](const QString &text) {
        // Makes the loop skip the later steps of the same file.
        run->failedFileIDs.insert(planned.file.id);
        setRuleExecutionItemStatus(planned.id, RuleExecutionItemStatus::failed(text));
        endSuppressingSelfGeneratedEvents(paths, {plan.destinationURL});
    };
    // Must come before the general failure branch, which would count the file as failed and log it
    // so. Here the log says interrupted and the file ID stays out of failedFileIDs.
    if (!result && result.error().isAbandoned()) {
        // Given up as the program quits: the file is where it was, as one not begun.
        const QString reason = ZavikLocalizer::phrase(QStringLiteral("已中断，未开始执行"), m_appLanguage);
        setRuleExecutionItemStatus(planned.id, RuleExecutionItemStatus::skipped(reason));
        // The file has not moved, so its source is passed here; after a success it is the place
        // where the file landed.
        endSuppressingSelfGeneratedEvents(paths, {plan.sourceURL});
        recordOperationLogs({unstartedLog(plan, OperationLogOutcome::interrupted, reason, run->id, m_dependencies.now())},
                            OperationExecutionOrigin::manual, run->id);
        return std::nullopt;
    }
    if (!result) {
        const QString text = result.error().localizedDescription(m_appLanguage);
        fail(text);
        recordOperationLogs({execution::failedOperationLog(plan, text, run->id)}, OperationExecutionOrigin::manual,
                            run->id);
        return std::nullopt;
    }
    const QList<OperationLog> logs = *result;
    // Recorded before the outcome is verified. If verification fails, these logs are amended
    // rather than joined by new ones.
    recordOperationLogs(logs, OperationExecutionOrigin::manual, run->id);
    // Another run made this copy or archive moments ago: done, by nobody here. The plan leaves the queue. A
    // copy that would have been the file itself made nothing either: the landing tells the steps after it.
    if (!logs.isEmpty() && logs.last().outcome == OperationLogOutcome::skipped) {
        run->landing.note(planned, logs);
        run->succeededSources.insert(standardizedFileURL(planned.sourceURL));
        setRuleExecutionItemStatus(planned.id,
                                   RuleExecutionItemStatus::skipped(logs.last().errorMessage.value_or(QString())));
        endSuppressingSelfGeneratedEvents(paths, {plan.destinationURL});
        return std::nullopt;
    }
    // A result without an error is not enough: the outcome is checked against the plan and its
    // logs before the step counts as done.
    if (auto verified = verifyExecutionOutcome(plan, logs); !verified) {
        const QString text = verified.error().localizedDescription;
        fail(text);
        // With no logs there is nothing to amend, so the failure gets a log of its own.
        if (logs.isEmpty()) {
            recordOperationLogs({execution::failedOperationLog(plan, text, run->id)},
                                OperationExecutionOrigin::manual, run->id);
            return std::nullopt;
        }
        QList<OperationLog> amended = execution::amendedOperationLogs(logs, text);
        for (OperationLog &log : amended) {
            // Origin and batch were given to recordOperationLogs beside the logs, so the amended
            // copies are given them here. A batch ID already present is kept.
            log.executionOrigin = OperationExecutionOrigin::manual;
            if (!log.executionBatchID) log.executionBatchID = run->id;
        }
        amendOperationLogs(amended);
        return std::nullopt;
    }
    // Noted under the planned step, so that the file's next step can be led to the place it really
    // reached.
    run->landing.note(planned, logs);
    run->succeededSources.insert(standardizedFileURL(planned.sourceURL));
    // The last log knows the final name. If a plan aimed at a.pdf and its log says a 2.pdf, the
    // item shows a 2.pdf; without logs the plan's destination is used.
    const QUrl landed = logs.isEmpty() ? plan.destinationURL : logs.last().destinationURL;
    endSuppressingSelfGeneratedEvents(paths, {landed});
    return RuleExecutionItemStatus::succeeded(landed.fileName());
}

// Closes a run that was not cancelled: clears done plans from the queue, settles the session, then
// the batch, and tells the user.
void ZavikStore::finishRuleExecutionRun(std::shared_ptr<RuleExecutionRun> run)
{
    if (!run->succeededSources.isEmpty()) {
        // Starts from the queue as it is now, not as it was when the run began, so changes made to
        // it meanwhile are kept.
        QList<OrganizationPlan> remaining = m_plans;
        remaining.removeIf([run](const OrganizationPlan &plan) {
            return run->succeededSources.contains(standardizedFileURL(plan.sourceURL));
        });
        if (remaining.size() != m_plans.size()) setPlans(std::move(remaining));
    }
    // Has to precede the counting below, which reads the session's items and totals.
    flushRuleExecutionItemStatuses();
    qint64 succeeded = 0;
    qint64 failed = 0;
    // The batch counts steps, as its logs do; the user is told of files, each once however many of its
    // pipeline's steps were done.
    qint64 organizedFiles = 0;
    RuleExecutionFileCounts fileCounts;
    updateRuleExecutionSession(run->id, [&](RuleExecutionSession &session) {
        succeeded = session.successCount;
        failed = session.failedCount;
        fileCounts = RuleExecutionFileCounts::of(session.items);
        // Step totals and file totals differ: a file whose move and tag steps both succeeded adds
        // 2 to the success count but is one organized file.
        QSet<QUuid> succeededPlans;
        for (const RuleExecutionItem &item : std::as_const(session.items))
            if (item.status.kind() == RuleExecutionItemStatus::Kind::succeeded) succeededPlans.insert(item.planID);
        organizedFiles = organizedFileCount(
            run->executable, [&succeededPlans](const OrganizationPlan &plan) { return succeededPlans.contains(plan.id); });
        // A ledger stop counts as an issue even with no failed step, since the plans after it were
        // left undone.
        session.stage = failed > 0 || run->stoppedByLedger ? RuleExecutionStage::completedWithIssues
                                                           : RuleExecutionStage::completed;
        session.canUndo = succeeded > 0;
    });
    // Asked before the failed count, so that a run with both problems gives the ledger as the
    // reason on its batch.
    if (run->stoppedByLedger) {
        m_batchesStoppedForLedger.remove(run->id);
        // The ledger's own error stays in lastError until the user dismisses it.
        updateOperationBatch(run->id,
                             succeeded > 0 ? OperationBatchStatus::partialFailed : OperationBatchStatus::failed,
                             succeeded, failed, std::nullopt, ledgerStoppedReason());
        setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("规则执行已停止 · 已完成 %d 个文件"), m_appLanguage,
                                                {organizedFiles}));
    } else if (failed > 0) {
        const QString issue =
            ZavikLocalizer::phrase(QStringLiteral("部分文件执行失败，请在执行面板中查看原因。"), m_appLanguage);
        updateOperationBatch(run->id, OperationBatchStatus::partialFailed, succeeded, failed, std::nullopt, issue);
        // In files, as the run's panel counts them.
        setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("规则执行完成：成功 %d，失败 %d"), m_appLanguage,
                                                {fileCounts.succeeded, fileCounts.failed}));
        setLastError(issue);
    } else {
        updateOperationBatch(run->id, OperationBatchStatus::completed, succeeded, failed, std::nullopt, std::nullopt);
        setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("规则执行完成：已处理 %d 个文件"), m_appLanguage,
                                                {organizedFiles}));
        // An error shown now belongs to something else (another batch, the ledger, a save): it stays.
    }
    // Offered after a run with failures or a ledger stop too, as long as at least one file was
    // organized.
    if (organizedFiles >= 1) showUndoToast(organizedFiles, run->snapshot.id, OperationExecutionOrigin::manual);
    scanAll(ScanTrigger::stateRefresh);
    // Comes last, so that whoever waits on the run finds queue, session and batch already brought
    // up to date.
    run->done.finish();
}

// Closes a run cancelled after its batch was opened. The plans handed in have not begun and get
// interrupted logs; those done before keep theirs and can still be undone. The caller finishes the
// run's promise afterwards.
void ZavikStore::completeCancelledRuleExecution(const QUuid &snapshotID, const QUuid &executionBatchID,
                                                const QList<OrganizationPlan> &remainingPlans)
{
    verifyStoreThread("completeCancelledRuleExecution");
    const QString reason = ZavikLocalizer::phrase(QStringLiteral("已中断，未开始执行"), m_appLanguage);
    QList<OperationLog> interrupted;
    for (const OrganizationPlan &plan : remainingPlans)
        interrupted.append(
            unstartedLog(plan, OperationLogOutcome::interrupted, reason, executionBatchID, m_dependencies.now()));
    recordOperationLogs(interrupted, OperationExecutionOrigin::manual, executionBatchID);

    // Tells whether the session is still this run's. If so, its counts are used; if another has
    // taken its place, the completed steps are counted from the batch's logs instead.
    const bool heldSession = markRuleExecutionCancelled(executionBatchID);
    const qint64 completed =
        heldSession ? m_ruleExecutionSession->successCount : operationLogCounts(executionBatchID).completed;
    const qint64 failed = heldSession ? m_ruleExecutionSession->failedCount : 0;
    const qint64 organizedFiles = organizedItemsOfBatch(executionBatchID);
    // The batch is closed as interrupted either way; only the reason tells a quit from the user's
    // own cancel.
    updateOperationBatch(executionBatchID, OperationBatchStatus::interrupted, completed, failed, std::nullopt,
                         isQuitting()
                             ? quitStoppedReason()
                             : ZavikLocalizer::phrase(QStringLiteral("用户中断了本次规则执行。"), m_appLanguage));
    setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("规则执行已中断 · 已完成 %d 个文件"), m_appLanguage,
                                            {organizedFiles}));
    if (organizedFiles >= 1) showUndoToast(organizedFiles, snapshotID, OperationExecutionOrigin::manual);
    saveState();
}

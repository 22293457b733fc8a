#include "store/zavik_store.h"

#include "engine/held_pipeline_steps.h"
#include "execution/execution_preparation.h"
#include "model/zavik_localizer.h"
#include "store/background_source.h"
#include "store/blocked_plans.h"
#include "store/organized_item_count.h"
#include "store/when_finished.h"

using namespace zavik;

namespace {

const QString busyPhrase = QStringLiteral("正在执行整理，请稍后。");
const QString onlyBlockedPhrase = QStringLiteral("所选 Dry Run 只包含受保护的项目文件，未执行任何动作。");
const QString nothingExecutablePhrase = QStringLiteral("所选 Dry Run 没有可执行项目。");
const QString onlyNewFolderPhrase = QStringLiteral(
    "未执行任何动作：所选方案都位于不到一天前新建、尚未确认的文件夹中。在方案所在行取消勾选“%@”即可执行。");
const QString applyingPhrase = QStringLiteral("正在整理 %d 个文件…");
const QString appliedPhrase = QStringLiteral("已整理 %d 个文件 · 已创建快照 %@");
const QString stoppedPhrase = QStringLiteral("整理已停止 · 已整理 %d 个文件");
const QString waitingForEarlierStepPhrase = QStringLiteral(
    "未执行任何动作：所选步骤都在等待同一文件的前一步，而那一步未被选中或已不在复查队列中。请一并选中前一步，或刷新复查队列。");
const QString noPlanPhrase = QStringLiteral("“%@”当前没有可执行的整理方案");
const QString ruleGonePhrase = QStringLiteral("这条规则已被删除，Dry Run 的结果没有执行。");

// Why nothing of the chosen plans ran, and whether that is a failure. When each only waits for an earlier
// step of its file that was not chosen, there is nothing to run (no project file is among them); asked
// from the review queue (`fromQueue`), where the step may also have been taken out, nothing failed: the
// queue did as asked, and the line says which step to add. When the new-folder guard held them all (each
// held plan by the guard or with an earlier step it held), that and the way on (the release on the plan's
// row); else the general line.
struct NothingRun {
    QString text;
    bool isFailure = true;
};

NothingRun nothingRun(const QList<OrganizationPlan> &held, const QString &otherwise, ZavikLanguage language,
                      bool fromQueue)
{
    const auto byGuard = [](const OrganizationPlan &plan) { return plan.isHeldBy(OrganizationPlanBlockKind::newFolder); };
    const auto withEarlierStep = [](const OrganizationPlan &plan) {
        return plan.isHeldBy(OrganizationPlanBlockKind::earlierStep);
    };
    const auto withGuard = [&](const OrganizationPlan &plan) { return byGuard(plan) || withEarlierStep(plan); };
    if (std::ranges::all_of(held, withEarlierStep))
        return fromQueue ? NothingRun{ZavikLocalizer::phrase(waitingForEarlierStepPhrase, language), false}
                         : NothingRun{ZavikLocalizer::phrase(nothingExecutablePhrase, language)};
    if (!std::ranges::any_of(held, byGuard) || !std::ranges::all_of(held, withGuard))
        return {ZavikLocalizer::phrase(otherwise, language)};
    return {ZavikLocalizer::phrase(onlyNewFolderPhrase, language, {zavik::execution::newFolderHoldReason(language)})};
}

// Of the review queue's run: a failure as an alert; nothing run as asked on the status line.
void reportNothingRun(ZavikStore &store, const QList<OrganizationPlan> &held, const QString &otherwise)
{
    const NothingRun why = nothingRun(held, otherwise, store.appLanguage(), true);
    if (why.isFailure)
        store.setLastError(why.text);
    else
        store.setStatusMessage(why.text);
}

// The snapshot as the status line names it: the first group of its identifier, as the history shows it.
QString shortSnapshotName(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).left(8).toUpper();
}

} // namespace

void ZavikStore::requestApplyCurrentPlans(std::optional<int> limit)
{
    verifyStoreThread("requestApplyCurrentPlans");
    setPendingApplyLimit(limit);
    setIsConfirmingApply(true);
}

void ZavikStore::confirmPendingApply()
{
    verifyStoreThread("confirmPendingApply");
    applyCurrentPlans(m_pendingApplyLimit);
    setPendingApplyLimit(std::nullopt);
    setIsConfirmingApply(false);
}

void ZavikStore::applyCurrentPlans(std::optional<int> limit)
{
    verifyStoreThread("applyCurrentPlans");
    if (!limit || *limit >= m_plans.size()) return applyPlansInternal(m_plans);
    applyPlansInternal(m_plans.first(std::max(*limit, 0)));
}

void ZavikStore::applyPlansInternal(const QList<OrganizationPlan> &plans)
{
    verifyStoreThread("applyPlansInternal");
    if (isQuitting()) return;
    if (m_isApplyingPlans) {
        setStatusMessage(ZavikLocalizer::phrase(busyPhrase, m_appLanguage));
        return;
    }
    if (plans.isEmpty()) return;
    const QList<OrganizationPlan> unblocked = unblockedPlans(plans);
    if (unblocked.isEmpty()) return reportNothingRun(*this, plans, onlyBlockedPhrase);
    // Preparation runs off the GUI thread: the guard is held from here, so that a second press meanwhile
    // is refused instead of preparing the same plans twice.
    setIsApplyingPlans(true);
    const QUuid batchID = QUuid::createUuid();
    whenFinished(this, prepareExecutionPlans(unblocked, PlanConflictDetector::Strategy::autoRename),
                 [this, batchID](const PreparedExecutionPlans &prepared) {
                     if (prepared.executable.isEmpty()) {
                         setIsApplyingPlans(false);
                         return reportNothingRun(*this, prepared.skipped, nothingExecutablePhrase);
                     }
                     whenFinished(this, createSnapshotInBackground(prepared.executable),
                                  [this, batchID, prepared](const Persisted<OperationSnapshot> &snapshot) {
                                      startPreparedPlanApply(batchID, prepared, snapshot);
                                  });
                 });
}

void ZavikStore::startPreparedPlanApply(const QUuid &batchID, const PreparedExecutionPlans &prepared,
                                        const Persisted<OperationSnapshot> &snapshot)
{
    if (!snapshot) {
        setIsApplyingPlans(false);
        setLastError(snapshot.error().description());
        return;
    }
    const qsizetype count = prepared.executable.size();
    beginOperationBatch(batchID, snapshot->id, OperationExecutionOrigin::manual, count, prepared.skipped);
    invalidateRedoHistory();
    setIsApplyingPlans(true);
    showStatusProgress(
        StatusLine::Work::apply,
        ZavikLocalizer::phrase(applyingPhrase, m_appLanguage, {qlonglong(organizedFileCount(prepared.executable))}));

    if (m_currentPlanApplyTask) m_currentPlanApplyTask->cancel();
    // The generation tells a replaced application's end not to clear what its successor set.
    const quint64 generation = ++m_currentPlanApplyGeneration;
    const StoreTask<> task;
    m_currentPlanApplyTask = task;
    const QFuture<void> finished = finishCurrentPlanApply(prepared.executable, *snapshot, batchID);
    whenFinished(this, finished, [this, generation] {
        if (generation != m_currentPlanApplyGeneration) return;
        setIsApplyingPlans(false);
        endStatusProgress(StatusLine::Work::apply);
        m_currentPlanApplyTask.reset();
    });
    if (m_currentPlanApplyTask && generation == m_currentPlanApplyGeneration) m_currentPlanApplyTask->future = finished;
}

QFuture<ZavikStore::ExecutionResult> ZavikStore::applyPreparedBatch(const QList<OrganizationPlan> &plans,
                                                                    const QUuid &snapshotID,
                                                                    const QUuid &executionBatchID,
                                                                    OperationExecutionOrigin origin)
{
    if (plans.isEmpty()) return QtFuture::makeReadyFuture(ExecutionResult(QList<OperationLog>()));
    return applyPlansByExecutionRoute(plans, snapshotID, executionBatchID, origin);
}

QString ZavikStore::closeFailedBatch(const QUuid &executionBatchID, const ExecutionFailure &failure,
                                     qint64 leastFailed)
{
    // What was applied before the failure stays applied, recorded and undoable.
    const OperationLogOutcomeCounts counts = operationLogCounts(executionBatchID);
    const QString description = failure.localizedDescription(m_appLanguage);
    updateOperationBatch(executionBatchID,
                         counts.completed > 0 ? OperationBatchStatus::partialFailed : OperationBatchStatus::failed,
                         counts.completed, std::max<qint64>(counts.failed, leastFailed), std::nullopt, description);
    return description;
}

bool ZavikStore::closeStoppedBatch(const QUuid &executionBatchID)
{
    // Counted only for a batch that was stopped: the count walks the whole history.
    if (ledgerRefusedLogOfBatch(executionBatchID)) {
        const OperationLogOutcomeCounts counts = operationLogCounts(executionBatchID);
        m_batchesStoppedForLedger.remove(executionBatchID);
        m_batchesStoppedForQuit.remove(executionBatchID);
        updateOperationBatch(executionBatchID,
                             counts.completed > 0 ? OperationBatchStatus::partialFailed : OperationBatchStatus::failed,
                             counts.completed, counts.failed, std::nullopt, ledgerStoppedReason());
        return true;
    }
    if (!m_batchesStoppedForQuit.remove(executionBatchID)) return false;
    const OperationLogOutcomeCounts counts = operationLogCounts(executionBatchID);
    updateOperationBatch(executionBatchID, OperationBatchStatus::interrupted, counts.completed, counts.failed,
                         std::nullopt, quitStoppedReason());
    return true;
}

void ZavikStore::showOrganizingStopped(const QUuid &executionBatchID)
{
    // The batch counts steps; the user is told of files, each once however many of its steps were done,
    // all of the run's, not only those the history still holds.
    setStatusMessage(ZavikLocalizer::phrase(stoppedPhrase, m_appLanguage,
                                            {qlonglong(organizedItemsOfBatch(executionBatchID))}));
}

QFuture<void> ZavikStore::finishCurrentPlanApply(const QList<OrganizationPlan> &preparedPlans,
                                                 const OperationSnapshot &snapshot, const QUuid &executionBatchID)
{
    verifyStoreThread("finishCurrentPlanApply");
    const auto done = startedPromise();
    QFuture<ExecutionResult> applied =
        applyPreparedBatch(preparedPlans, snapshot.id, executionBatchID, OperationExecutionOrigin::manual);
    whenFinished(this, applied, [this, done, snapshotID = snapshot.id, executionBatchID,
                                 preparedPlans](ExecutionResult result) {
        // The staged plans and the toast are left as they are; the status line says the batch stopped. A stop
        // for the ledger keeps the ledger's own error shown.
        const bool stopped = result && closeStoppedBatch(executionBatchID);
        if (!result) setLastError(closeFailedBatch(executionBatchID, result.error(), 0));
        if (!result || stopped) {
            showOrganizingStopped(executionBatchID);
        } else {
            const QList<OperationLog> completed = completedLogs(*result);
            updateOperationBatch(executionBatchID, OperationBatchStatus::completed, completed.size(), 0,
                                 std::nullopt, std::nullopt);
            // The batch counts steps; the user is told of files, each once however many steps acted on it.
            const qlonglong files = organizedFileCount(preparedPlans, completed);
            setStatusMessage(
                ZavikLocalizer::phrase(appliedPhrase, m_appLanguage, {files, shortSnapshotName(snapshotID)}));
            // An error shown now belongs to something else (another batch, the ledger, a save): it stays.
            showUndoToast(files, snapshotID, OperationExecutionOrigin::manual);
            // The rescan rebuilds the files and, through them, the staged plans.
            scanAll(ScanTrigger::stateRefresh);
        }
        done->finish();
    });
    return done->future();
}

void ZavikStore::executeDryRunPlans(const QUuid &ruleID, const QList<OrganizationPlan> &plans,
                                    PlanConflictDetector::Strategy conflictStrategy)
{
    verifyStoreThread("executeDryRunPlans");
    const auto rule = std::ranges::find(std::as_const(m_rules), ruleID, &OrganizationRule::id);
    // The panel that asked has closed by now, so a rule deleted meanwhile must not pass in silence.
    if (rule == m_rules.cend()) return setLastError(ZavikLocalizer::phrase(ruleGonePhrase, m_appLanguage));
    if (m_ruleExecutionSession && m_ruleExecutionSession->stage < RuleExecutionStage::completed) return;
    if (plans.isEmpty()) {
        setStatusMessage(ZavikLocalizer::phrase(noPlanPhrase, m_appLanguage, {rule->name}));
        return;
    }
    if (std::ranges::all_of(plans, &OrganizationPlan::isBlocked)) {
        setLastError(nothingRun(plans, onlyBlockedPhrase, m_appLanguage, false).text);
        return;
    }
    const OrganizationRule found = *rule;
    // The whole list, blocked plans too: the run shows them as skipped.
    setPlans(plans);
    setOrganizeShowsFirstTen(false);
    runRuleExecution(found, plans, conflictStrategy);
}

void ZavikStore::removePlans(const QSet<QUuid> &ids)
{
    verifyStoreThread("removePlans");
    if (ids.isEmpty()) return;
    // A later step of a removed step's pipeline was planned where that step would have put the file: it
    // stays, held with it, instead of acting on whatever lies there.
    // One change, told even when nothing matched: the page empties its selection on it.
    m_plans = zavik::engine::keptWithEarlierSteps(
        m_plans, [&ids](const OrganizationPlan &plan) { return !ids.contains(plan.id); }, m_appLanguage);
    // A selection the user took every plan of is done with: the next refresh shows the watched folders.
    if (m_plans.isEmpty()) endStagedSelection();
    Q_EMIT plansChanged();
    saveState();
}

void ZavikStore::openRuleExecutionLogs()
{
    verifyStoreThread("openRuleExecutionLogs");
    setStatusDashboardTab(StatusDashboardTab::history);
    setHistoryFilter(OperationHistoryFilter::all);
    setSelectedSection(AppSection::history);
}

void ZavikStore::undoLastRuleExecution()
{
    verifyStoreThread("undoLastRuleExecution");
    // The run's own transaction, found by its snapshot: a background application that finished after it
    // recorded a newer one, which "undo last" would take instead.
    if (!m_ruleExecutionSession || !m_ruleExecutionSession->snapshotID) return;
    QList<OperationLog> transaction = latestUndoTransaction(m_logs, *m_ruleExecutionSession->snapshotID);
    if (transaction.isEmpty() || m_isUndoRedoInFlight) return;
    startUndoRedo(std::move(transaction), false, UndoRedoScope{false, *m_ruleExecutionSession->snapshotID});
    flushRuleExecutionItemStatuses();
    if (!m_ruleExecutionSession) return;
    RuleExecutionSession session = *m_ruleExecutionSession;
    session.canUndo = false;
    setRuleExecutionSession(std::move(session));
}

/*
 * Keeps the progress record of a rule run in one optional session, which is changed by copying it,
 * editing the copy and handing it back through setRuleExecutionSession. A run starts with items
 * built from its plans. Item statuses then gather in a pending map keyed by plan identifier, and a
 * delayed flush folds them into the items and counters. Stage changes, closing, clearing and
 * cancelling flush first, so that they act on up-to-date counts.
 */
#include "store/zavik_store.h"

#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"

using namespace zavik;

namespace {

// Relies on the declaration order of RuleExecutionStage: a stage placed before completed counts as
// running, so moving or inserting stages changes what can be cancelled or closed. No session
// counts as not running.
bool isInProgress(const std::optional<RuleExecutionSession> &session)
{
    return session && session->stage < RuleExecutionStage::completed;
}

// Both paths are split for display: /in/a.pdf going to /out/Docs/a.pdf gives file name a.pdf,
// source path /in and destination name Docs, the folder rather than the file.
RuleExecutionItem itemOfPlan(const OrganizationPlan &plan)
{
    RuleExecutionItem item;
    // The flush finds an item again by this identifier.
    item.planID = plan.id;
    item.fileID = plan.file.id;
    const QString source = urlPath(plan.sourceURL);
    item.fileName = lastPathComponent(source);
    item.sourcePath = parentPath(source);
    item.destinationName = lastPathComponent(parentPath(urlPath(plan.destinationURL)));
    item.actionName = rawValue(plan.actionKind);
    return item;
}

using StatusKind = RuleExecutionItemStatus::Kind;

} // namespace

QList<RuleExecutionItem> ZavikStore::ruleExecutionItems(const QList<OrganizationPlan> &plans)
{
    QList<RuleExecutionItem> items;
    items.reserve(plans.size());
    for (const OrganizationPlan &plan : plans)
        items.append(itemOfPlan(plan));
    return items;
}

void ZavikStore::beginRuleExecutionSession(const QUuid &id, const OrganizationRule &rule,
                                           const QList<OrganizationPlan> &selectedPlans)
{
    verifyStoreThread("beginRuleExecutionSession");
    RuleExecutionSession session;
    session.id = id;
    session.ruleName =
        rule.name.isEmpty() ? ZavikLocalizer::phrase(QStringLiteral("未命名规则"), m_appLanguage) : rule.name;
    session.actionName = RuleExecutionSession::actionNameFor(rule);
    session.startedAt = m_dependencies.now();
    session.items = ruleExecutionItems(selectedPlans);
    setRuleExecutionSession(std::move(session));
}

// Returns false when the session is gone or belongs to another run, so a late call from an earlier
// run cannot alter the current one. Pending statuses are not folded in here: a caller whose change
// reads the counters must flush before.
bool ZavikStore::updateRuleExecutionSession(const QUuid &id,
                                            const std::function<void(RuleExecutionSession &)> &change)
{
    if (!m_ruleExecutionSession || m_ruleExecutionSession->id != id) return false;
    RuleExecutionSession session = *m_ruleExecutionSession;
    change(session);
    setRuleExecutionSession(std::move(session));
    return true;
}

void ZavikStore::updateRuleExecutionStage(RuleExecutionStage stage, const QUuid &sessionID)
{
    verifyStoreThread("updateRuleExecutionStage");
    // The statuses that came before the stage are shown with it, never after it.
    flushRuleExecutionItemStatuses();
    updateRuleExecutionSession(sessionID, [stage](RuleExecutionSession &session) { session.stage = stage; });
}

void ZavikStore::setRuleExecutionItemStatus(const QUuid &planID, const RuleExecutionItemStatus &status)
{
    verifyStoreThread("setRuleExecutionItemStatus");
    if (!m_ruleExecutionSession) return;
    // A later status for the same plan replaces the waiting one, so a flush sees one status per
    // plan.
    m_pendingRuleExecutionItemStatuses.insert(planID, status);
    scheduleRuleExecutionStatusFlush();
}

// One window per burst: later statuses join the waiting flush instead of pushing it back.
void ZavikStore::scheduleRuleExecutionStatusFlush()
{
    if (m_ruleExecutionStatusFlushTask) return;
    startDelayedTask(m_ruleExecutionStatusFlushTask, m_ruleExecutionStatusFlushTimer, ruleExecutionStatusFlushDelay,
                     [this] { flushRuleExecutionItemStatuses(); });
}

void ZavikStore::flushRuleExecutionItemStatuses()
{
    verifyStoreThread("flushRuleExecutionItemStatuses");
    // A flush called early also takes the place of the waiting one. The handle must be reset,
    // since scheduling does nothing while it is set.
    if (m_ruleExecutionStatusFlushTask) {
        m_ruleExecutionStatusFlushTask->cancel();
        m_ruleExecutionStatusFlushTask.reset();
    }
    if (m_ruleExecutionStatusFlushTimer) m_ruleExecutionStatusFlushTimer->stop();
    if (m_pendingRuleExecutionItemStatuses.isEmpty()) return;
    // Emptied before the session is checked: statuses that arrive with no session left are dropped
    // instead of staying for the next run.
    const QHash<QUuid, RuleExecutionItemStatus> statuses = std::exchange(m_pendingRuleExecutionItemStatuses, {});
    if (!m_ruleExecutionSession) return;

    RuleExecutionSession session = *m_ruleExecutionSession;
    for (auto pending = statuses.cbegin(); pending != statuses.cend(); ++pending) {
        const auto item = std::ranges::find(session.items, pending.key(), &RuleExecutionItem::planID);
        // A status for a plan that is not in this session is ignored.
        if (item == session.items.end()) continue;
        const StatusKind before = item->status.kind();
        const StatusKind after = pending->kind();
        item->status = *pending;
        // Only the newest status of a window is seen, so each counter looks at where the item came from. A
        // step under way is not processed: a long transfer would fill the bar before it has ended.
        if (!RuleExecutionItemStatus::hasEnded(before) && RuleExecutionItemStatus::hasEnded(after))
            ++session.processedCount;
        // Comparing with the status before keeps repeats out: pending to succeeded adds one,
        // succeeded sent again in a later window adds none.
        if (after == StatusKind::succeeded && before != StatusKind::succeeded) ++session.successCount;
        if (after == StatusKind::failed && before != StatusKind::failed) ++session.failedCount;
    }
    setRuleExecutionSession(std::move(session));
}

// Only asks the task to stop and says so. The session keeps its stage until
// markRuleExecutionCancelled changes it.
void ZavikStore::cancelRuleExecution()
{
    verifyStoreThread("cancelRuleExecution");
    if (!isInProgress(m_ruleExecutionSession)) return;
    if (m_ruleExecutionTask) m_ruleExecutionTask->cancel();
    showStatusProgress(
        StatusLine::Work::ruleRun,
        ZavikLocalizer::phrase(QStringLiteral("正在停止规则执行，当前文件完成后会中断。"), m_appLanguage));
}

void ZavikStore::closeRuleExecutionSession()
{
    verifyStoreThread("closeRuleExecutionSession");
    if (isInProgress(m_ruleExecutionSession)) return;
    // Empties the pending map and stops the timer, so nothing of this run is left waiting once the
    // session is gone.
    flushRuleExecutionItemStatuses();
    setRuleExecutionSession(std::nullopt);
}

// Unlike closing, this also removes a session still in progress, but only the one with the given
// identifier.
void ZavikStore::clearRuleExecutionSession(const QUuid &id)
{
    verifyStoreThread("clearRuleExecutionSession");
    if (!m_ruleExecutionSession || m_ruleExecutionSession->id != id) return;
    flushRuleExecutionItemStatuses();
    setRuleExecutionSession(std::nullopt);
}

bool ZavikStore::markRuleExecutionCancelled(const QUuid &sessionID)
{
    const QString reason = ZavikLocalizer::phrase(QStringLiteral("已中断，未开始执行"), m_appLanguage);
    // Must come first: an item whose final status is still waiting would look pending below and be
    // marked skipped, and canUndo would miss its success.
    flushRuleExecutionItemStatuses();
    return updateRuleExecutionSession(sessionID, [&reason](RuleExecutionSession &session) {
        session.stage = RuleExecutionStage::cancelled;
        session.canUndo = session.successCount > 0;
        // Items that never started count as processed, so the bar can fill: with five items, two
        // succeeded and three pending, processedCount goes from 2 to 5.
        for (RuleExecutionItem &item : session.items) {
            if (item.status.kind() != StatusKind::pending) continue;
            item.status = RuleExecutionItemStatus::skipped(reason);
            ++session.processedCount;
        }
    });
}

void ZavikStore::completeCancelledRuleExecutionBeforeSnapshot(const QUuid &sessionID)
{
    verifyStoreThread("completeCancelledRuleExecutionBeforeSnapshot");
    markRuleExecutionCancelled(sessionID);
    // The message reports a fixed 0 finished files, so this ending fits only a run stopped before
    // its first file is done.
    setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("规则执行已中断 · 已完成 %d 个文件"), m_appLanguage, {0}));
    saveState();
}

#include "store/zavik_store.h"

#include "model/zavik_localizer.h"
#include "platform/file_manager.h"
#include "store/continue_in.h"
#include "store/new_folder_hold.h"
#include "store/promised_result.h"

#include <QThreadPool>

namespace {

template <typename T> QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return future;
}

} // namespace

void ZavikStore::runUserInitiated(std::function<void()> work)
{
    if (m_dependencies.runUserInitiated) return m_dependencies.runUserInitiated(std::move(work));
    QThreadPool::globalInstance()->start(std::move(work));
}

QFuture<QList<OrganizationPlan>> ZavikStore::stageFreshPlansForDryRun(const QUuid &ruleID, bool forceRefresh)
{
    verifyStoreThread("stageFreshPlansForDryRun");
    auto promise = std::make_shared<QPromise<QList<OrganizationPlan>>>();
    QFuture<QList<OrganizationPlan>> result = promise->future();
    promise->start();
    // Once started a staging runs to its end, unless the program quits; a caller that moved on drops the
    // answer. A quit waits for it.
    ++m_dryRunStagingsUnderWay;
    zavik::whenDone(this, result, [this](const QFuture<QList<OrganizationPlan>> &) { --m_dryRunStagingsUnderWay; });
    zavik::continueIn(this, refreshScannedFilesForRuleDryRunIfNeeded(forceRefresh),
                      [this, ruleID, promise] { stageDryRunPlans(ruleID, promise); });
    return result;
}

void ZavikStore::stageDryRunPlans(const QUuid &ruleID,
                                  const std::shared_ptr<QPromise<QList<OrganizationPlan>>> &promise)
{
    verifyStoreThread("stageFreshPlansForDryRun");
    // The rule may have gone while the folders were rescanned.
    const auto rule = std::ranges::find(m_rules, ruleID, &OrganizationRule::id);
    if (rule == m_rules.cend() || isQuitting()) {
        promise->addResult(QList<OrganizationPlan>());
        promise->finish();
        return;
    }
    const QString ruleName = rule->name;
    zavik::continueIn(
        this,
        promisedResult<QList<OrganizationPlan>>(
            [this](std::function<void()> job) { runUserInitiated(std::move(job)); },
            // Shown as protected, the user's release of a held plan in the panel is the confirmation the run
            // asks for.
            [ruleID, snapshot = planRefreshSnapshot(), now = m_dependencies.now, quitting = m_quitting,
             hold = NewFolderHold{m_appLanguage, m_dependencies.now, m_dependencies.sourceDirectoryCreatedAt, {}}] {
                return hold.applied(buildPlans(ruleID, snapshot, quitting, now));
            }),
        [this, ruleName, promise](QList<OrganizationPlan> plans) {
            // A build cut short by the quit is no Dry Run: the queue and the saved state keep what they held.
            if (isQuitting()) {
                promise->addResult(QList<OrganizationPlan>());
                promise->finish();
                return;
            }
            // Overlapping stagings are not ordered: the one that ends last is what the user sees.
            const qsizetype count = plans.size();
            // The queue shows the rule's plans now, no longer a file-manager selection.
            endStagedSelection();
            setPlans(plans);
            setOrganizeShowsFirstTen(false);
            setStatusMessage(count > 0 ? ZavikLocalizer::phrase(QStringLiteral("已生成“%@”规则的 %d 个 Dry Run 方案"),
                                                                m_appLanguage, {ruleName, count})
                                       : ZavikLocalizer::phrase(QStringLiteral("当前规则没有可预览的整理方案"),
                                                                m_appLanguage));
            saveState();
            promise->addResult(std::move(plans));
            promise->finish();
        });
}

QFuture<QList<OrganizationPlan>> ZavikStore::previewPlansDetached(const OrganizationRule &rule)
{
    verifyStoreThread("previewPlansDetached");
    // Only the id counts: what runs is the rule as the store holds it.
    return promisedResult<QList<OrganizationPlan>>(
        [this](std::function<void()> job) { runUserInitiated(std::move(job)); },
        [ruleID = rule.id, snapshot = planRefreshSnapshot(), now = m_dependencies.now, quitting = m_quitting] {
            // Its run ends before its first file once the program quits: a whole build would be waited for.
            return buildPlans(ruleID, snapshot, quitting, now);
        });
}

QFuture<QList<PlanConflictDetector::Conflict>>
ZavikStore::destinationConflicts(const QList<OrganizationPlan> &plans, PlanConflictDetector::Strategy strategy)
{
    verifyStoreThread("destinationConflicts");
    if (plans.isEmpty()) return readyFuture(QList<PlanConflictDetector::Conflict>());
    // The existence tests read the disk, so they run off the store's thread too.
    return promisedResult<QList<PlanConflictDetector::Conflict>>(
        [this](std::function<void()> job) { runUserInitiated(std::move(job)); },
        [plans, strategy] {
            const zavik::FileManager files;
            return PlanConflictDetector::conflicts(plans, strategy,
                                                   [&files](const QString &path) { return files.fileExists(path); });
        });
}

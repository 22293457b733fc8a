// The rules page's Dry Run layer: opening a rule's preview, staging its plans, and handing the confirmed
// plans to the store's run.

#include "ui/rules/rules_page_controller.h"

#include "model/record_coding.h"
#include "model/rule_display_name.h"
#include "store/when_finished.h"
#include "ui/editor/rule_card_controller.h"

QString RulesPageController::dryRunRuleId() const
{
    return m_dryRunPresentation ? zavik::uuidText(m_dryRunPresentation->ruleID) : QString();
}

void RulesPageController::previewRule(const QString &ruleId)
{
    const auto id = zavik::uuidFromText(ruleId);
    if (!m_store || !id) return;
    const auto rule = std::ranges::find(m_store->rules(), *id, &OrganizationRule::id);
    RuleDryRunPresentation opened;
    opened.ruleID = *id;
    opened.ruleName = ruleDisplayName(rule == m_store->rules().cend() ? QString() : rule->name, m_store->appLanguage());
    opened.generatedAt = QDateTime::currentDateTimeUtc();
    opened.isRefreshing = true;
    // Read once now: a stale scan cache makes the first staging rescan.
    const bool forceRefresh = m_dryRunCalls.dryRunScanCacheNeedsRefresh(*m_store);
    m_dryRunPresentation = opened;
    Q_EMIT dryRunPresentationChanged();
    Q_EMIT layersChanged();
    refreshDryRunPresentation(opened, forceRefresh);
}

void RulesPageController::refreshDryRunPresentation()
{
    if (m_dryRunPresentation) refreshDryRunPresentation(*m_dryRunPresentation, true);
}

void RulesPageController::refreshDryRunPresentation(const RuleDryRunPresentation &presentation, bool forceRefresh)
{
    if (!m_store) return;
    // The list stays on screen while it is refreshed.
    RuleDryRunPresentation refreshing = presentation;
    refreshing.isRefreshing = true;
    m_dryRunPresentation = refreshing;
    Q_EMIT dryRunPresentationChanged();
    Q_EMIT layersChanged();
    const QUuid openingID = presentation.id;
    zavik::whenFinished(
        this, m_dryRunCalls.stageFreshPlansForDryRun(*m_store, presentation.ruleID, forceRefresh),
        [this, openingID](const QList<OrganizationPlan> &plans) {
            // A panel closed or opened for another rule since then takes nothing from this run.
            if (!m_dryRunPresentation || m_dryRunPresentation->id != openingID) return;
            m_dryRunPresentation->generatedAt = QDateTime::currentDateTimeUtc();
            m_dryRunPresentation->plans = plans;
            m_dryRunPresentation->isRefreshing = false;
            Q_EMIT dryRunPresentationChanged();
        },
        [] {});
}

void RulesPageController::closeDryRunPresentation()
{
    if (!m_dryRunPresentation) return;
    m_dryRunPresentation.reset();
    Q_EMIT dryRunPresentationChanged();
    Q_EMIT layersChanged();
}

void RulesPageController::executeDryRun(const QList<OrganizationPlan> &plans, PlanConflictDetector::Strategy strategy)
{
    if (!m_store || !m_dryRunPresentation) return;
    if (RuleCardController::executeDisabledFor(true, m_store->ruleExecutionSession())) return;
    m_dryRunCalls.executeDryRunPlans(*m_store, m_dryRunPresentation->ruleID, plans, strategy);
    closeDryRunPresentation();
}

/*
 * Feeds the Dry Run panel's rows from its state: a change of filter, conflicts, store or language
 * pulls the filtered plans, adds the conflict notes and hands the list to the base model, while
 * skip choices are read from and written to the state directly.
 */
#include "ui/dry_run_plan_list_model.h"

DryRunPlanListModel::DryRunPlanListModel(DryRunPanelState *state, QObject *parent)
    : RulePreviewPlanListModel(parent), m_state(state)
{
    setSkipChoices({[state](const QUuid &id) { return state->isKeptSkipped(id); },
                    [state](const QUuid &id, bool skipped) { state->setProtectedSkipped(id, skipped); }});
    connect(state, &DryRunPanelState::filteredPlansChanged, this, &DryRunPlanListModel::showFilteredPlans);
    connect(state, &DryRunPanelState::skipChoiceChanged, this, &DryRunPlanListModel::refreshSkipChoice);
    // The conflict notes are written in the interface language, so a new language rewrites them.
    connect(this, &RulePreviewPlanListModel::storeChanged, this, [this] {
        // Drop the former store's connection first, or its language changes would keep rewriting
        // these rows.
        disconnect(m_languageConnection);
        if (store())
            m_languageConnection = connect(store(), &ZavikStore::appLanguageChanged, this,
                                           &DryRunPlanListModel::showFilteredPlans);
        showFilteredPlans();
    });
    showFilteredPlans();
}

void DryRunPlanListModel::showFilteredPlans()
{
    if (!m_state) return;
    const QList<OrganizationPlan> &filtered = m_state->filteredPlans();
    // With no conflicts there is no note to add, so the list goes on without a copy of each plan.
    if (m_state->conflictByPlanID().isEmpty()) return setPlans(filtered);
    const ZavikLanguage language = store() ? store()->appLanguage() : ZavikLanguage::system;
    QList<OrganizationPlan> shown;
    shown.reserve(filtered.size());
    for (const OrganizationPlan &plan : filtered)
        shown.append(m_state->planWithConflictNote(plan, language));
    setPlans(shown);
}

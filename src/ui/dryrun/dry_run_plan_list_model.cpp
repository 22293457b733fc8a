#include "ui/dryrun/dry_run_plan_list_model.h"

namespace {

// Lets through the rows of the plans the panel state shows under its filter.
class ShownPlansFilter final : public QSortFilterProxyModel {
public:
    ShownPlansFilter(std::function<bool(int)> accepts, QObject *parent)
        : QSortFilterProxyModel(parent), m_accepts(std::move(accepts))
    {
    }
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override { return m_accepts(sourceRow); }

private:
    std::function<bool(int)> m_accepts;
};

} // namespace

DryRunPlanListModel::DryRunPlanListModel(DryRunPanelState *state, QObject *parent)
    : RulePreviewPlanListModel(parent), m_state(state)
{
    m_shown = new ShownPlansFilter(
        [this](int row) { return !m_hidingAll && m_state && m_state->isShown(plans().at(row).id); }, this);
    m_shown->setSourceModel(rows());
    setSkipChoices({[state](const QUuid &id) { return state->isKeptSkipped(id); },
                    [state](const QUuid &id, bool skipped) { state->setProtectedSkipped(id, skipped); },
                    [state](const QUuid &id) { return state->isHeldWithEarlierStep(id); },
                    [state](const QUuid &id) { return state->keptSkippedInFolderOf(id); },
                    [state](const QUuid &id) { state->releaseFolderOf(id); }});
    connect(state, &DryRunPanelState::changed, this, &DryRunPlanListModel::followState);
    connect(state, &DryRunPanelState::skipChoiceChanged, this, &DryRunPlanListModel::refreshSkipChoice);
    // The conflict notes are written in the interface language, so a new language rewrites them.
    connect(this, &RulePreviewPlanListModel::storeChanged, this, [this] {
        disconnect(m_languageConnection);
        if (store())
            m_languageConnection =
                connect(store(), &ZavikStore::appLanguageChanged, this, &DryRunPlanListModel::followState);
        followState();
    });
    followState();
}

void DryRunPlanListModel::followState()
{
    if (!m_state) return;
    const ZavikLanguage language = store() ? store()->appLanguage() : ZavikLanguage::system;
    const QList<OrganizationPlan> &all = m_state->plans();
    const auto &conflicts = m_state->conflictByPlanID();
    const bool sameRows = all.isSharedWith(m_builtFrom) && all.size() == m_builtFrom.size() &&
                          conflicts.isSharedWith(m_builtConflicts) && m_state->conflictStrategy() == m_builtStrategy &&
                          m_builtLanguage == language;
    if (!sameRows) {
        m_builtFrom = all;
        m_builtConflicts = conflicts;
        m_builtStrategy = m_state->conflictStrategy();
        m_builtLanguage = language;
        if (conflicts.isEmpty()) {
            setPlans(all);
        } else {
            QList<OrganizationPlan> noted;
            noted.reserve(all.size());
            for (const OrganizationPlan &plan : all)
                noted.append(m_state->planWithConflictNote(plan, language));
            setPlans(noted);
        }
    }
    auto *shown = static_cast<ShownPlansFilter *>(m_shown);
    const DryRunPlanFilter filter = m_state->planFilter();
    if (sameRows && filter != m_builtFilter) {
        // Another filter lets through rows scattered over the whole list: told run by run, that is
        // thousands of removals and insertions, each of which the list view handles on its own. All
        // rows leave as one run and the new filter's come in as one.
        m_hidingAll = true;
        shown->refilter();
        m_hidingAll = false;
    }
    m_builtFilter = filter;
    shown->refilter();
}

#pragma once

// The rows of the Dry Run panel, keyed by plan id, as the rule editor's preview rows read them: every plan
// of the list once (with its conflict note), and `shownRows`, the plans of the chosen filter. The skip
// choices are the panel state's, for the whole plan list. A toggle changes only which rows `shownRows`
// lets through, as removals and insertions of runs of rows; a filter switch is one removal of every row
// and one insertion of the new filter's. Neither is a reset.

#include "ui/dryrun/dry_run_panel_state.h"
#include "ui/dryrun/rule_preview_plan_list_model.h"

#include <QPointer>
#include <QSortFilterProxyModel>

class DryRunPlanListModel : public RulePreviewPlanListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Dry Run panel's presentation")
    Q_PROPERTY(QAbstractItemModel *shownRows READ shownRows CONSTANT)

public:
    explicit DryRunPlanListModel(DryRunPanelState *state, QObject *parent = nullptr);

    QAbstractItemModel *shownRows() const { return m_shown; }

private:
    void followState();

    QPointer<DryRunPanelState> m_state;
    QSortFilterProxyModel *m_shown;
    QMetaObject::Connection m_languageConnection;
    // What the rows were last built from: a filter switch or a toggle leaves all of it as it was.
    QList<OrganizationPlan> m_builtFrom;
    QHash<QUuid, PlanConflictDetector::Conflict> m_builtConflicts;
    PlanConflictDetector::Strategy m_builtStrategy = PlanConflictDetector::Strategy::autoRename;
    std::optional<ZavikLanguage> m_builtLanguage;
    DryRunPlanFilter m_builtFilter = DryRunPlanFilter::all;
    bool m_hidingAll = false;
};

#pragma once

// The rows of the Dry Run panel: the plans of the chosen filter, keyed by plan id, as the rule editor's
// preview rows read them. The skip choices are the panel state's, for the whole plan list; a filter
// switch or a toggle reaches the view as removals, insertions and changed rows, never as a reset.

#include "ui/dry_run_panel_state.h"
#include "ui/rule_preview_plan_list_model.h"

#include <QPointer>

class DryRunPlanListModel : public RulePreviewPlanListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Dry Run panel's presentation")

public:
    explicit DryRunPlanListModel(DryRunPanelState *state, QObject *parent = nullptr);

private:
    void showFilteredPlans();

    QPointer<DryRunPanelState> m_state;
    QMetaObject::Connection m_languageConnection;
};

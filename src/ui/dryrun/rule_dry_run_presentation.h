#pragma once

// One opening of a rule's Dry Run panel as the rules page holds it, and the four views of its plan list.

#include "model/case_set.h"
#include "model/organization_plan.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <optional>

struct RuleDryRunPresentation {
    QUuid id = QUuid::createUuid(); // a new one for every opening
    QUuid ruleID;
    QString ruleName;
    QDateTime generatedAt;
    std::optional<QList<OrganizationPlan>> plans; // absent while the first result is computed
    bool isRefreshing = false;
};

enum class DryRunPlanFilter { all, executable, skipped, conflict };

template <> struct zavik::CaseTable<DryRunPlanFilter> {
    static constexpr const char *typeName = "DryRunPlanFilter";
    static constexpr std::array rawValues{"all", "executable", "skipped", "conflict"};
};

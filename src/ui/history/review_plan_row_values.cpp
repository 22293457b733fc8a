#include "ui/history/review_plan_row_values.h"

#include "model/path_components.h"

QString planURLPath(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

QString containingFolder(const QUrl &url)
{
    return zavik::parentPath(planURLPath(url));
}

std::optional<QString> resolvedRuleName(const OrganizationPlan &plan)
{
    if (!plan.rule) return std::nullopt;
    const QString name = plan.rule->name.trimmed();
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

QString reviewPlanRoute(const OrganizationPlan &plan)
{
    return containingFolder(plan.sourceURL) + QStringLiteral(" → ") + containingFolder(plan.destinationURL);
}

ReviewPlanRowValues reviewPlanRowValues(const OrganizationPlan &plan)
{
    return {plan.file.name, reviewPlanRoute(plan), plan.executionBlockReason, zavik::rawValue(plan.actionKind),
            resolvedRuleName(plan)};
}

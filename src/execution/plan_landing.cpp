#include "execution/plan_landing.h"

#include "engine/action_kind_groups.h"
#include "engine/plan_paths.h"
#include "engine/plan_projection.h"

OrganizationPlan PlanLanding::follow(const OrganizationPlan &plan) const
{
    const auto landed = m_landedByPlannedPath.constFind(zavik::engine::pathKey(plan.sourceURL));
    if (landed == m_landedByPlannedPath.cend()) return plan;
    return PlanProjection::rebased(plan, *landed);
}

void PlanLanding::note(const OrganizationPlan &planned, const QList<OperationLog> &logs)
{
    if (!zavik::engine::isRelocating(planned.actionKind) || logs.isEmpty()) return;
    const OperationLog &last = logs.last();
    if (last.outcome != OperationLogOutcome::completed) return;
    const QString plannedPath = zavik::engine::pathKey(planned.destinationURL);
    if (zavik::engine::pathKey(last.destinationURL) == plannedPath) m_landedByPlannedPath.remove(plannedPath);
    else m_landedByPlannedPath.insert(plannedPath, last.destinationURL);
}

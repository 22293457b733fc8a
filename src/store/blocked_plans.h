#pragma once

#include "engine/held_pipeline_steps.h"
#include "model/organization_plan.h"

#include <QList>

// The plans that may run, in their order: neither blocked nor after a blocked step of their pipeline, which
// they may rest on.
inline QList<OrganizationPlan> unblockedPlans(const QList<OrganizationPlan> &plans)
{
    QList<OrganizationPlan> unblocked;
    zavik::engine::HeldPipelineSteps held;
    for (const OrganizationPlan &plan : plans) {
        if (plan.isBlocked() || held.followsHeldStep(plan))
            held.hold(plan);
        else
            unblocked.append(plan);
    }
    return unblocked;
}

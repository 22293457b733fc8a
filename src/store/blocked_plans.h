#pragma once

#include "model/organization_plan.h"

#include <QList>

// Whether a plan carries a reason not to run; an empty reason blocks nothing.
inline bool isBlockedPlan(const OrganizationPlan &plan)
{
    return plan.executionBlockReason && !plan.executionBlockReason->isEmpty();
}

// The plans that may run, in their order.
inline QList<OrganizationPlan> unblockedPlans(const QList<OrganizationPlan> &plans)
{
    QList<OrganizationPlan> unblocked;
    for (const OrganizationPlan &plan : plans)
        if (!isBlockedPlan(plan)) unblocked.append(plan);
    return unblocked;
}

#pragma once

#include "model/organization_plan.h"

#include <QList>

// The plans that may run, in their order.
inline QList<OrganizationPlan> unblockedPlans(const QList<OrganizationPlan> &plans)
{
    QList<OrganizationPlan> unblocked;
    for (const OrganizationPlan &plan : plans)
        if (!plan.isBlocked()) unblocked.append(plan);
    return unblocked;
}

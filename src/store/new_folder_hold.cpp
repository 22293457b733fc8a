#include "store/new_folder_hold.h"

#include "engine/action_kind_groups.h"
#include "execution/execution_preparation.h"
#include "model/standardized_path.h"
#include "store/blocked_plans.h"

bool isUnblockedGuardedPlan(const OrganizationPlan &plan)
{
    return !isBlockedPlan(plan) && zavik::engine::isProjectGuarded(plan.actionKind);
}

QList<OrganizationPlan> NewFolderHold::applied(QList<OrganizationPlan> plans) const
{
    // By position, so that a list with nothing to change is never copied.
    if (!releasedSourcePaths.isEmpty()) {
        for (qsizetype i = 0; i < plans.size(); ++i) {
            const OrganizationPlan &plan = plans.at(i);
            if (plan.allowsProtectedExecution || !isUnblockedGuardedPlan(plan) ||
                !releasedSourcePaths.contains(zavik::standardizedPath(plan.sourceURL)))
                continue;
            plans[i].allowsProtectedExecution = true;
        }
    }
    zavik::execution::ExecutionPreparationContext guard;
    guard.language = language;
    guard.now = now();
    guard.sourceDirectoryCreatedAt = folderCreatedAt;
    zavik::execution::blockPlansInNewFolders(plans, guard);
    return plans;
}

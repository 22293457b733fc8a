/*
 * Decides which plans are held back because of new folders. Plans the user released are marked
 * first, the folder check then runs on the marked list, and steps depending on held ones follow
 * last, since they build on its result.
 */
#include "store/new_folder_hold.h"

#include "engine/action_kind_groups.h"
#include "engine/held_pipeline_steps.h"
#include "execution/execution_preparation.h"
#include "model/standardized_path.h"

bool isUnblockedGuardedPlan(const OrganizationPlan &plan)
{
    return !plan.isBlocked() && zavik::engine::isProjectGuarded(plan.actionKind);
}

NewFolderRelease NewFolderRelease::of(const OrganizationPlan &plan)
{
    // A plan without a rule gets a null identifier. A release matches only when path, rule and
    // action kind all agree, so changing any of them ends it.
    return {zavik::standardizedPath(plan.sourceURL), plan.rule ? plan.rule->id : QUuid(), plan.actionKind};
}

QList<OrganizationPlan> NewFolderHold::applied(QList<OrganizationPlan> plans) const
{
    // By position, so that a list with nothing to change is never copied.
    if (!releases.isEmpty()) {
        for (qsizetype i = 0; i < plans.size(); ++i) {
            const OrganizationPlan &plan = plans.at(i);
            if (plan.allowsProtectedExecution || !isUnblockedGuardedPlan(plan) ||
                !releases.contains(NewFolderRelease::of(plan)))
                continue;
            plans[i].allowsProtectedExecution = true;
        }
    }
    zavik::execution::ExecutionPreparationContext guard;
    guard.language = language;
    guard.now = now();
    guard.sourceDirectoryCreatedAt = folderCreatedAt;
    zavik::execution::blockPlansInNewFolders(plans, guard);
    zavik::engine::holdStepsAfterHeldSteps(plans, language);
    return plans;
}

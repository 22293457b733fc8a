#include "store/zavik_store.h"

#include "engine/held_pipeline_steps.h"
#include "execution/execution_preparation.h"
#include "store/new_folder_hold.h"

// The review queue's plans held by the new-folder guard, and the user's release of them: kept by the step
// a rule takes on a file, so that a release outlives the rebuilds of the queue that every scan and file
// event brings, and goes with its plan when a rebuild no longer has it.

NewFolderHold ZavikStore::newFolderHold() const
{
    verifyStoreThread("newFolderHold");
    return {m_appLanguage, m_dependencies.now, m_dependencies.sourceDirectoryCreatedAt, m_newFolderReleases};
}

bool ZavikStore::isReleasedFromNewFolderHold(const OrganizationPlan &plan) const
{
    return plan.allowsProtectedExecution && isUnblockedGuardedPlan(plan) &&
           m_newFolderReleases.contains(NewFolderRelease::of(plan));
}

void ZavikStore::setNewFolderHoldReleased(const QUuid &planID, bool released)
{
    verifyStoreThread("setNewFolderHoldReleased");
    setNewFolderHoldsReleased({planID}, released);
}

void ZavikStore::setNewFolderHoldsReleased(const QSet<QUuid> &planIDs, bool released)
{
    verifyStoreThread("setNewFolderHoldsReleased");
    // The steps the chosen plans take whose release changes; several plans may share one.
    QSet<NewFolderRelease> changed;
    for (const OrganizationPlan &plan : std::as_const(m_plans)) {
        if (!planIDs.contains(plan.id)) continue;
        const bool changes =
            released ? plan.isHeldBy(OrganizationPlanBlockKind::newFolder) : isReleasedFromNewFolderHold(plan);
        if (changes) changed.insert(NewFolderRelease::of(plan));
    }
    if (changed.isEmpty()) return;
    if (released)
        m_newFolderReleases.unite(changed);
    else
        m_newFolderReleases.subtract(changed);
    // Every plan of those steps, as the next build will have them, and the later steps of their pipelines.
    for (qsizetype i = 0; i < m_plans.size(); ++i) {
        const OrganizationPlan &plan = m_plans.at(i);
        if (!changed.contains(NewFolderRelease::of(plan))) continue;
        if (released && plan.isHeldBy(OrganizationPlanBlockKind::newFolder)) {
            m_plans[i].release();
        } else if (!released && plan.allowsProtectedExecution && isUnblockedGuardedPlan(plan)) {
            m_plans[i].allowsProtectedExecution = false;
            m_plans[i].block(zavik::execution::newFolderHoldReason(m_appLanguage), OrganizationPlanBlockKind::newFolder);
        }
    }
    zavik::engine::holdStepsAfterHeldSteps(m_plans, m_appLanguage);
    Q_EMIT plansChanged();
}

void ZavikStore::keepNewFolderReleasesOf(const QList<OrganizationPlan> &plans)
{
    verifyStoreThread("keepNewFolderReleasesOf");
    if (m_newFolderReleases.isEmpty()) return;
    QSet<NewFolderRelease> kept;
    for (const OrganizationPlan &plan : plans)
        if (const NewFolderRelease release = NewFolderRelease::of(plan); m_newFolderReleases.contains(release))
            kept.insert(release);
    m_newFolderReleases = std::move(kept);
}

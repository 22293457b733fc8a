#include "store/zavik_store.h"

#include "execution/execution_preparation.h"
#include "model/standardized_path.h"
#include "store/new_folder_hold.h"

// The review queue's plans held by the new-folder guard, and the user's release of them: kept by the file's
// path, so that a release outlives the rebuilds of the queue that every scan and file event brings.

NewFolderHold ZavikStore::newFolderHold() const
{
    verifyStoreThread("newFolderHold");
    return {m_appLanguage, m_dependencies.now, m_dependencies.sourceDirectoryCreatedAt, m_releasedSourcePaths};
}

bool ZavikStore::isReleasedFromNewFolderHold(const OrganizationPlan &plan) const
{
    return plan.allowsProtectedExecution && isUnblockedGuardedPlan(plan) &&
           m_releasedSourcePaths.contains(zavik::standardizedPath(plan.sourceURL));
}

void ZavikStore::setNewFolderHoldReleased(const QUuid &planID, bool released)
{
    verifyStoreThread("setNewFolderHoldReleased");
    const auto chosen = std::ranges::find(std::as_const(m_plans), planID, &OrganizationPlan::id);
    if (chosen == m_plans.cend()) return;
    const QString path = zavik::standardizedPath(chosen->sourceURL);
    const bool changes = released ? zavik::execution::isNewFolderHold(*chosen) : isReleasedFromNewFolderHold(*chosen);
    if (!changes) return;
    if (released)
        m_releasedSourcePaths.insert(path);
    else
        m_releasedSourcePaths.remove(path);
    // Every plan of the file, as the next build will have them.
    const QString reason = zavik::execution::newFolderHoldReason(m_appLanguage);
    for (qsizetype i = 0; i < m_plans.size(); ++i) {
        const OrganizationPlan &plan = m_plans.at(i);
        if (zavik::standardizedPath(plan.sourceURL) != path) continue;
        if (released && zavik::execution::isNewFolderHold(plan)) {
            m_plans[i].executionBlockReason.reset();
            m_plans[i].allowsProtectedExecution = true;
        } else if (!released && plan.allowsProtectedExecution && isUnblockedGuardedPlan(plan)) {
            m_plans[i].allowsProtectedExecution = false;
            m_plans[i].executionBlockReason = reason;
        }
    }
    Q_EMIT plansChanged();
}

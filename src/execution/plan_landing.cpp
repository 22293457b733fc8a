#include "execution/plan_landing.h"

#include "engine/action_kind_groups.h"
#include "engine/held_pipeline_steps.h"
#include "engine/plan_paths.h"
#include "engine/plan_projection.h"
#include "engine/plan_satisfaction.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "platform/file_version.h"

OrganizationPlan PlanLanding::follow(const OrganizationPlan &plan) const
{
    const auto landed = m_landedByPlannedPath.constFind(zavik::engine::pathKey(plan.sourceURL));
    OrganizationPlan followed = landed == m_landedByPlannedPath.cend() ? plan : PlanProjection::rebased(plan, *landed);
    if (zavik::engine::takesFileAway(plan.actionKind))
        if (const auto made = m_madeByPipeline.constFind(zavik::engine::pipelineOf(plan));
            made != m_madeByPipeline.cend())
            for (const MadeResult &result : *made)
                if (!followed.restsOnMadeResults.contains(result)) followed.restsOnMadeResults.append(result);
    return followed;
}

bool PlanLanding::followsUnmadeStep(const OrganizationPlan &planned) const
{
    return m_unmade.followsHeldStep(planned);
}

void PlanLanding::begin(const OrganizationPlan &plan)
{
    if (!zavik::engine::makesResultOfFile(plan.actionKind)) return;
    // A file changed within the clock step in which it is looked at may change again within that step and
    // keep its state: then nothing is noted, and a later removal compares the bytes again.
    const qint64 lookedAt = zavik::changeClockNanoseconds();
    const std::optional<zavik::FileVersion> version = zavik::regularFileVersion(zavik::urlPath(plan.sourceURL));
    m_sourceBeforeByPlan.insert(plan.id, version && version->changedNanoseconds < lookedAt
                                             ? std::optional(PlanSatisfaction::asFileState(*version))
                                             : std::nullopt);
}

void PlanLanding::note(const OrganizationPlan &planned, const QList<OperationLog> &logs)
{
    if (zavik::engine::makesResultOfFile(planned.actionKind)) noteMade(planned, logs);
    if (!zavik::engine::isRelocating(planned.actionKind) || logs.isEmpty()) return;
    const OperationLog &last = logs.last();
    if (last.outcome != OperationLogOutcome::completed) return;
    const QString plannedPath = zavik::engine::pathKey(planned.destinationURL);
    if (zavik::engine::pathKey(last.destinationURL) == plannedPath) m_landedByPlannedPath.remove(plannedPath);
    else m_landedByPlannedPath.insert(plannedPath, last.destinationURL);
}

void PlanLanding::noteMade(const OrganizationPlan &planned, const QList<OperationLog> &logs)
{
    const Pipeline pipeline = zavik::engine::pipelineOf(planned);
    const std::optional<FileState> before = m_sourceBeforeByPlan.take(planned.id);
    const OperationLog *last = logs.isEmpty() ? nullptr : &logs.last();
    const QUrl source = last ? last->sourceURL : planned.sourceURL;
    const QString memberName = zavik::lastPathComponent(zavik::urlPath(source));
    if (last && last->outcome == OperationLogOutcome::completed) {
        m_madeByPipeline[pipeline].append({planned.actionKind, last->destinationURL, memberName, true, before});
        return;
    }
    // Nothing made: either it was there already, made by another run of the rule (a later removal reads it
    // again), or the copy would have been the file itself, reached by another spelling, and the steps after
    // it have nothing to rest on.
    const QUrl destination = last ? last->destinationURL : planned.destinationURL;
    const auto made = zavik::regularFileVersion(zavik::urlPath(destination));
    const auto file = zavik::regularFileVersion(zavik::urlPath(source));
    const bool isTheFile = made && file && made->device == file->device && made->inode == file->inode;
    if (last && last->outcome == OperationLogOutcome::skipped && made && !isTheFile)
        m_madeByPipeline[pipeline].append({planned.actionKind, destination, memberName, false, std::nullopt});
    else
        m_unmade.hold(planned);
}

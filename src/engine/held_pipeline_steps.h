#pragma once

// Following a file's pipeline past a step that does not run. A rule's steps for one file rest on each other:
// the steps after a move or a rename were planned where it would have put the file, and a Trash or delete
// step after a copy or an archive counts on that copy being made first. So a step that does not run, for
// whatever reason (blocked, held by a guard or left to the foreground, skipped for a taken name, left out
// by the user), holds every later step of its pipeline, whatever their kinds. Steps of other rules go on.

#include "model/organization_plan.h"
#include "model/zavik_language.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>

namespace zavik::engine {

// The pipeline a plan is a step of: its file's and its rule's identifiers (none for a smart suggestion).
std::pair<QUuid, QUuid> pipelineOf(const OrganizationPlan &plan);

// The pipelines with a step that does not run, and those with one that does; fed in plan order.
class HeldPipelineSteps {
public:
    // Whether an earlier step of the plan's pipeline does not run.
    bool followsHeldStep(const OrganizationPlan &plan) const;
    // The plan does not run: no later step of its pipeline does either.
    void hold(const OrganizationPlan &plan);
    // Whether an earlier step of the plan's pipeline runs, and none is held.
    bool followsRunningStep(const OrganizationPlan &plan) const;
    // The plan runs.
    void reach(const OrganizationPlan &plan);

private:
    QSet<std::pair<QUuid, QUuid>> m_held;
    QSet<std::pair<QUuid, QUuid>> m_reached;
};

// The reason a step held with an earlier one shows, as a source phrase and in a language.
inline constexpr char16_t earlierStepHoldPhrase[] = u"已跳过 · 前一步不会执行";
QString earlierStepHoldReason(ZavikLanguage language);

// Holds every step that follows a held step of its pipeline with the earlier-step reason, and lets go the
// steps held that way whose earlier step is in the list and runs now: one whose earlier step is not in the
// list (the user took it out) stays held. A plan blocked for any other reason counts as held.
void holdStepsAfterHeldSteps(QList<OrganizationPlan> &plans, ZavikLanguage language);

// The ids of the plans `keeps` keeps that are not blocked yet follow a step of their pipeline that is left
// out, or held, or held with such a step: they would act without what that step does.
QSet<QUuid> stepsFollowingLeftOutSteps(const QList<OrganizationPlan> &plans,
                                       const std::function<bool(const OrganizationPlan &)> &keeps);
// The plans `keeps` keeps, in order, each of those above held with the earlier-step reason.
QList<OrganizationPlan> keptWithEarlierSteps(const QList<OrganizationPlan> &plans,
                                             const std::function<bool(const OrganizationPlan &)> &keeps,
                                             ZavikLanguage language);

} // namespace zavik::engine

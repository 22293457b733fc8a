#pragma once

// Following a file's pipeline past a step that does not run. After a step that moves or renames the file,
// the rule's later steps for that file were planned where the file would then be: while that step is held
// or skipped, they would find nothing there, or someone else's file of that name, so they are held with
// it. Steps of other rules, steps after a held step that leaves the file where it is (a copy, a tag, a
// script) and steps after one blocked while the plans were built were planned on the file where it is,
// and go on; but a copy onto the file itself holds the steps after it, which count on a copy being made.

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

// The places where held steps would have put their files, by file and rule; fed in plan order.
class HeldPipelineSteps {
public:
    // Whether the plan was planned where a held earlier step of its rule would have put its file.
    bool followsHeldStep(const OrganizationPlan &plan) const;
    // The plan does not run: a later step planned where it would have put the file does not either.
    void hold(const OrganizationPlan &plan) { hold(plan, plan.sourceURL, plan.destinationURL); }
    // The same for a plan re-pointed since it was planned: the later steps were planned after the plan's
    // own places.
    void hold(const OrganizationPlan &plan, const QUrl &plannedSource, const QUrl &plannedDestination);
    // Whether the plan was planned where an earlier step of its rule that runs puts its file.
    bool followsRunningStep(const OrganizationPlan &plan) const;
    // The plan runs: a later step planned where it puts the file may run with it.
    void reach(const OrganizationPlan &plan);

private:
    QHash<std::pair<QUuid, QUuid>, QSet<QString>> m_unreached;
    QHash<std::pair<QUuid, QUuid>, QSet<QString>> m_reached;
};

// The reason a step held with an earlier one shows.
QString earlierStepHoldReason(ZavikLanguage language);

// Holds every step that follows a held step of its pipeline with the earlier-step reason, and lets go the
// steps held that way whose earlier step is in the list and runs now: one whose earlier step is not in the
// list (the user took it out) stays held. A plan blocked for any other reason counts as held.
void holdStepsAfterHeldSteps(QList<OrganizationPlan> &plans, ZavikLanguage language);

// The ids of the plans `keeps` keeps that are not blocked yet follow a step of their pipeline that is left
// out, or held, or held with such a step: they would act where that step would have put the file.
QSet<QUuid> stepsFollowingLeftOutSteps(const QList<OrganizationPlan> &plans,
                                       const std::function<bool(const OrganizationPlan &)> &keeps);
// The plans `keeps` keeps, in order, each of those above held with the earlier-step reason.
QList<OrganizationPlan> keptWithEarlierSteps(const QList<OrganizationPlan> &plans,
                                             const std::function<bool(const OrganizationPlan &)> &keeps,
                                             ZavikLanguage language);

} // namespace zavik::engine

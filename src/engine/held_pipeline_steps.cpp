/*
 * Walks plans in list order and records, per file and rule pair, whether a step was held or
 * reached, so one pass is enough to judge the steps after it. One function re-marks a list in
 * place, another only collects ids, and the last builds a filtered copy from those ids. Plans must
 * arrive in pipeline order, since a step is judged only by what was recorded before it.
 */
#include "engine/held_pipeline_steps.h"

#include "model/zavik_localizer.h"

namespace zavik::engine {

std::pair<QUuid, QUuid> pipelineOf(const OrganizationPlan &plan)
{
    // Plans without a rule share the null id, so two of them for one file count as one pipeline.
    return {plan.file.id, plan.rule ? plan.rule->id : QUuid()};
}

bool HeldPipelineSteps::followsHeldStep(const OrganizationPlan &plan) const
{
    return !m_held.isEmpty() && m_held.contains(pipelineOf(plan));
}

void HeldPipelineSteps::hold(const OrganizationPlan &plan)
{
    m_held.insert(pipelineOf(plan));
}

bool HeldPipelineSteps::followsRunningStep(const OrganizationPlan &plan) const
{
    // A hold outweighs a reach: after one step that ran and one that was blocked, the third finds
    // its pair in both sets and gets false.
    return m_reached.contains(pipelineOf(plan)) && !followsHeldStep(plan);
}

void HeldPipelineSteps::reach(const OrganizationPlan &plan)
{
    m_reached.insert(pipelineOf(plan));
}

QString earlierStepHoldReason(ZavikLanguage language)
{
    return ZavikLocalizer::phrase(QString::fromUtf16(earlierStepHoldPhrase), language);
}

void holdStepsAfterHeldSteps(QList<OrganizationPlan> &plans, ZavikLanguage language)
{
    HeldPipelineSteps held;
    std::optional<QString> reason; // looked up once for however many steps it holds
    // By position, so that a list with nothing to change is never copied.
    for (qsizetype i = 0; i < plans.size(); ++i) {
        const OrganizationPlan &plan = plans.at(i);
        const bool follows = held.followsHeldStep(plan);
        if (follows && !plan.isBlocked()) {
            if (!reason) reason = earlierStepHoldReason(language);
            plans[i].block(*reason, OrganizationPlanBlockKind::earlierStep);
        } else if (!follows && plan.isHeldBy(OrganizationPlanBlockKind::earlierStep) && held.followsRunningStep(plan)) {
            plans[i].unblock();
        }
        // Read from the list again: plans[i] detaches a list that shares its data, and `plan`
        // would then still show the old state.
        if (plans.at(i).isBlocked())
            held.hold(plans.at(i));
        else
            held.reach(plans.at(i));
    }
}

QSet<QUuid> stepsFollowingLeftOutSteps(const QList<OrganizationPlan> &plans,
                                       const std::function<bool(const OrganizationPlan &)> &keeps)
{
    QSet<QUuid> following;
    HeldPipelineSteps notRun;
    for (const OrganizationPlan &plan : plans) {
        if (!keeps(plan) || plan.isBlocked()) {
            notRun.hold(plan);
        } else if (notRun.followsHeldStep(plan)) {
            following.insert(plan.id);
            notRun.hold(plan);
        }
    }
    return following;
}

QList<OrganizationPlan> keptWithEarlierSteps(const QList<OrganizationPlan> &plans,
                                             const std::function<bool(const OrganizationPlan &)> &keeps,
                                             ZavikLanguage language)
{
    // Worked out on the full list, because a left-out step is absent from `kept` and could hold
    // nothing there.
    const QSet<QUuid> following = stepsFollowingLeftOutSteps(plans, keeps);
    QList<OrganizationPlan> kept;
    kept.reserve(plans.size());
    for (const OrganizationPlan &plan : plans) {
        if (!keeps(plan)) continue;
        kept.append(plan);
        if (following.contains(plan.id))
            kept.last().block(earlierStepHoldReason(language), OrganizationPlanBlockKind::earlierStep);
    }
    return kept;
}

} // namespace zavik::engine

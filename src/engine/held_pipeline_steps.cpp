#include "engine/held_pipeline_steps.h"

#include "engine/action_kind_groups.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"

namespace zavik::engine {

std::pair<QUuid, QUuid> pipelineOf(const OrganizationPlan &plan)
{
    return {plan.file.id, plan.rule ? plan.rule->id : QUuid()};
}

bool HeldPipelineSteps::followsHeldStep(const OrganizationPlan &plan) const
{
    if (m_unreached.isEmpty()) return false; // the common case: nothing held, nothing to standardize
    const auto places = m_unreached.constFind(pipelineOf(plan));
    return places != m_unreached.cend() && places->contains(standardizedPath(plan.sourceURL));
}

void HeldPipelineSteps::hold(const OrganizationPlan &plan, const QUrl &plannedSource, const QUrl &plannedDestination)
{
    if (plan.actionKind == RuleActionKind::copyToFolder) {
        // A copy onto the file itself makes no copy: the steps after it, which count on one, wait with it.
        QString source = standardizedPath(plannedSource);
        if (standardizedPath(plannedDestination) == source) m_unreached[pipelineOf(plan)].insert(std::move(source));
        return;
    }
    if (!isRelocating(plan.actionKind)) return;
    QString destination = standardizedPath(plannedDestination);
    if (destination == standardizedPath(plannedSource)) return; // the file stays where the next step finds it
    m_unreached[pipelineOf(plan)].insert(std::move(destination));
}

bool HeldPipelineSteps::followsRunningStep(const OrganizationPlan &plan) const
{
    if (m_reached.isEmpty()) return false;
    const auto places = m_reached.constFind(pipelineOf(plan));
    return places != m_reached.cend() && places->contains(standardizedPath(plan.sourceURL));
}

void HeldPipelineSteps::reach(const OrganizationPlan &plan)
{
    if (!isRelocating(plan.actionKind)) return;
    QString destination = standardizedPath(plan.destinationURL);
    if (destination == standardizedPath(plan.sourceURL)) return;
    m_reached[pipelineOf(plan)].insert(std::move(destination));
}

QString earlierStepHoldReason(ZavikLanguage language)
{
    return ZavikLocalizer::phrase(QStringLiteral("已跳过 · 前一步不会执行"), language);
}

void holdStepsAfterHeldSteps(QList<OrganizationPlan> &plans, ZavikLanguage language)
{
    HeldPipelineSteps held;
    // By position, so that a list with nothing to change is never copied.
    for (qsizetype i = 0; i < plans.size(); ++i) {
        const OrganizationPlan &plan = plans.at(i);
        const bool follows = held.followsHeldStep(plan);
        if (follows && !plan.isBlocked())
            plans[i].block(earlierStepHoldReason(language), OrganizationPlanBlockKind::earlierStep);
        else if (!follows && plan.isHeldBy(OrganizationPlanBlockKind::earlierStep) && held.followsRunningStep(plan))
            plans[i].unblock();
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

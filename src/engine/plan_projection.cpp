#include "engine/plan_projection.h"

#include "engine/held_pipeline_steps.h"
#include "engine/plan_paths.h"
#include "model/path_components.h"
#include "model/standardized_path.h"

#include <algorithm>

using namespace zavik::engine;

namespace PlanProjection {

namespace {

QUrl rebasedDestination(const OrganizationPlan &plan, const QUrl &source, const QString &name)
{
    switch (plan.actionKind) {
    case RuleActionKind::moveToFolder:
    case RuleActionKind::copyToFolder:
    case RuleActionKind::archiveToFolder:
    case RuleActionKind::moveToTrash:
        return appendingPath(parentFolder(plan.destinationURL), name);
    case RuleActionKind::renameWithDate:
    case RuleActionKind::renameWithTemplate:
        // The planned name was worked out from the original file and stays as it is.
        return appendingPath(parentFolder(source), zavik::lastPathComponent(zavik::urlPath(plan.destinationURL)));
    case RuleActionKind::compressToArchive:
        return appendingPath(parentFolder(plan.destinationURL), zavik::splitFileName(name).base + QStringLiteral(".zip"));
    default:
        return source;
    }
}

bool mayRunUnattended(const OrganizationPlan &plan)
{
    if (plan.isBlocked()) return false;
    if (plan.origin == OrganizationPlanOrigin::foregroundOnly) return false;
    if (!plan.rule || !plan.rule->allowsBackgroundExecution) return false;
    // The whole pipeline decides, so that no safe step of a rule with a risky one runs on its own.
    const OrganizationRule &rule = *plan.rule;
    return rule.backgroundExecutionPolicy == RuleBackgroundExecutionPolicy::allowRiskyActions ||
           !rule.hasHighRiskBackgroundAction();
}

} // namespace

OrganizationPlan rebased(const OrganizationPlan &plan, const QUrl &source)
{
    const QUrl standardized = zavik::standardizedFileURL(source);
    if (zavik::standardizedFileURL(plan.sourceURL) == standardized) return plan;
    OrganizationPlan result = plan;
    const QString name = zavik::lastPathComponent(zavik::urlPath(standardized));
    result.sourceURL = standardized;
    result.file.url = standardized;
    result.file.name = name;
    result.file.fileExtension = zavik::pathExtension(name).toLower();
    result.destinationURL = rebasedDestination(plan, standardized, name);
    return result;
}

QList<OrganizationPlan> executableBackgroundPlans(const QList<OrganizationPlan> &plans)
{
    QList<OrganizationPlan> selected;
    // A step left to the foreground holds the later steps of its pipeline planned where it would have put
    // the file.
    HeldPipelineSteps leftOut;
    for (const OrganizationPlan &plan : plans) {
        if (!mayRunUnattended(plan) || leftOut.followsHeldStep(plan)) {
            leftOut.hold(plan);
            continue;
        }
        selected.append(plan);
    }
    return selected;
}

} // namespace PlanProjection

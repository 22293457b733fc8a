#pragma once

// Following a file through the plans of one batch, and choosing the plans that may run unattended.

#include "model/organization_plan.h"

#include <QList>
#include <QUrl>

namespace PlanProjection {

// The plan re-pointed onto `source` (standardized): unchanged when the plan already starts there;
// otherwise the file takes the new place and name, and the destination follows by action kind (a
// renamed name and a trash folder are kept, a copy or move keeps its folder, an archive its ".zip").
OrganizationPlan rebased(const OrganizationPlan &plan, const QUrl &source);

// The plans, in order, that background automation may execute: not blocked (an empty reason does not
// block), not foreground-only, made by a rule that allows background execution and whose policy allows
// risky actions or whose whole pipeline is safe, and not planned where a step left out would have put the
// file.
QList<OrganizationPlan> executableBackgroundPlans(const QList<OrganizationPlan> &plans);

} // namespace PlanProjection

#pragma once

#include "model/organization_plan.h"
#include "model/zavik_language.h"

#include <QString>

namespace zavik::engine {

// The local tag a tag plan puts on its file: the plan's value (else its rule's) trimmed; when that is
// blank, the rule's name, or for a plan without a rule "规则标签" in `language`. Executing the plan and
// deciding whether it is already done both name the tag this way, so a done plan is recognised.
QString localTagName(const OrganizationPlan &plan, ZavikLanguage language);

} // namespace zavik::engine

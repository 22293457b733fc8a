#pragma once

// The one line under a collapsed rule's name that says in words what the rule does. Computed from the
// rule and the language each time; never stored.

#include "model/organization_rule.h"
#include "model/zavik_language.h"

#include <QString>

namespace RuleSummary {

QString primaryCondition(const OrganizationRule &rule, ZavikLanguage language);
QString primaryAction(const OrganizationRule &rule, ZavikLanguage language);
QString naturalLanguage(const OrganizationRule &rule, ZavikLanguage language);

} // namespace RuleSummary

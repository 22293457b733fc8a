/*
 * Chooses a plan's tag name by fallback, where a plan value that is present but blank skips the
 * rule's value and goes to its name.
 */
#include "engine/local_tag_name.h"

#include "model/zavik_localizer.h"

namespace zavik::engine {

QString localTagName(const OrganizationPlan &plan, ZavikLanguage language)
{
    QString value;
    if (plan.actionValue)
        value = *plan.actionValue;
    else if (plan.rule)
        value = plan.rule->actionValue;
    value = value.trimmed();
    if (!value.isEmpty()) return value;
    return plan.rule ? plan.rule->name : ZavikLocalizer::phrase(QStringLiteral("规则标签"), language);
}

} // namespace zavik::engine

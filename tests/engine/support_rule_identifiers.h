#pragma once

#include "model/organization_rule.h"

#include <QList>
#include <QUuid>

// Every identifier inside a rule, the rule's own first: for tests that copies share none.
inline QList<QUuid> ruleIdentifiers(const OrganizationRule &rule)
{
    QList<QUuid> ids{rule.id};
    for (const RuleCondition &condition : rule.additionalConditions)
        ids.append(condition.id);
    for (const RuleConditionGroup &group : rule.conditionGroups) {
        ids.append(group.id);
        for (const RuleCondition &condition : group.conditions)
            ids.append(condition.id);
    }
    for (const RuleActionStep &step : rule.actionSteps)
        ids.append(step.id);
    for (const ExclusionRule &exclusion : rule.exclusions)
        ids.append(exclusion.id);
    return ids;
}

/*
 * Builds the record of one notice, with a translated phrase in place of a name that is empty once
 * trimmed.
 */
#include "ui/rules/recent_rule_creation.h"

#include "model/zavik_localizer.h"

RecentRuleCreation RecentRuleCreation::announcing(const OrganizationRule &rule, ZavikLanguage language)
{
    QString name = rule.name.trimmed();
    if (name.isEmpty()) name = ZavikLocalizer::phrase(QStringLiteral("未命名规则"), language);
    return {QUuid::createUuid(), rule.id, std::move(name)};
}

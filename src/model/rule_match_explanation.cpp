#include "model/rule_match_explanation.h"

using namespace zavik;

QString RuleConditionMatchResult::id() const
{
    return QStringLiteral("%1-%2-%3-%4")
        .arg(QString::number(conditionIndex), rawValue(condition.kind), condition.value,
             condition.isNegated ? QStringLiteral("true") : QStringLiteral("false"));
}

bool operator==(const RuleConditionMatchResult &a, const RuleConditionMatchResult &b)
{
    return canonicalEqual(a.comparedFields(), b.comparedFields());
}

size_t qHash(const RuleConditionMatchResult &result, size_t seed)
{
    return canonicalHash(result.comparedFields(), seed);
}

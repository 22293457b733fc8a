#include "model/rule_condition.h"

using namespace zavik;

QJsonObject RuleCondition::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("kind"), kind)
        .set(QStringLiteral("value"), value)
        .set(QStringLiteral("isNegated"), isNegated)
        .object();
}

Decoded<RuleCondition> RuleCondition::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("RuleCondition"));
    RuleCondition condition;
    reader.required(QStringLiteral("id"), condition.id);
    reader.required(QStringLiteral("kind"), condition.kind);
    reader.required(QStringLiteral("value"), condition.value);
    reader.required(QStringLiteral("isNegated"), condition.isNegated);
    return reader.finish(std::move(condition));
}

QJsonObject RuleConditionGroup::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("matchMode"), matchMode)
        .set(QStringLiteral("conditions"), conditions)
        .object();
}

Decoded<RuleConditionGroup> RuleConditionGroup::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("RuleConditionGroup"));
    RuleConditionGroup group;
    reader.required(QStringLiteral("id"), group.id);
    reader.required(QStringLiteral("matchMode"), group.matchMode);
    reader.required(QStringLiteral("conditions"), group.conditions);
    return reader.finish(std::move(group));
}

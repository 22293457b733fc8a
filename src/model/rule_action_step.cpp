#include "model/rule_action_step.h"

using namespace zavik;

QJsonObject RuleActionStep::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("kind"), kind)
        .set(QStringLiteral("value"), value)
        .object();
}

Decoded<RuleActionStep> RuleActionStep::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("RuleActionStep"));
    RuleActionStep step;
    reader.required(QStringLiteral("id"), step.id);
    reader.required(QStringLiteral("kind"), step.kind);
    reader.required(QStringLiteral("value"), step.value);
    return reader.finish(std::move(step));
}

#include "model/exclusion_rule.h"

using namespace zavik;

QJsonObject ExclusionRule::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("isEnabled"), isEnabled)
        .set(QStringLiteral("kind"), kind)
        .set(QStringLiteral("value"), value)
        .object();
}

Decoded<ExclusionRule> ExclusionRule::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("ExclusionRule"));
    ExclusionRule exclusion;
    reader.required(QStringLiteral("id"), exclusion.id);
    reader.required(QStringLiteral("isEnabled"), exclusion.isEnabled);
    reader.required(QStringLiteral("kind"), exclusion.kind);
    reader.required(QStringLiteral("value"), exclusion.value);
    return reader.finish(std::move(exclusion));
}

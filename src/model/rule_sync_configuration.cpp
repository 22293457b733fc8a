#include "model/rule_sync_configuration.h"

using namespace zavik;

const RuleSyncConfiguration &RuleSyncConfiguration::defaultConfiguration()
{
    static const RuleSyncConfiguration configuration;
    return configuration;
}

QJsonObject RuleSyncConfiguration::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("isEnabled"), isEnabled)
        .set(QStringLiteral("deviceID"), deviceID)
        .set(QStringLiteral("hasCompletedInitialMerge"), hasCompletedInitialMerge)
        .set(QStringLiteral("ruleModifiedAt"), ruleModifiedAt)
        .set(QStringLiteral("exclusionModifiedAt"), exclusionModifiedAt)
        .set(QStringLiteral("deletedRules"), deletedRules)
        .set(QStringLiteral("deletedExclusions"), deletedExclusions)
        .set(QStringLiteral("ruleOrderModifiedAt"), ruleOrderModifiedAt)
        .set(QStringLiteral("exclusionOrderModifiedAt"), exclusionOrderModifiedAt)
        .set(QStringLiteral("lastSyncAt"), lastSyncAt)
        .object();
}

Decoded<RuleSyncConfiguration> RuleSyncConfiguration::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("RuleSyncConfiguration"));
    RuleSyncConfiguration configuration;
    reader.required(QStringLiteral("isEnabled"), configuration.isEnabled);
    reader.required(QStringLiteral("deviceID"), configuration.deviceID);
    reader.required(QStringLiteral("hasCompletedInitialMerge"), configuration.hasCompletedInitialMerge);
    reader.required(QStringLiteral("ruleModifiedAt"), configuration.ruleModifiedAt);
    reader.required(QStringLiteral("exclusionModifiedAt"), configuration.exclusionModifiedAt);
    reader.required(QStringLiteral("deletedRules"), configuration.deletedRules);
    reader.required(QStringLiteral("deletedExclusions"), configuration.deletedExclusions);
    reader.optional(QStringLiteral("ruleOrderModifiedAt"), configuration.ruleOrderModifiedAt);
    reader.optional(QStringLiteral("exclusionOrderModifiedAt"), configuration.exclusionOrderModifiedAt);
    reader.optional(QStringLiteral("lastSyncAt"), configuration.lastSyncAt);
    return reader.finish(std::move(configuration));
}

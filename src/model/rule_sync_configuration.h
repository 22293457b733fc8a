#pragma once

#include "model/record_coding.h"

// This device's rule-sync state, kept whole in the application state.
struct RuleSyncConfiguration {
    bool isEnabled = false;
    QUuid deviceID = QUuid::createUuid();
    bool hasCompletedInitialMerge = false;
    QMap<QString, QDateTime> ruleModifiedAt;
    QMap<QString, QDateTime> exclusionModifiedAt;
    QMap<QString, QDateTime> deletedRules;
    QMap<QString, QDateTime> deletedExclusions;
    std::optional<QDateTime> ruleOrderModifiedAt;
    std::optional<QDateTime> exclusionOrderModifiedAt;
    std::optional<QDateTime> lastSyncAt;

    auto fields() const
    {
        return std::tie(isEnabled, deviceID, hasCompletedInitialMerge, ruleModifiedAt, exclusionModifiedAt,
                        deletedRules, deletedExclusions, ruleOrderModifiedAt, exclusionOrderModifiedAt, lastSyncAt);
    }

    // Sync off, nothing merged yet; built once per run, so every use in it sees the same device id.
    static const RuleSyncConfiguration &defaultConfiguration();

    QJsonObject toJson() const;
    static zavik::Decoded<RuleSyncConfiguration> fromJson(const QJsonObject &object);
};

#pragma once

#include "model/exclusion_rule.h"
#include "model/organization_rule.h"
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

    // Stamps what changed between two observations of the lists with `at`, kept as given: new or edited
    // items get a modification date (and lose a tombstone), vanished ones a tombstone instead, and each
    // order its date when its sequence of identifiers changed. Where a list repeats an identifier, its
    // first occurrence stands for it.
    void recordLocalChanges(const QList<OrganizationRule> &previousRules, const QList<OrganizationRule> &currentRules,
                            const QList<ExclusionRule> &previousExclusions,
                            const QList<ExclusionRule> &currentExclusions, const QDateTime &at);
    // Gives every listed item without a modification date, and each order without one, the date `at`;
    // removes nothing.
    void ensureMetadata(const QList<OrganizationRule> &rules, const QList<ExclusionRule> &exclusions,
                        const QDateTime &at);

    // Sync off, nothing merged yet; built once per run, so every use in it sees the same device id.
    static const RuleSyncConfiguration &defaultConfiguration();

    QJsonObject toJson() const;
    static zavik::Decoded<RuleSyncConfiguration> fromJson(const QJsonObject &object);
};

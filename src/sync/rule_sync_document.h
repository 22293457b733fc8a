#pragma once

// The state every device shares: live rules and global exclusions with the time each last changed,
// tombstones of deleted ones, and both orders with the time each last changed.

#include "model/exclusion_rule.h"
#include "model/organization_rule.h"
#include "model/record_coding.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

struct SyncedRuleRecord {
    OrganizationRule rule;
    QDateTime modifiedAt;

    auto fields() const { return std::tie(rule, modifiedAt); }
    QJsonObject toJson() const;
    static zavik::Decoded<SyncedRuleRecord> fromJson(const QJsonObject &object);
};

struct SyncedExclusionRecord {
    ExclusionRule exclusion;
    QDateTime modifiedAt;

    auto fields() const { return std::tie(exclusion, modifiedAt); }
    QJsonObject toJson() const;
    static zavik::Decoded<SyncedExclusionRecord> fromJson(const QJsonObject &object);
};

// A tombstone.
struct RuleSyncDeletion {
    QUuid id;
    QDateTime deletedAt;

    auto fields() const { return std::tie(id, deletedAt); }
    QJsonObject toJson() const;
    static zavik::Decoded<RuleSyncDeletion> fromJson(const QJsonObject &object);
};

struct RuleSyncDocument {
    qint64 schemaVersion = 1;
    QUuid sourceDeviceID;
    QDateTime updatedAt;
    QList<SyncedRuleRecord> rules;
    QList<SyncedExclusionRecord> exclusions;
    QList<RuleSyncDeletion> deletedRules;
    QList<RuleSyncDeletion> deletedExclusions;
    QList<QUuid> ruleOrder;
    QList<QUuid> exclusionOrder;
    QDateTime ruleOrderModifiedAt;
    QDateTime exclusionOrderModifiedAt;

    auto fields() const
    {
        return std::tie(schemaVersion, sourceDeviceID, updatedAt, rules, exclusions, deletedRules, deletedExclusions,
                        ruleOrder, exclusionOrder, ruleOrderModifiedAt, exclusionOrderModifiedAt);
    }

    // Whether writing this document over `other` would change what devices read: the writer and its time
    // do not count, nor the order of records and tombstones, only the two orders themselves.
    bool hasSameContent(const RuleSyncDocument &other) const;

    // Every key written and required; unknown keys ignored; any schema version read.
    QJsonObject toJson() const;
    static zavik::Decoded<RuleSyncDocument> fromJson(const QJsonObject &object);
};

// The identifier a record or tombstone stands for.
inline QUuid syncID(const SyncedRuleRecord &record)
{
    return record.rule.id;
}
inline QUuid syncID(const SyncedExclusionRecord &record)
{
    return record.exclusion.id;
}
inline QUuid syncID(const RuleSyncDeletion &deletion)
{
    return deletion.id;
}

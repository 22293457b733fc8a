#include "sync/rule_sync_initial_duplicates.h"

#include <QSet>

using namespace zavik;

namespace RuleSyncMerger {

namespace {

void zeroIDs(QList<RuleCondition> &conditions)
{
    for (RuleCondition &condition : conditions)
        condition.id = QUuid();
}

// Kind, enabled flag and value, exactly as written: letter case counts.
QString exclusionIdentity(const ExclusionRule &exclusion)
{
    return rawValue(exclusion.kind) + QLatin1Char('|') +
           (exclusion.isEnabled ? QLatin1String("true") : QLatin1String("false")) + QLatin1Char('|') + exclusion.value;
}

// Drops the local records whose content key a remote record has under another identifier, then their
// identifiers from the local order. The key of a record whose identifier the remote side holds is never
// worked out.
template <typename Record, typename ContentKey>
void removeCopies(QList<Record> &local, QList<QUuid> &localOrder, const QList<Record> &remote, ContentKey contentKey)
{
    QSet<std::invoke_result_t<ContentKey, const Record &>> remoteKeys;
    QSet<QUuid> remoteIDs;
    for (const Record &record : remote) {
        remoteKeys.insert(contentKey(record));
        remoteIDs.insert(syncID(record));
    }
    local.removeIf([&](const Record &record) {
        return !remoteIDs.contains(syncID(record)) && remoteKeys.contains(contentKey(record));
    });
    QSet<QUuid> kept;
    for (const Record &record : local)
        kept.insert(syncID(record));
    localOrder.removeIf([&kept](const QUuid &id) { return !kept.contains(id); });
}

} // namespace

QByteArray ruleSignature(const OrganizationRule &rule)
{
    OrganizationRule copy = rule;
    copy.id = QUuid();
    zeroIDs(copy.additionalConditions);
    for (RuleConditionGroup &group : copy.conditionGroups) {
        group.id = QUuid();
        zeroIDs(group.conditions);
    }
    for (RuleActionStep &step : copy.actionSteps)
        step.id = QUuid();
    for (ExclusionRule &exclusion : copy.exclusions)
        exclusion.id = QUuid();
    return jsonBytes(copy.toJson());
}

void removeInitialSemanticDuplicates(RuleSyncDocument &local, const RuleSyncDocument &remote)
{
    removeCopies(local.rules, local.ruleOrder, remote.rules,
                 [](const SyncedRuleRecord &record) { return ruleSignature(record.rule); });
    removeCopies(local.exclusions, local.exclusionOrder, remote.exclusions,
                 [](const SyncedExclusionRecord &record) { return exclusionIdentity(record.exclusion); });
}

} // namespace RuleSyncMerger

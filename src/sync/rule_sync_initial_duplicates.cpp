#include "sync/rule_sync_initial_duplicates.h"

#include "model/zavik_language.h"
#include "sync/rule_sync_merger.h"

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

// The signature of the rule as if it were switched on.
QByteArray switchBlindSignature(OrganizationRule rule)
{
    rule.isEnabled = true;
    return ruleSignature(rule);
}

template <typename Record, typename ContentKey> auto contentKeys(const QList<Record> &records, ContentKey contentKey)
{
    QSet<std::invoke_result_t<ContentKey, const Record &>> keys;
    for (const Record &record : records)
        keys.insert(contentKey(record));
    return keys;
}

// A starter rule as some run of this program made it, in any language, untouched since: the content of
// one of the starter rules in everything but identifiers.
bool hasStarterContent(const OrganizationRule &rule)
{
    static const QSet<QByteArray> starters = [] {
        QSet<QByteArray> signatures;
        for (const ZavikLanguage language : allCases<ZavikLanguage>())
            if (language != ZavikLanguage::system)
                for (const OrganizationRule &starter : OrganizationRule::starterRules(language))
                    signatures.insert(ruleSignature(starter));
        return signatures;
    }();
    return starters.contains(ruleSignature(rule));
}

// Until the first merge or upload only an edit here dates a rule, so a rule without a date has not
// changed since it was made.
bool isUntouchedStarter(const SyncedRuleRecord &record)
{
    return record.modifiedAt == unknownModificationDate() && hasStarterContent(record.rule);
}

// Drops the local records that `isCopy` finds among the remote ones under another identifier, then their
// identifiers from the local order. A record whose identifier the remote side holds is never looked at.
template <typename Record, typename IsCopy>
void removeCopies(QList<Record> &local, QList<QUuid> &localOrder, const QList<Record> &remote, IsCopy isCopy)
{
    const QSet<QUuid> remoteIDs = contentKeys(remote, [](const Record &record) { return syncID(record); });
    local.removeIf([&](const Record &record) { return !remoteIDs.contains(syncID(record)) && isCopy(record); });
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
    const auto signature = [](const SyncedRuleRecord &record) { return ruleSignature(record.rule); };
    const auto switchBlind = [](const SyncedRuleRecord &record) { return switchBlindSignature(record.rule); };
    const auto remoteRules = contentKeys(remote.rules, signature);
    const auto remoteRulesAnySwitch = contentKeys(remote.rules, switchBlind);
    // A rule that differs only in its switch is a variant the user made here, unless this computer made it
    // as a starter rule and nobody touched it: then the other computer's switch is the user's word.
    removeCopies(local.rules, local.ruleOrder, remote.rules, [&](const SyncedRuleRecord &record) {
        return remoteRules.contains(signature(record)) ||
               (isUntouchedStarter(record) && remoteRulesAnySwitch.contains(switchBlind(record)));
    });
    const auto identity = [](const SyncedExclusionRecord &record) { return exclusionIdentity(record.exclusion); };
    const auto remoteExclusions = contentKeys(remote.exclusions, identity);
    removeCopies(local.exclusions, local.exclusionOrder, remote.exclusions,
                 [&](const SyncedExclusionRecord &record) { return remoteExclusions.contains(identity(record)); });
}

} // namespace RuleSyncMerger

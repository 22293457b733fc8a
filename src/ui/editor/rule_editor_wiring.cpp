/*
 * Works out from a rule what each editor row shows and allows, and makes the editor's small edits
 * to that rule. The row builders turn list positions into move and delete flags and build the
 * identifiers; edits to conditions, groups and steps take such an identifier back, strip its
 * prefix and find the element by id. A rule comes in by value and the changed copy is returned, so
 * callers must use the result. An identifier that names nothing in the rule leaves it unchanged.
 */
#include "ui/editor/rule_editor_wiring.h"

namespace RuleEditorWiring {

namespace {

const QString andWord = QStringLiteral("AND");

// The prefix is cut off and the rest read as a UUID. "action-step:" plus a UUID gives that UUID;
// the same text tested against the group prefix gives nullopt.
std::optional<QUuid> idAfter(const QString &identifier, const QString &prefix)
{
    if (!identifier.startsWith(prefix)) return std::nullopt;
    return zavik::uuidFromText(identifier.mid(prefix.size()));
}

// An absent id removes nothing, so the result of idAfter can be passed in without a check.
template <typename T> void removeAll(QList<T> &list, const std::optional<QUuid> &id)
{
    if (id) list.removeIf([&](const T &element) { return element.id == *id; });
}

// The position of an element of `list` whose id the identifier names after `prefix`, if any.
template <typename T>
std::optional<qsizetype> indexOf(const QList<T> &list, const QString &identifier, const QString &prefix)
{
    const auto id = idAfter(identifier, prefix);
    if (!id) return std::nullopt;
    const auto found = std::ranges::find(list, *id, &T::id);
    if (found == list.cend()) return std::nullopt;
    return found - list.cbegin();
}

// The primary condition's inline kind and negation, or those of the additional condition named.
OrganizationRule editCondition(OrganizationRule rule, const QString &identifier,
                               const std::function<void(RuleConditionKind &, bool &)> &change)
{
    // The primary identifier begins with conditionIdentifierPrefix too, so it is compared as a
    // whole before anything is parsed as an id. An unknown identifier matches neither branch, and
    // change is not called.
    if (identifier == RulePipelines::primaryConditionIdentifier)
        change(rule.conditionKind, rule.isConditionNegated);
    else if (const auto index =
                 indexOf(rule.additionalConditions, identifier, RulePipelines::conditionIdentifierPrefix))
        change(rule.additionalConditions[*index].kind, rule.additionalConditions[*index].isNegated);
    return rule;
}

} // namespace

QString conditionGroupIdentifier(const QUuid &id)
{
    return conditionGroupIdentifierPrefix + zavik::uuidText(id);
}

std::optional<QString> whenTitle(const OrganizationRule &rule)
{
    // The primary condition counts as 1, and so does a group, however many conditions it holds. No
    // additional conditions and one group give 1 + 0 + 1 = 2 and a title; the primary alone gives
    // 1 and none.
    if (1 + rule.additionalConditions.size() + rule.conditionGroups.size() < 2) return std::nullopt;
    return relationWord(rule.matchMode);
}

std::optional<QString> thenTitle(const OrganizationRule &rule)
{
    if (rule.actionSteps.isEmpty()) return std::nullopt;
    return andWord;
}

QString relationWord(RuleMatchMode mode)
{
    return mode == RuleMatchMode::all ? andWord : QStringLiteral("OR");
}

QString matchModeLabel(RuleMatchMode mode)
{
    return mode == RuleMatchMode::all ? QStringLiteral("MATCH ALL") : QStringLiteral("MATCH ANY");
}

QString conditionRelationWord(RuleConditionKind kind, bool isNegated)
{
    const auto pick = [isNegated](const char *plain, const char *negated) {
        return QString::fromLatin1(isNegated ? negated : plain);
    };
    // There is no default label, so a compiler with switch warnings can report a kind added
    // without a phrase.
    switch (kind) {
    case RuleConditionKind::nameContains:
    case RuleConditionKind::folderPathContains:
    case RuleConditionKind::contentContains:
        return pick("CONTAINS", "DOES NOT CONTAIN");
    case RuleConditionKind::nameBeginsWith:
        return pick("BEGINS WITH", "DOES NOT BEGIN WITH");
    case RuleConditionKind::nameEndsWith:
        return pick("ENDS WITH", "DOES NOT END WITH");
    case RuleConditionKind::nameMatchesRegex:
        return pick("MATCHES", "DOES NOT MATCH");
    case RuleConditionKind::largerThanMB:
        return pick("IS GREATER THAN", "IS NOT GREATER THAN");
    case RuleConditionKind::smallerThanMB:
        return pick("IS LESS THAN", "IS NOT LESS THAN");
    case RuleConditionKind::modifiedWithinDays:
    case RuleConditionKind::createdWithinDays:
        return pick("IS WITHIN", "IS NOT WITHIN");
    case RuleConditionKind::modifiedBeforeDays:
    case RuleConditionKind::createdBeforeDays:
        return pick("IS MORE THAN", "IS NOT MORE THAN");
    case RuleConditionKind::fileExtension:
    case RuleConditionKind::nameEquals:
    case RuleConditionKind::category:
    case RuleConditionKind::sourceApplication:
    case RuleConditionKind::localTag:
    case RuleConditionKind::finderTag:
    case RuleConditionKind::isDuplicateFile:
        return pick("IS", "IS NOT");
    }
    return pick("IS", "IS NOT");
}

// The primary row comes first and can only move down, if something follows it. With two additional
// conditions the up and down flags are false/true, true/true and true/false: the first additional
// row can move up because it then trades places with the primary.
QList<RuleEditorRowWiring> conditionRows(const OrganizationRule &rule)
{
    const qsizetype count = rule.additionalConditions.size();
    QList<RuleEditorRowWiring> rows{{RulePipelines::primaryConditionIdentifier, std::nullopt, false, count > 0, false}};
    for (qsizetype index = 0; index < count; ++index)
        rows.append({RulePipelines::conditionIdentifier(rule.additionalConditions[index].id),
                     relationWord(rule.matchMode), true, index < count - 1, true});
    return rows;
}

// Groups have no primary to trade places with, so the first cannot move up and a lone group cannot
// move at all. The first still carries a relation word, since the primary condition stands before
// it.
QList<RuleEditorRowWiring> groupRows(const OrganizationRule &rule)
{
    QList<RuleEditorRowWiring> rows;
    const qsizetype count = rule.conditionGroups.size();
    for (qsizetype index = 0; index < count; ++index)
        rows.append({conditionGroupIdentifier(rule.conditionGroups[index].id), relationWord(rule.matchMode), index > 0,
                     index < count - 1, true});
    return rows;
}

// The flags follow the pattern of conditionRows, but the relation word is fixed: matchMode plays
// no part in joining actions.
QList<RuleEditorRowWiring> actionRows(const OrganizationRule &rule)
{
    const qsizetype count = rule.actionSteps.size();
    QList<RuleEditorRowWiring> rows{{RulePipelines::primaryActionIdentifier, std::nullopt, false, count > 0, false}};
    for (qsizetype index = 0; index < count; ++index)
        rows.append({RulePipelines::actionStepIdentifier(rule.actionSteps[index].id), andWord, true, index < count - 1,
                     true});
    return rows;
}

OrganizationRule addCondition(OrganizationRule rule, const UuidSource &newId)
{
    rule.additionalConditions.append(RuleCondition{newId(), RuleConditionKind::nameContains, QString(), false});
    return rule;
}

// newId is called for the group first and for its condition second, so a source with prepared ids
// must supply them in that order. The group starts with one blank condition instead of none.
OrganizationRule addConditionGroup(OrganizationRule rule, const UuidSource &newId)
{
    RuleConditionGroup group;
    group.id = newId();
    group.matchMode = RuleMatchMode::all;
    group.conditions = {RuleCondition{newId(), RuleConditionKind::nameContains, QString(), false}};
    rule.conditionGroups.append(group);
    return rule;
}

OrganizationRule addExclusion(OrganizationRule rule, const UuidSource &newId)
{
    rule.exclusions.append(ExclusionRule{newId(), true, ExclusionKind::fileExtension, QString()});
    return rule;
}

OrganizationRule addActionStep(OrganizationRule rule, const UuidSource &newId)
{
    rule.actionSteps.append(RuleActionStep{newId(), RuleActionKind::moveToFolder, QString()});
    return rule;
}

OrganizationRule removeCondition(OrganizationRule rule, const QString &identifier)
{
    removeAll(rule.additionalConditions, idAfter(identifier, RulePipelines::conditionIdentifierPrefix));
    return rule;
}

OrganizationRule removeConditionGroup(OrganizationRule rule, const QString &identifier)
{
    removeAll(rule.conditionGroups, idAfter(identifier, conditionGroupIdentifierPrefix));
    return rule;
}

OrganizationRule removeActionStep(OrganizationRule rule, const QString &identifier)
{
    removeAll(rule.actionSteps, idAfter(identifier, RulePipelines::actionStepIdentifierPrefix));
    return rule;
}

// Takes the id itself, not a prefixed identifier; the optional only fits it to removeAll.
OrganizationRule removeExclusion(OrganizationRule rule, const QUuid &id)
{
    removeAll(rule.exclusions, std::optional(id));
    return rule;
}

OrganizationRule setConditionKind(OrganizationRule rule, const QString &identifier, RuleConditionKind kind)
{
    return editCondition(std::move(rule), identifier, [&](RuleConditionKind &edited, bool &) { edited = kind; });
}

OrganizationRule setConditionNegated(OrganizationRule rule, const QString &identifier, bool isNegated)
{
    return editCondition(std::move(rule), identifier, [&](RuleConditionKind &, bool &edited) { edited = isNegated; });
}

// "primary-action" does not begin with the step prefix, so the two branches cannot overlap. Only
// the first step with the id is changed.
OrganizationRule setActionKind(OrganizationRule rule, const QString &identifier, RuleActionKind kind)
{
    if (identifier == RulePipelines::primaryActionIdentifier)
        rule.actionKind = kind;
    else if (const auto index = indexOf(rule.actionSteps, identifier, RulePipelines::actionStepIdentifierPrefix))
        rule.actionSteps[*index].kind = kind;
    return rule;
}

} // namespace RuleEditorWiring

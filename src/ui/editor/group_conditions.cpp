/*
 * Edits a group's condition list as plain values: an edit works on its own copy of the group and
 * hands that copy back, so the caller has to store the result. Positions are looked up afresh by
 * condition id. Rows leave here under identifiers built from the group and condition ids, and the
 * drop form of moveCondition takes the same text apart again.
 */
#include "ui/editor/group_conditions.h"

namespace GroupConditions {

QString dragPrefix(const QUuid &groupId)
{
    return QStringLiteral("builder-group-condition:") + zavik::uuidText(groupId) + QLatin1Char(':');
}

QString dragIdentifier(const QUuid &groupId, const QUuid &conditionId)
{
    return dragPrefix(groupId) + zavik::uuidText(conditionId);
}

QString branchNamespace(const QUuid &groupId)
{
    return QStringLiteral("nested-group-") + zavik::uuidText(groupId);
}

std::optional<qsizetype> conditionIndex(const RuleConditionGroup &group, const QUuid &id)
{
    const auto found = std::ranges::find(group.conditions, id, &RuleCondition::id);
    if (found == group.conditions.cend()) return std::nullopt;
    return found - group.conditions.cbegin();
}

RuleConditionGroup moveCondition(RuleConditionGroup group, const QUuid &id, RuleMoveDirection direction)
{
    const auto index = conditionIndex(group, id);
    if (!index) return group;
    const qsizetype other = direction == RuleMoveDirection::up ? *index - 1 : *index + 1;
    // swapItemsAt needs both positions inside the list: up from index 0 gives -1, down from index
    // 2 of three gives 3, and both stop here.
    if (other < 0 || other >= group.conditions.size()) return group;
    group.conditions.swapItemsAt(*index, other);
    return group;
}

RuleConditionGroup moveCondition(RuleConditionGroup group, const QString &identifier, const QString &before)
{
    if (identifier == before) return group;
    const QString prefix = dragPrefix(group.id);
    const auto idIn = [&](const QString &text) -> std::optional<QUuid> {
        if (!text.startsWith(prefix)) return std::nullopt;
        return zavik::uuidFromText(text.mid(prefix.size()));
    };
    const auto dragged = idIn(identifier);
    const auto target = idIn(before);
    if (!dragged || !target) return group;
    const auto from = conditionIndex(group, *dragged);
    const auto to = conditionIndex(group, *target);
    if (!from || !to) return group;
    const RuleCondition moved = group.conditions.takeAt(*from);
    // Taking the row out shifts the later ones left by one. Dragging A before D in A B C D has
    // from 0 and to 3; D then sits at 2, so inserting there gives B C A D. Dragging D before B
    // needs no shift: inserting at 1 gives A D B C.
    group.conditions.insert(*from < *to ? *to - 1 : *to, moved);
    return group;
}

RuleConditionGroup duplicateCondition(RuleConditionGroup group, const QUuid &id, const UuidSource &newId)
{
    const auto index = conditionIndex(group, id);
    if (!index) return group;
    RuleCondition copy = group.conditions[*index];
    // conditionIndex stops at the first match, so a copy that kept its id could not be reached
    // through it.
    copy.id = newId();
    group.conditions.insert(*index + 1, copy);
    return group;
}

RuleConditionGroup addCondition(RuleConditionGroup group, const UuidSource &newId)
{
    group.conditions.append(RuleCondition{newId(), RuleConditionKind::nameContains, QString(), false});
    return group;
}

RuleConditionGroup removeCondition(RuleConditionGroup group, const QUuid &id)
{
    group.conditions.removeIf([&](const RuleCondition &condition) { return condition.id == id; });
    return group;
}

QList<RuleEditorRowWiring> rows(const RuleConditionGroup &group)
{
    QList<RuleEditorRowWiring> made;
    // With three rows the first can only move down, the middle one both ways and the last only up;
    // a lone row can do neither.
    const qsizetype count = group.conditions.size();
    for (qsizetype index = 0; index < count; ++index)
        made.append({dragIdentifier(group.id, group.conditions[index].id),
                     index == 0 ? std::nullopt : std::optional(RuleEditorWiring::relationWord(group.matchMode)),
                     index > 0, index < count - 1, count >= 2});
    return made;
}

} // namespace GroupConditions

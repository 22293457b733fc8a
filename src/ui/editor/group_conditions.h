#pragma once

// The edits of one condition group's own list: moves by direction and by drop, duplicate, add and delete.
// Each takes the group and returns it rewritten; an id that is not there, another group's identifier or
// a move past either end returns it unchanged.

#include "model/rule_condition.h"
#include "ui/editor/rule_editor_wiring.h"
#include "ui/editor/rule_pipelines.h"

namespace GroupConditions {

// "builder-group-condition:<group>:", which every condition of the group carries before its own id.
QString dragPrefix(const QUuid &groupId);
QString dragIdentifier(const QUuid &groupId, const QUuid &conditionId);
// "nested-group-<group>": the namespace of the group's branch connectors.
QString branchNamespace(const QUuid &groupId);

std::optional<qsizetype> conditionIndex(const RuleConditionGroup &group, const QUuid &id);
RuleConditionGroup moveCondition(RuleConditionGroup group, const QUuid &id, RuleMoveDirection direction);
RuleConditionGroup moveCondition(RuleConditionGroup group, const QString &identifier, const QString &before);
RuleConditionGroup duplicateCondition(RuleConditionGroup group, const QUuid &id, const UuidSource &newId);
RuleConditionGroup addCondition(RuleConditionGroup group, const UuidSource &newId);
RuleConditionGroup removeCondition(RuleConditionGroup group, const QUuid &id);

// The group's rows: the first has no relation; a row may be deleted only while the group has two or more.
QList<RuleEditorRowWiring> rows(const RuleConditionGroup &group);

} // namespace GroupConditions

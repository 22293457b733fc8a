/*
 * Treats the inline primary and the list behind it as one sequence, and moves or duplicates
 * entries in it. Moves by identifier flatten the rule into a pipeline, reorder that and write it
 * back; moves by id swap neighbours in the stored list and hand over to the movePrimary functions
 * at its top. The primary stores no id, so an entry that becomes primary loses its own, and a
 * former primary gets a fresh one from newId. Condition groups form a separate list without a
 * primary. A request that names a missing entry returns the rule unchanged.
 */
#include "ui/editor/rule_pipelines.h"

namespace RulePipelines {

namespace {

template <typename T> std::optional<qsizetype> indexOfId(const QList<T> &list, const QUuid &id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return i;
    return std::nullopt;
}

// A stored id for a pipeline entry: the one its identifier names, else a fresh one (the former primary,
// or text that is not a UUID).
QUuid idFromIdentifier(QString identifier, const QString &prefix, const UuidSource &newId)
{
    // The primary action's "primary-action" lacks the step prefix and gets its fresh id here. The
    // primary condition's "rule-condition:primary" has its prefix and is caught by the comparison
    // with "primary" below.
    if (!identifier.startsWith(prefix))
        return newId();
    identifier.remove(prefix);
    if (identifier == QLatin1String("primary"))
        return newId();
    const auto parsed = zavik::uuidFromText(identifier);
    return parsed ? *parsed : newId();
}

// One place up or down by swapping neighbours; false when there is no neighbour that way.
template <typename T> bool swapNeighbour(QList<T> &list, qsizetype index, RuleMoveDirection direction)
{
    const qsizetype other = direction == RuleMoveDirection::up ? index - 1 : index + 1;
    if (other < 0 || other >= list.size())
        return false;
    list.swapItemsAt(index, other);
    return true;
}

// A copy of the entry at `index` with a fresh id, right after it.
template <typename T> void insertCopyAfter(QList<T> &list, qsizetype index, const UuidSource &newId)
{
    // The copy is taken by value, so the new id does not touch the source entry. For the last
    // entry, index + 1 equals the size, which insert accepts as an append.
    T copy = list[index];
    copy.id = newId();
    list.insert(index + 1, std::move(copy));
}

// The member pointer picks the list, so conditions and action steps share this code.
template <typename T>
OrganizationRule duplicateEntry(OrganizationRule rule, QList<T> OrganizationRule::*list, const QUuid &id,
                                const UuidSource &newId)
{
    if (const auto index = indexOfId(rule.*list, id))
        insertCopyAfter(rule.*list, *index, newId);
    return rule;
}

// One place up or down in the rule's list; the first entry moving up trades places with the primary.
template <typename T>
OrganizationRule moveEntry(OrganizationRule rule, QList<T> OrganizationRule::*list, const QUuid &id,
                           RuleMoveDirection direction, const UuidSource &newId,
                           OrganizationRule (*movePrimaryDown)(OrganizationRule, const UuidSource &))
{
    const auto index = indexOfId(rule.*list, id);
    if (!index)
        return rule;
    // The primary lives outside the list, so swapNeighbour would find index -1 and do nothing.
    // Moving the first entry up is the same exchange as moving the primary down.
    if (*index == 0 && direction == RuleMoveDirection::up)
        return movePrimaryDown(std::move(rule), newId);
    // The result can be ignored: the last entry moving down has no neighbour and stays put.
    swapNeighbour(rule.*list, *index, direction);
    return rule;
}

// Moves the item named `identifier` to just before the one named `before`; nullopt when either is missing.
template <typename Item>
std::optional<QList<Item>> movedBefore(QList<Item> pipeline, const QString &identifier, const QString &before)
{
    const auto find = [&](const QString &name) -> qsizetype {
        for (qsizetype i = 0; i < pipeline.size(); ++i)
            if (pipeline[i].identifier == name)
                return i;
        return -1;
    };
    const qsizetype from = find(identifier);
    const qsizetype target = find(before);
    if (from < 0 || target < 0)
        return std::nullopt;
    Item moved = pipeline.takeAt(from);
    // Taking the item out shifts later ones down by one. In A B C D, moving A before D has from 0
    // and target 3, so it goes in at 2: B C A D. Moving D before B has target 1, which is
    // unaffected: A D B C.
    pipeline.insert(from < target ? target - 1 : target, std::move(moved));
    return pipeline;
}

RuleCondition primaryCondition(const OrganizationRule &rule, const QUuid &id)
{
    return RuleCondition{id, rule.conditionKind, rule.conditionValue, rule.isConditionNegated};
}

// The condition's id is dropped, as the rule has no field for a primary id.
void setPrimaryCondition(OrganizationRule &rule, const RuleCondition &condition)
{
    rule.conditionKind = condition.kind;
    rule.conditionValue = condition.value;
    rule.isConditionNegated = condition.isNegated;
}

} // namespace

QString conditionIdentifier(const QUuid &id)
{
    return conditionIdentifierPrefix + zavik::uuidText(id);
}

QString actionStepIdentifier(const QUuid &id)
{
    return actionStepIdentifierPrefix + zavik::uuidText(id);
}

QList<RuleConditionPipelineItem> conditionPipeline(const OrganizationRule &rule, const UuidSource &newId)
{
    QList<RuleConditionPipelineItem> pipeline;
    pipeline.reserve(rule.additionalConditions.size() + 1);
    // This id only fills the field. applyConditionPipeline goes by the identifier and never stores
    // it, so a primary that moves down draws a second id there.
    pipeline.append({primaryConditionIdentifier, primaryCondition(rule, newId())});
    for (const RuleCondition &condition : rule.additionalConditions)
        pipeline.append({conditionIdentifier(condition.id), condition});
    return pipeline;
}

OrganizationRule applyConditionPipeline(OrganizationRule rule, const QList<RuleConditionPipelineItem> &pipeline,
                                        const UuidSource &newId)
{
    // A rule cannot be without a primary, so an empty pipeline is ignored instead of clearing the
    // conditions.
    if (pipeline.isEmpty())
        return rule;
    setPrimaryCondition(rule, pipeline.first().condition);
    QList<RuleCondition> additional;
    additional.reserve(pipeline.size() - 1);
    for (qsizetype i = 1; i < pipeline.size(); ++i) {
        RuleCondition condition = pipeline[i].condition;
        condition.id = idFromIdentifier(pipeline[i].identifier, conditionIdentifierPrefix, newId);
        additional.append(std::move(condition));
    }
    rule.additionalConditions = std::move(additional);
    return rule;
}

QList<RuleActionPipelineItem> actionPipeline(const OrganizationRule &rule)
{
    QList<RuleActionPipelineItem> pipeline;
    pipeline.reserve(rule.actionSteps.size() + 1);
    pipeline.append({primaryActionIdentifier, rule.actionKind, rule.actionValue});
    for (const RuleActionStep &step : rule.actionSteps)
        pipeline.append({actionStepIdentifier(step.id), step.kind, step.value});
    return pipeline;
}

// The first item becomes the inline action and the rest become the steps. For a step followed by
// the old primary, the step's kind and value move inline and its id is lost, while the old primary
// becomes a step with a fresh id.
OrganizationRule applyActionPipeline(OrganizationRule rule, const QList<RuleActionPipelineItem> &pipeline,
                                     const UuidSource &newId)
{
    if (pipeline.isEmpty())
        return rule;
    rule.actionKind = pipeline.first().kind;
    rule.actionValue = pipeline.first().value;
    QList<RuleActionStep> steps;
    steps.reserve(pipeline.size() - 1);
    for (qsizetype i = 1; i < pipeline.size(); ++i)
        steps.append({idFromIdentifier(pipeline[i].identifier, actionStepIdentifierPrefix, newId), pipeline[i].kind,
                      pipeline[i].value});
    rule.actionSteps = std::move(steps);
    return rule;
}

// The index counts additionalConditions alone; in the pipeline the same condition sits one place
// later, after the primary.
std::optional<qsizetype> additionalConditionIndex(const OrganizationRule &rule, const QUuid &id)
{
    return indexOfId(rule.additionalConditions, id);
}

std::optional<qsizetype> conditionGroupIndex(const OrganizationRule &rule, const QUuid &id)
{
    return indexOfId(rule.conditionGroups, id);
}

std::optional<qsizetype> actionStepIndex(const OrganizationRule &rule, const QUuid &id)
{
    return indexOfId(rule.actionSteps, id);
}

OrganizationRule movePrimaryConditionDown(OrganizationRule rule, const UuidSource &newId)
{
    if (rule.additionalConditions.isEmpty())
        return rule;
    const RuleCondition promoted = rule.additionalConditions.first();
    // The primary must be read before setPrimaryCondition overwrites it. Entries after the first
    // keep their places and ids.
    const RuleCondition demoted = primaryCondition(rule, newId());
    setPrimaryCondition(rule, promoted);
    rule.additionalConditions[0] = demoted;
    return rule;
}

// The copy goes to the front of the list, which is the place right after the primary.
OrganizationRule duplicatePrimaryCondition(OrganizationRule rule, const UuidSource &newId)
{
    rule.additionalConditions.prepend(primaryCondition(rule, newId()));
    return rule;
}

OrganizationRule duplicateAdditionalCondition(OrganizationRule rule, const QUuid &id, const UuidSource &newId)
{
    return duplicateEntry(std::move(rule), &OrganizationRule::additionalConditions, id, newId);
}

OrganizationRule moveAdditionalCondition(OrganizationRule rule, const QUuid &id, RuleMoveDirection direction,
                                         const UuidSource &newId)
{
    return moveEntry(std::move(rule), &OrganizationRule::additionalConditions, id, direction, newId,
                     &movePrimaryConditionDown);
}

OrganizationRule moveTopLevelCondition(const OrganizationRule &rule, const QString &identifier, const QString &before,
                                       const UuidSource &newId)
{
    // Both names must carry the condition prefix, which keeps "condition-group:" identifiers out.
    // The primary's identifier passes, so a condition can be dropped before it and become the new
    // primary.
    if (identifier == before || !identifier.startsWith(conditionIdentifierPrefix) ||
        !before.startsWith(conditionIdentifierPrefix))
        return rule;
    const auto moved = movedBefore(conditionPipeline(rule, newId), identifier, before);
    return moved ? applyConditionPipeline(rule, *moved, newId) : rule;
}

OrganizationRule duplicateConditionGroup(OrganizationRule rule, const QUuid &id, const UuidSource &newId)
{
    const auto index = conditionGroupIndex(rule, id);
    if (!index)
        return rule;
    insertCopyAfter(rule.conditionGroups, *index, newId);
    // The copy sits at index + 1 and still holds the source group's condition ids, so each is
    // replaced to keep the two groups' conditions distinct.
    for (RuleCondition &condition : rule.conditionGroups[*index + 1].conditions)
        condition.id = newId();
    return rule;
}

// With no primary above the list, the first group moving up stays where it is, like the last
// moving down.
OrganizationRule moveConditionGroup(OrganizationRule rule, const QUuid &id, RuleMoveDirection direction)
{
    if (const auto index = conditionGroupIndex(rule, id))
        swapNeighbour(rule.conditionGroups, *index, direction);
    return rule;
}

OrganizationRule movePrimaryActionDown(OrganizationRule rule, const UuidSource &newId)
{
    if (rule.actionSteps.isEmpty())
        return rule;
    const RuleActionStep promoted = rule.actionSteps.first();
    // Built before the two inline fields are overwritten below, or the old primary action would be
    // lost.
    const RuleActionStep demoted{newId(), rule.actionKind, rule.actionValue};
    rule.actionKind = promoted.kind;
    rule.actionValue = promoted.value;
    rule.actionSteps[0] = demoted;
    return rule;
}

OrganizationRule duplicatePrimaryAction(OrganizationRule rule, const UuidSource &newId)
{
    rule.actionSteps.prepend({newId(), rule.actionKind, rule.actionValue});
    return rule;
}

OrganizationRule duplicateActionStep(OrganizationRule rule, const QUuid &id, const UuidSource &newId)
{
    return duplicateEntry(std::move(rule), &OrganizationRule::actionSteps, id, newId);
}

OrganizationRule moveActionStep(OrganizationRule rule, const QUuid &id, RuleMoveDirection direction,
                                const UuidSource &newId)
{
    return moveEntry(std::move(rule), &OrganizationRule::actionSteps, id, direction, newId, &movePrimaryActionDown);
}

// No prefix check is needed: an identifier that is not in the action pipeline makes movedBefore
// return nullopt, and the rule comes back as it was.
OrganizationRule moveActionStep(const OrganizationRule &rule, const QString &identifier, const QString &before,
                                const UuidSource &newId)
{
    if (identifier == before)
        return rule;
    const auto moved = movedBefore(actionPipeline(rule), identifier, before);
    return moved ? applyActionPipeline(rule, *moved, newId) : rule;
}

} // namespace RulePipelines

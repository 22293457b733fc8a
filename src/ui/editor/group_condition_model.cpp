/*
 * Presents one condition group of a card's rule to QML and writes edits of it back through the
 * card. Reads go through group(), which looks the group up afresh each time. Writes go through
 * editGroup(), which hands the card a function from rule to changed rule; the card's ruleChanged
 * signal runs reload(), which refills the rows. Except for dropCondition(), the methods addressed
 * to a row first turn its drag identifier, the group's prefix followed by the condition's id, back
 * into the id and do nothing when that fails.
 */
#include "ui/editor/group_condition_model.h"

GroupConditionModel::GroupConditionModel(QObject *parent) : QObject(parent)
{
    // The identifier role asks dragPrefix() whenever it runs, so it follows the current group id.
    m_conditions = new GroupConditionListModel(
        {{"identifier",
          [this](const RuleCondition &condition) { return QVariant(dragPrefix() + zavik::uuidText(condition.id)); }},
         {"kind", [](const RuleCondition &condition) { return QVariant(zavik::rawValue(condition.kind)); }},
         {"value", [](const RuleCondition &condition) { return QVariant(condition.value); }},
         {"isNegated", [](const RuleCondition &condition) { return QVariant(condition.isNegated); }}},
        this);
}

void GroupConditionModel::setCard(RuleCardController *card)
{
    if (m_card == card) return;
    // Cut before the switch, or changes of the old card's rule would still trigger reload().
    disconnect(m_ruleConnection);
    m_card = card;
    if (card) m_ruleConnection = connect(card, &RuleCardController::ruleChanged, this, &GroupConditionModel::reload);
    Q_EMIT cardChanged();
    reload();
}

void GroupConditionModel::setGroupId(const QString &id)
{
    if (m_groupId == id) return;
    m_groupId = id;
    m_conditions->setRecords({}); // another group's rows are not this one's
    Q_EMIT cardChanged();
    reload();
}

// Null without a card or rule, on an unreadable id, or when the rule does not hold the group. The
// pointer is for use at once: do not keep it across an edit of the rule.
const RuleConditionGroup *GroupConditionModel::group() const
{
    const auto id = zavik::uuidFromText(m_groupId);
    if (!m_card || !m_card->rule() || !id) return nullptr;
    const auto &groups = m_card->rule()->conditionGroups;
    const auto found = std::ranges::find(groups, *id, &RuleConditionGroup::id);
    return found == groups.cend() ? nullptr : &*found;
}

void GroupConditionModel::reload()
{
    const RuleConditionGroup *current = group();
    m_conditions->setRecords(current ? current->conditions : QList<RuleCondition>());
    Q_EMIT groupChanged();
}

int GroupConditionModel::count() const
{
    const RuleConditionGroup *current = group();
    return current ? int(current->conditions.size()) : 0;
}

bool GroupConditionModel::matchAll() const
{
    const RuleConditionGroup *current = group();
    // A missing group reads as match-all, so relation() then gives the word for that mode.
    return !current || current->matchMode == RuleMatchMode::all;
}

void GroupConditionModel::setMatchAll(bool matchAll)
{
    editGroup([&](RuleConditionGroup edited) {
        edited.matchMode = matchAll ? RuleMatchMode::all : RuleMatchMode::any;
        return edited;
    });
}

QString GroupConditionModel::relation() const
{
    return RuleEditorWiring::relationWord(matchAll() ? RuleMatchMode::all : RuleMatchMode::any);
}

QString GroupConditionModel::branchTitle() const
{
    // A single condition has nothing to be joined to, and an empty title is what BranchConnectors
    // takes as no connectors.
    return count() < 2 ? QString() : relation();
}

QString GroupConditionModel::branchNamespace() const
{
    const auto id = zavik::uuidFromText(m_groupId);
    return id ? GroupConditions::branchNamespace(*id) : QString();
}

QString GroupConditionModel::dragPrefix() const
{
    const auto id = zavik::uuidFromText(m_groupId);
    return id ? GroupConditions::dragPrefix(*id) : QString();
}

QVariantMap GroupConditionModel::rows() const
{
    QVariantMap map;
    if (const RuleConditionGroup *current = group())
        for (const RuleEditorRowWiring &row : GroupConditions::rows(*current))
            map.insert(row.identifier, QVariantMap{{QStringLiteral("relation"), row.relation.value_or(QString())},
                                                   {QStringLiteral("canMoveUp"), row.canMoveUp},
                                                   {QStringLiteral("canMoveDown"), row.canMoveDown},
                                                   {QStringLiteral("deletable"), row.deletable}});
    return map;
}

std::optional<QUuid> GroupConditionModel::conditionId(const QString &identifier) const
{
    const QString prefix = dragPrefix();
    // The empty prefix is refused explicitly because every string starts with it; without a group,
    // any bare id would pass.
    if (prefix.isEmpty() || !identifier.startsWith(prefix)) return std::nullopt;
    return zavik::uuidFromText(identifier.mid(prefix.size()));
}

// The change receives a copy of the group and returns the new version. The group is searched by id
// in the rule the card passes in, not through group(), so the edit lands in the rule that is
// returned. A rule without the group comes back as it was.
void GroupConditionModel::editGroup(const std::function<RuleConditionGroup(RuleConditionGroup)> &change)
{
    const auto id = zavik::uuidFromText(m_groupId);
    if (!m_card || !id) return;
    m_card->edit([&](OrganizationRule rule) {
        for (RuleConditionGroup &each : rule.conditionGroups)
            if (each.id == *id) each = change(each);
        return rule;
    });
}

void GroupConditionModel::editCondition(const QString &identifier, const std::function<void(RuleCondition &)> &change)
{
    const auto id = conditionId(identifier);
    if (!id) return;
    editGroup([&](RuleConditionGroup edited) {
        // The index is looked up in the group being edited; a condition that is not there leaves
        // the group as it was.
        if (const auto index = GroupConditions::conditionIndex(edited, *id)) change(edited.conditions[*index]);
        return edited;
    });
}

void GroupConditionModel::moveCondition(const QString &identifier, int direction)
{
    const auto id = conditionId(identifier);
    if (!id) return;
    editGroup([&](RuleConditionGroup edited) {
        // Only 0 means up; any other number moves down.
        return GroupConditions::moveCondition(std::move(edited), *id,
                                              direction == 0 ? RuleMoveDirection::up : RuleMoveDirection::down);
    });
}

void GroupConditionModel::dropCondition(const QString &identifier, const QString &before)
{
    // Both identifiers are handed on as text, unlike in moveCondition() above, which needs the
    // parsed id.
    editGroup([&](RuleConditionGroup edited) { return GroupConditions::moveCondition(std::move(edited), identifier, before); });
}

void GroupConditionModel::duplicateCondition(const QString &identifier)
{
    const auto id = conditionId(identifier);
    if (!id || !m_card) return;
    editGroup([&](RuleConditionGroup edited) {
        return GroupConditions::duplicateCondition(std::move(edited), *id, m_card->uuidSource());
    });
}

void GroupConditionModel::addCondition()
{
    if (!m_card) return;
    editGroup([&](RuleConditionGroup edited) { return GroupConditions::addCondition(std::move(edited), m_card->uuidSource()); });
}

void GroupConditionModel::removeCondition(const QString &identifier)
{
    const auto id = conditionId(identifier);
    if (!id) return;
    editGroup([&](RuleConditionGroup edited) { return GroupConditions::removeCondition(std::move(edited), *id); });
}

void GroupConditionModel::setKind(const QString &identifier, const QString &kind)
{
    const auto chosen = zavik::caseFromRaw<RuleConditionKind>(kind);
    // An unknown raw value stops here, before the card is asked for an edit.
    if (!chosen) return;
    editCondition(identifier, [&](RuleCondition &condition) { condition.kind = *chosen; });
}

void GroupConditionModel::setNegated(const QString &identifier, bool isNegated)
{
    editCondition(identifier, [&](RuleCondition &condition) { condition.isNegated = isNegated; });
}

void GroupConditionModel::setValue(const QString &identifier, const QString &value)
{
    editCondition(identifier, [&](RuleCondition &condition) { condition.value = value; });
}

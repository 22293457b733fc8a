/*
 * Serves the expanded editor without keeping a rule of its own: getters look at the card's current
 * rule on each call, and setters pass a function to the card, which sends it to the store. The
 * result returns as the card's ruleChanged, on which reload() refreshes the group model and sends
 * this class's own ruleChanged. With no card or no rule, getters fall back to fixed defaults and
 * edits do nothing.
 */
#include "ui/editor/rule_editor_controller.h"

namespace {

// The identifier is left out because rows() uses it as the key. A row without a relation gets an
// empty string, so the key is present on every row.
QVariantMap rowMap(const RuleEditorRowWiring &row)
{
    return {{QStringLiteral("relation"), row.relation.value_or(QString())},
            {QStringLiteral("canMoveUp"), row.canMoveUp},
            {QStringLiteral("canMoveDown"), row.canMoveDown},
            {QStringLiteral("deletable"), row.deletable}};
}

} // namespace

// The identifier role is the text that the group methods below take back; groupId is the bare id.
RuleEditorController::RuleEditorController(QObject *parent)
    : QObject(parent),
      m_groups(new ConditionGroupListModel(
          {{"groupId", [](const RuleConditionGroup &group) { return QVariant(zavik::uuidText(group.id)); }},
           {"identifier",
            [](const RuleConditionGroup &group) {
                return QVariant(RuleEditorWiring::conditionGroupIdentifier(group.id));
            }}},
          this))
{
}

void RuleEditorController::setCard(RuleCardController *card)
{
    if (m_card == card) return;
    // Otherwise the former card would go on triggering reload() here.
    disconnect(m_ruleConnection);
    m_card = card;
    // The card also sends ruleChanged on a language change, so this editor's properties are read
    // again then too, though the groups are the same.
    if (card) m_ruleConnection = connect(card, &RuleCardController::ruleChanged, this, &RuleEditorController::reload);
    Q_EMIT cardChanged();
    reload();
}

// Also runs when the card is set to null, which empties the group list. The groups are set before
// the signal, so listeners find them in step with rows().
void RuleEditorController::reload()
{
    m_groups->setRecords(m_card && m_card->rule() ? m_card->rule()->conditionGroups : QList<RuleConditionGroup>());
    Q_EMIT ruleChanged();
}

// Points into the card's own copy, which its next reload replaces, so callers fetch it on each
// call and must not hold on to it. Null when the card is unset, destroyed or without a rule.
const OrganizationRule *RuleEditorController::current() const
{
    return m_card && m_card->rule() ? &*m_card->rule() : nullptr;
}

QString RuleEditorController::whenTitle() const
{
    const OrganizationRule *rule = current();
    if (!rule) return QString();
    return RuleEditorWiring::whenTitle(*rule).value_or(QString());
}

QString RuleEditorController::thenTitle() const
{
    const OrganizationRule *rule = current();
    if (!rule) return QString();
    return RuleEditorWiring::thenTitle(*rule).value_or(QString());
}

QString RuleEditorController::matchModeLabel() const
{
    return RuleEditorWiring::matchModeLabel(matchAll() ? RuleMatchMode::all : RuleMatchMode::any);
}

// Without a rule this is true, and matchModeLabel() follows it with the wording for all.
bool RuleEditorController::matchAll() const
{
    const OrganizationRule *rule = current();
    if (!rule) return true;
    return rule->matchMode == RuleMatchMode::all;
}

void RuleEditorController::setMatchAll(bool matchAll)
{
    edit([&](OrganizationRule rule) {
        rule.matchMode = matchAll ? RuleMatchMode::all : RuleMatchMode::any;
        return rule;
    });
}

// Carries the rule's id, so the namespaces of two cards differ; the other prefix in
// actionNamespace() keeps conditions and actions of one card apart.
QString RuleEditorController::conditionNamespace() const
{
    const OrganizationRule *rule = current();
    if (!rule) return QString();
    return QStringLiteral("rule-conditions-") + zavik::uuidText(rule->id);
}

QString RuleEditorController::actionNamespace() const
{
    const OrganizationRule *rule = current();
    if (!rule) return QString();
    return QStringLiteral("rule-actions-") + zavik::uuidText(rule->id);
}

QVariantMap RuleEditorController::rows() const
{
    const OrganizationRule *rule = current();
    if (!rule) return QVariantMap();
    QVariantMap map;
    // Condition rows, group cards and action rows share one map, so their identifiers must differ
    // across the three lists: insert replaces the entry of a key already present. The braced list
    // keeps the three temporaries alive until the loop ends.
    for (const auto &list :
         {RuleEditorWiring::conditionRows(*rule), RuleEditorWiring::groupRows(*rule), RuleEditorWiring::actionRows(*rule)})
        for (const RuleEditorRowWiring &row : list)
            map.insert(row.identifier, rowMap(row));
    return map;
}

bool RuleEditorController::allowsBackgroundExecution() const
{
    const OrganizationRule *rule = current();
    if (!rule) return false;
    return rule->allowsBackgroundExecution;
}

void RuleEditorController::setAllowsBackgroundExecution(bool allows)
{
    edit([&](OrganizationRule rule) {
        rule.allowsBackgroundExecution = allows;
        return rule;
    });
}

// Independent of allowsBackgroundExecution: the two are separate fields of the rule, and setting
// one leaves the other as it was.
bool RuleEditorController::allowsRiskyActions() const
{
    const OrganizationRule *rule = current();
    if (!rule) return false;
    return rule->backgroundExecutionPolicy == RuleBackgroundExecutionPolicy::allowRiskyActions;
}

void RuleEditorController::setAllowsRiskyActions(bool allows)
{
    edit([&](OrganizationRule rule) {
        rule.backgroundExecutionPolicy = allows ? RuleBackgroundExecutionPolicy::allowRiskyActions
                                                : RuleBackgroundExecutionPolicy::safeActionsOnly;
        return rule;
    });
}

bool RuleEditorController::hasHighRiskAction() const
{
    const OrganizationRule *rule = current();
    if (!rule) return false;
    return rule->hasHighRiskBackgroundAction();
}

// Returns the phrase untranslated, unlike the card's pinHelp(). Without a rule
// allowsRiskyActions() is false, so the second phrase is given.
QString RuleEditorController::riskBadgeHelp() const
{
    return allowsRiskyActions() ? QStringLiteral("高风险动作：此规则允许在后台自动执行")
                                : QStringLiteral("高风险动作：后台默认不会自动执行");
}

void RuleEditorController::setConditionKind(const QString &identifier, const QString &kind)
{
    // Parsed before the edit, so an unknown kind never reaches the store. The identifier is passed
    // on as it is, for RuleEditorWiring to resolve.
    const auto chosen = zavik::caseFromRaw<RuleConditionKind>(kind);
    if (!chosen) return;
    edit([&](OrganizationRule rule) { return RuleEditorWiring::setConditionKind(std::move(rule), identifier, *chosen); });
}

void RuleEditorController::setConditionNegated(const QString &identifier, bool isNegated)
{
    edit([&](OrganizationRule rule) {
        return RuleEditorWiring::setConditionNegated(std::move(rule), identifier, isNegated);
    });
}

void RuleEditorController::setActionKind(const QString &identifier, const QString &kind)
{
    const auto chosen = zavik::caseFromRaw<RuleActionKind>(kind);
    if (!chosen) return;
    edit([&](OrganizationRule rule) { return RuleEditorWiring::setActionKind(std::move(rule), identifier, *chosen); });
}

void RuleEditorController::addCondition()
{
    // m_card can be used inside the function because edit() calls it through the card and skips it
    // when there is none. Ids come from the card's source, so one set with setUuidSource applies
    // to these additions too.
    edit([&](OrganizationRule rule) { return RuleEditorWiring::addCondition(std::move(rule), m_card->uuidSource()); });
}

void RuleEditorController::addConditionGroup()
{
    edit([&](OrganizationRule rule) {
        return RuleEditorWiring::addConditionGroup(std::move(rule), m_card->uuidSource());
    });
}

void RuleEditorController::addActionStep()
{
    edit([&](OrganizationRule rule) { return RuleEditorWiring::addActionStep(std::move(rule), m_card->uuidSource()); });
}

// The three removals hand over the whole identifier; which element it means is decided in
// RuleEditorWiring.
void RuleEditorController::removeCondition(const QString &identifier)
{
    edit([&](OrganizationRule rule) { return RuleEditorWiring::removeCondition(std::move(rule), identifier); });
}

void RuleEditorController::removeConditionGroup(const QString &identifier)
{
    edit([&](OrganizationRule rule) { return RuleEditorWiring::removeConditionGroup(std::move(rule), identifier); });
}

void RuleEditorController::removeActionStep(const QString &identifier)
{
    edit([&](OrganizationRule rule) { return RuleEditorWiring::removeActionStep(std::move(rule), identifier); });
}

// Takes the id out of a group card's identifier. Text without the group prefix, such as a bare id,
// gives nothing.
std::optional<QUuid> RuleEditorController::groupId(const QString &identifier) const
{
    if (!identifier.startsWith(RuleEditorWiring::conditionGroupIdentifierPrefix)) return std::nullopt;
    return zavik::uuidFromText(identifier.mid(RuleEditorWiring::conditionGroupIdentifierPrefix.size()));
}

void RuleEditorController::moveConditionGroup(const QString &identifier, int direction)
{
    // The id is needed by RulePipelines in place of the identifier, and a malformed one returns
    // here without calling the store.
    const auto id = groupId(identifier);
    if (!id) return;
    edit([&](OrganizationRule rule) {
        return RulePipelines::moveConditionGroup(std::move(rule), *id,
                                                 direction == 0 ? RuleMoveDirection::up : RuleMoveDirection::down);
    });
}

void RuleEditorController::duplicateConditionGroup(const QString &identifier)
{
    const auto id = groupId(identifier);
    if (!id) return;
    // The function captures id by reference, which works because the edit is carried out before
    // this method returns.
    edit([&](OrganizationRule rule) {
        return RulePipelines::duplicateConditionGroup(std::move(rule), *id, m_card->uuidSource());
    });
}

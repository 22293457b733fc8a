/*
 * Keeps a copy of one rule from the store and turns it into what a card displays. A change of
 * store, rule id or the store's rules leads to reload(), which replaces the copy, the cached
 * summary and, once they have been read, the pipeline models, then signals. Writes take the other
 * way round: a setter hands edit() a function from rule to rule, the store applies it, and the
 * card's own copy changes when rulesChanged brings it back through reload().
 */
#include "ui/editor/rule_card_controller.h"

#include "model/rule_display_name.h"
#include "model/zavik_localizer.h"
#include "ui/editor/rule_summary.h"

// Both models start empty and are never replaced, which the CONSTANT properties rely on; later
// updates go through setRecords. The kind roles carry raw values, the same form the editor's kind
// setters parse back.
RuleCardController::RuleCardController(QObject *parent)
    : QObject(parent),
      m_conditions(new ConditionPipelineModel(
          {{"identifier", [](const RuleConditionPipelineItem &item) { return QVariant(item.identifier); }},
           {"kind", [](const RuleConditionPipelineItem &item) { return QVariant(zavik::rawValue(item.condition.kind)); }},
           {"value", [](const RuleConditionPipelineItem &item) { return QVariant(item.condition.value); }},
           {"isNegated", [](const RuleConditionPipelineItem &item) { return QVariant(item.condition.isNegated); }}},
          this)),
      m_actions(new ActionPipelineModel(
          {{"identifier", [](const RuleActionPipelineItem &item) { return QVariant(item.identifier); }},
           {"kind", [](const RuleActionPipelineItem &item) { return QVariant(zavik::rawValue(item.kind)); }},
           {"value", [](const RuleActionPipelineItem &item) { return QVariant(item.value); }}},
          this))
{
}

void RuleCardController::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    // On the first call these connections are still empty, and disconnecting an empty one does
    // nothing. Without this step a former store would go on driving the card.
    for (auto *connection : {&m_rulesConnection, &m_languageConnection, &m_sessionConnection})
        disconnect(*connection);
    m_store = store;
    if (store) {
        m_rulesConnection = connect(store, &ZavikStore::rulesChanged, this, &RuleCardController::reload);
        // A new language leaves the rule as it was, so reload() would stop at its equality test.
        // The summary is therefore reworded here and ruleChanged sent by hand, which also makes
        // the display name and pin help be read again.
        m_languageConnection = connect(store, &ZavikStore::appLanguageChanged, this, [this] {
            m_summary = summaryText();
            Q_EMIT ruleChanged();
        });
        m_sessionConnection =
            connect(store, &ZavikStore::ruleExecutionSessionChanged, this, &RuleCardController::executeDisabledChanged);
    }
    Q_EMIT storeChanged();
    reload();
}

// The text is kept even if it names no rule; reload() then leaves the card without one and
// exists() turns false.
void RuleCardController::setRuleId(const QString &id)
{
    if (m_ruleId == id) return;
    m_ruleId = id;
    Q_EMIT ruleIdChanged();
    reload();
}

void RuleCardController::reload()
{
    std::optional<OrganizationRule> rule;
    const auto id = zavik::uuidFromText(m_ruleId);
    if (m_store && id) {
        const auto &rules = m_store->rules();
        const auto found = std::ranges::find(rules, *id, &OrganizationRule::id);
        if (found != rules.cend()) rule = *found;
    }
    // rulesChanged does not say which rule changed, so a card whose own rule is still equal stops
    // here, without signals or model updates.
    if (rule == m_rule) return;
    // Has to be read before m_rule is replaced. When an enabled rule disappears from the store
    // this is true and isEnabled() afterwards false, so the execute button is told as well.
    const bool enabledBefore = isEnabled();
    m_rule = std::move(rule);
    // The summary and the pipelines are brought up to date before ruleChanged, because its
    // listeners read them straight away.
    m_summary = summaryText();
    if (m_pipelinesRead) followPipelines();
    Q_EMIT ruleChanged();
    if (enabledBefore != isEnabled()) Q_EMIT executeDisabledChanged();
}

// Const because the model getters reach it; it changes what the models hold, not the pointers. A
// card without a rule gets empty lists.
void RuleCardController::followPipelines() const
{
    // The primary row's condition has no id of its own; a fixed one keeps its row from changing on every edit.
    const UuidSource fixed = [] { return QUuid(); };
    m_conditions->setRecords(m_rule ? RulePipelines::conditionPipeline(*m_rule, fixed)
                                    : QList<RuleConditionPipelineItem>());
    m_actions->setRecords(m_rule ? RulePipelines::actionPipeline(*m_rule) : QList<RuleActionPipelineItem>());
}

void RuleCardController::readPipelines() const
{
    if (m_pipelinesRead) return;
    // Set before filling, so that a read arriving while setRecords runs returns at once and does
    // not start a second fill.
    m_pipelinesRead = true;
    followPipelines();
}

// Does nothing without a store or a rule. The functions passed in capture their arguments by
// reference, so they must run before updateRule returns and must not be kept for later.
void RuleCardController::edit(const std::function<OrganizationRule(OrganizationRule)> &change)
{
    if (!m_store || !m_rule) return;
    m_store->updateRule(m_rule->id, change);
}

QString RuleCardController::name() const
{
    return m_rule ? m_rule->name : QString();
}

void RuleCardController::setName(const QString &name)
{
    edit([&](OrganizationRule rule) {
        rule.name = name;
        return rule;
    });
}

QString RuleCardController::displayName() const
{
    return ruleDisplayName(name(), m_store ? m_store->appLanguage() : ZavikLanguage::system);
}

// Needs both the rule and the store's language, and is empty if either is absent. Called when one
// of them changes; summary() hands out the stored result.
QString RuleCardController::summaryText() const
{
    return m_rule && m_store ? RuleSummary::naturalLanguage(*m_rule, m_store->appLanguage()) : QString();
}

bool RuleCardController::isEnabled() const
{
    return m_rule && m_rule->isEnabled;
}

void RuleCardController::setIsEnabled(bool isEnabled)
{
    edit([&](OrganizationRule rule) {
        rule.isEnabled = isEnabled;
        return rule;
    });
}

bool RuleCardController::isPinnedToMenuBar() const
{
    return m_rule && m_rule->isPinnedToMenuBar;
}

// Without a rule this still gives the raw value of stopAfterMatch, so the menu has a valid choice
// to show.
QString RuleCardController::conflictStrategy() const
{
    return zavik::rawValue(m_rule ? m_rule->conflictStrategy : RuleConflictStrategy::stopAfterMatch);
}

void RuleCardController::setConflictStrategy(const QString &strategy)
{
    // An unknown raw value ends here, before the store is asked to update anything.
    const auto chosen = zavik::caseFromRaw<RuleConflictStrategy>(strategy);
    if (!chosen) return;
    edit([&](OrganizationRule rule) {
        rule.conflictStrategy = *chosen;
        return rule;
    });
}

// A card without a rule reads as protected. The setter inverts in the same way: true is stored as
// allowsProjectFiles = false.
bool RuleCardController::projectProtected() const
{
    return !m_rule || !m_rule->allowsProjectFiles;
}

void RuleCardController::setProjectProtected(bool isProtected)
{
    edit([&](OrganizationRule rule) {
        rule.allowsProjectFiles = !isProtected;
        return rule;
    });
}

bool RuleCardController::executeDisabledFor(bool isEnabled, const std::optional<RuleExecutionSession> &session)
{
    if (!isEnabled) return true;
    if (!session) return false;
    // Every stage is listed and there is no default, so a compiler can warn when a new one is
    // added. A session that has ended may stay in the store without blocking the button.
    switch (session->stage) {
    case RuleExecutionStage::preparing:
    case RuleExecutionStage::creatingSnapshot:
    case RuleExecutionStage::executing:
    case RuleExecutionStage::writingLogs:
        return true;
    case RuleExecutionStage::completed:
    case RuleExecutionStage::completedWithIssues:
    case RuleExecutionStage::cancelled:
    case RuleExecutionStage::failed:
        return false;
    }
    return false;
}

// The session is the store's and is not compared with this rule's id, so a run under way disables
// the button on every card of that store.
bool RuleCardController::executeDisabled() const
{
    return executeDisabledFor(isEnabled(), m_store ? m_store->ruleExecutionSession() : std::nullopt);
}

// Names what a press would do, not the present state: a pinned rule gets the phrase for removal.
QString RuleCardController::pinHelp() const
{
    const QString source = isPinnedToMenuBar() ? QStringLiteral("从菜单栏移除") : QStringLiteral("固定到菜单栏");
    return ZavikLocalizer::phrase(source, m_store ? m_store->appLanguage() : ZavikLanguage::system);
}

// Uses the store's own pin method in place of edit(), asking for the opposite of the flag last
// published.
void RuleCardController::togglePinned()
{
    // A sixth pin is refused by the store, whose status line says so.
    if (m_store && m_rule) m_store->setRulePinnedToMenuBar(m_rule->id, !m_rule->isPinnedToMenuBar);
}

std::optional<QUuid> RuleCardController::idFrom(const QString &identifier, const QString &prefix) const
{
    if (!identifier.startsWith(prefix)) return std::nullopt;
    return zavik::uuidFromText(identifier.mid(prefix.size()));
}

void RuleCardController::setConditionValue(const QString &identifier, const QString &value)
{
    edit([&](OrganizationRule rule) {
        // The primary condition lives in fields of the rule itself and the others in a list, so it
        // is matched by its fixed identifier first. The list position is looked up in the rule
        // being edited, not in m_rule. An identifier that matches nothing returns the rule
        // unchanged.
        if (identifier == RulePipelines::primaryConditionIdentifier) {
            rule.conditionValue = value;
        } else if (const auto id = idFrom(identifier, RulePipelines::conditionIdentifierPrefix)) {
            if (const auto index = RulePipelines::additionalConditionIndex(rule, *id))
                rule.additionalConditions[*index].value = value;
        }
        return rule;
    });
}

void RuleCardController::setActionValue(const QString &identifier, const QString &value)
{
    edit([&](OrganizationRule rule) {
        if (identifier == RulePipelines::primaryActionIdentifier) {
            rule.actionValue = value;
        } else if (const auto id = idFrom(identifier, RulePipelines::actionStepIdentifierPrefix)) {
            if (const auto index = RulePipelines::actionStepIndex(rule, *id)) rule.actionSteps[*index].value = value;
        }
        return rule;
    });
}

void RuleCardController::moveCondition(const QString &identifier, int direction)
{
    // Any value other than 0 counts as down.
    const auto way = direction == 0 ? RuleMoveDirection::up : RuleMoveDirection::down;
    edit([&](OrganizationRule rule) {
        // The primary condition is already the first, so up leaves the rule alone. Going down
        // takes m_newId along, because this condition has no id of its own to bring into the list.
        if (identifier == RulePipelines::primaryConditionIdentifier)
            return way == RuleMoveDirection::down ? RulePipelines::movePrimaryConditionDown(std::move(rule), m_newId)
                                                  : rule;
        const auto id = idFrom(identifier, RulePipelines::conditionIdentifierPrefix);
        return id ? RulePipelines::moveAdditionalCondition(std::move(rule), *id, way, m_newId) : rule;
    });
}

void RuleCardController::duplicateCondition(const QString &identifier)
{
    edit([&](OrganizationRule rule) {
        if (identifier == RulePipelines::primaryConditionIdentifier)
            return RulePipelines::duplicatePrimaryCondition(std::move(rule), m_newId);
        const auto id = idFrom(identifier, RulePipelines::conditionIdentifierPrefix);
        return id ? RulePipelines::duplicateAdditionalCondition(std::move(rule), *id, m_newId) : rule;
    });
}

// Both identifiers go on whole, since either may name the primary row, which carries no id to
// parse.
void RuleCardController::dropCondition(const QString &identifier, const QString &before)
{
    edit([&](const OrganizationRule &rule) {
        return RulePipelines::moveTopLevelCondition(rule, identifier, before, m_newId);
    });
}

void RuleCardController::moveAction(const QString &identifier, int direction)
{
    const auto way = direction == 0 ? RuleMoveDirection::up : RuleMoveDirection::down;
    edit([&](OrganizationRule rule) {
        // Same split as for conditions: the primary action cannot go up, and the steps are found
        // by the id behind their prefix.
        if (identifier == RulePipelines::primaryActionIdentifier)
            return way == RuleMoveDirection::down ? RulePipelines::movePrimaryActionDown(std::move(rule), m_newId)
                                                  : rule;
        const auto id = idFrom(identifier, RulePipelines::actionStepIdentifierPrefix);
        return id ? RulePipelines::moveActionStep(std::move(rule), *id, way, m_newId) : rule;
    });
}

void RuleCardController::duplicateAction(const QString &identifier)
{
    edit([&](OrganizationRule rule) {
        if (identifier == RulePipelines::primaryActionIdentifier)
            return RulePipelines::duplicatePrimaryAction(std::move(rule), m_newId);
        const auto id = idFrom(identifier, RulePipelines::actionStepIdentifierPrefix);
        return id ? RulePipelines::duplicateActionStep(std::move(rule), *id, m_newId) : rule;
    });
}

// As with dropped conditions, the identifiers are left for RulePipelines to read.
void RuleCardController::dropAction(const QString &identifier, const QString &before)
{
    edit([&](const OrganizationRule &rule) { return RulePipelines::moveActionStep(rule, identifier, before, m_newId); });
}

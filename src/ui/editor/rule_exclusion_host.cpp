/*
 * Shows the exclusions of one card's rule as a list model and sends row edits back through that
 * card. The edit methods leave the model alone; reload refills it from the rule when the card
 * signals ruleChanged or is replaced.
 */
#include "ui/editor/rule_exclusion_host.h"

#include "ui/editor/rule_editor_wiring.h"

RuleExclusionHost::RuleExclusionHost(QObject *parent)
    : QObject(parent), m_exclusions(new ExclusionListModel(exclusionListRoles(), this))
{
}

void RuleExclusionHost::setCard(RuleCardController *card)
{
    if (m_card == card) return;
    // Without this, the previous card's changes would still trigger reloads here.
    disconnect(m_ruleConnection);
    m_card = card;
    if (card) m_ruleConnection = connect(card, &RuleCardController::ruleChanged, this, &RuleExclusionHost::reload);
    Q_EMIT cardChanged();
    // Connecting delivers only later changes, so the new card's present rule is loaded now.
    reload();
}

void RuleExclusionHost::reload()
{
    // With no card, or a card without a rule, the model is emptied.
    m_exclusions->setRecords(m_card && m_card->rule() ? m_card->rule()->exclusions : QList<ExclusionRule>());
}

void RuleExclusionHost::updateExclusion(const QString &id, const QVariantMap &edit)
{
    const auto uuid = zavik::uuidFromText(id);
    if (!m_card || !uuid) return;
    m_card->edit([&](OrganizationRule rule) {
        for (ExclusionRule &exclusion : rule.exclusions)
            if (exclusion.id == *uuid) exclusion = applyExclusionEdit(exclusion, edit);
        return rule;
    });
}

void RuleExclusionHost::removeExclusion(const QString &id)
{
    const auto uuid = zavik::uuidFromText(id);
    if (!m_card || !uuid) return;
    m_card->edit([&](OrganizationRule rule) { return RuleEditorWiring::removeExclusion(std::move(rule), *uuid); });
}

void RuleExclusionHost::addExclusion()
{
    if (!m_card) return;
    m_card->edit([&](OrganizationRule rule) {
        return RuleEditorWiring::addExclusion(std::move(rule), m_card->uuidSource());
    });
}

#include "store/zavik_store.h"

#include "model/zavik_localizer.h"

#include <QList>

namespace {

// The list less the entries at `positions`; positions outside the list are ignored.
template <typename T> QList<T> removingPositions(const QList<T> &list, const QSet<qsizetype> &positions)
{
    QList<T> kept;
    kept.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        if (!positions.contains(i)) kept.append(list.at(i));
    return kept;
}

template <typename T> QList<T> removingIDs(const QList<T> &list, const QSet<QUuid> &ids)
{
    QList<T> kept;
    kept.reserve(list.size());
    for (const T &element : list)
        if (!ids.contains(element.id)) kept.append(element);
    return kept;
}

} // namespace

void ZavikStore::replaceRules(QList<OrganizationRule> value)
{
    m_rules = std::move(value);
    Q_EMIT rulesChanged();
}

void ZavikStore::replaceExclusions(QList<ExclusionRule> value)
{
    m_exclusions = std::move(value);
    Q_EMIT exclusionsChanged();
}

void ZavikStore::finishRuleListChange(const QString &statusPhrase, qsizetype count)
{
    refreshPlans();
    saveState();
    if (!statusPhrase.isEmpty()) setStatusMessage(ZavikLocalizer::phrase(statusPhrase, m_appLanguage, {count}));
}

void ZavikStore::addRule(bool refreshPlansImmediately)
{
    verifyStoreThread("addRule");
    OrganizationRule rule;
    rule.name = ZavikLocalizer::phrase(QStringLiteral("新规则"), m_appLanguage);
    rule.conditionKind = RuleConditionKind::fileExtension;
    rule.conditionValue = QStringLiteral("pdf");
    rule.actionKind = RuleActionKind::moveToFolder;
    rule.actionValue = ZavikLocalizer::phrase(QStringLiteral("文档/PDF"), m_appLanguage);
    addRule(std::move(rule), refreshPlansImmediately);
}

void ZavikStore::addRule(OrganizationRule rule, bool refreshPlansImmediately)
{
    verifyStoreThread("addRule");
    QList<OrganizationRule> rules = m_rules;
    rules.prepend(std::move(rule));
    replaceRules(std::move(rules));
    if (refreshPlansImmediately) refreshPlans();
    saveState();
}

void ZavikStore::deleteRules(const QSet<qsizetype> &positions)
{
    verifyStoreThread("deleteRules");
    replaceRules(removingPositions(m_rules, positions));
    finishRuleListChange({}, 0);
}

void ZavikStore::deleteRules(const QSet<QUuid> &ids)
{
    verifyStoreThread("deleteRules");
    if (ids.isEmpty()) return;
    const qsizetype before = m_rules.size();
    QList<OrganizationRule> kept = removingIDs(m_rules, ids);
    const qsizetype removed = before - kept.size();
    if (removed == 0) return;
    replaceRules(std::move(kept));
    finishRuleListChange(QStringLiteral("已删除 %d 条规则"), removed);
}

void ZavikStore::setRulesEnabled(const QSet<QUuid> &ids, bool isEnabled)
{
    verifyStoreThread("setRulesEnabled");
    bool changed = false;
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        if (!ids.contains(m_rules.at(i).id) || m_rules.at(i).isEnabled == isEnabled) continue;
        // Each rule is its own change, as if the user had flipped them one by one.
        QList<OrganizationRule> rules = m_rules;
        rules[i].isEnabled = isEnabled;
        replaceRules(std::move(rules));
        changed = true;
    }
    if (!changed) return;
    finishRuleListChange(isEnabled ? QStringLiteral("已启用 %d 条规则") : QStringLiteral("已暂停 %d 条规则"),
                         ids.size());
}

bool ZavikStore::setRulePinnedToMenuBar(const QUuid &id, bool isPinned)
{
    verifyStoreThread("setRulePinnedToMenuBar");
    const QList<OrganizationRule> &current = m_rules; // read only: a detach would move the rules
    const auto rule = std::ranges::find(current, id, &OrganizationRule::id);
    if (rule == current.cend()) return false;
    if (rule->isPinnedToMenuBar == isPinned) return true;
    // Paused rules keep their place in the menu bar, so they count.
    if (isPinned && std::ranges::count_if(current, &OrganizationRule::isPinnedToMenuBar) >= maximumPinnedRuleCount) {
        setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("菜单栏最多显示 5 条常用规则"), m_appLanguage));
        return false;
    }
    QList<OrganizationRule> rules = current;
    rules[std::distance(current.cbegin(), rule)].isPinnedToMenuBar = isPinned;
    replaceRules(std::move(rules));
    saveState(); // the flag plays no part in matching: no plan refresh
    return true;
}

void ZavikStore::addExclusion()
{
    verifyStoreThread("addExclusion");
    ExclusionRule exclusion;
    exclusion.isEnabled = true;
    exclusion.kind = ExclusionKind::fileExtension;
    QList<ExclusionRule> exclusions = m_exclusions;
    exclusions.append(std::move(exclusion));
    replaceExclusions(std::move(exclusions));
    finishRuleListChange({}, 0);
}

void ZavikStore::deleteExclusions(const QSet<qsizetype> &positions)
{
    verifyStoreThread("deleteExclusions");
    replaceExclusions(removingPositions(m_exclusions, positions));
    finishRuleListChange({}, 0);
}

void ZavikStore::deleteExclusions(const QSet<QUuid> &ids)
{
    verifyStoreThread("deleteExclusions");
    QList<ExclusionRule> kept = removingIDs(m_exclusions, ids);
    if (kept.size() == m_exclusions.size()) return;
    replaceExclusions(std::move(kept));
    finishRuleListChange({}, 0);
}

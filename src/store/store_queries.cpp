/*
 * Answers questions about the store without changing it: the tag names by URL, asked on the store
 * thread, and whether rules look into file contents, asked on the application thread.
 */
#include "store/zavik_store.h"

#include "model/tag_names_by_url.h"


using namespace zavik;

QHash<QUrl, QStringList> ZavikStore::ruleTagNamesByURL() const
{
    verifyStoreThread("ruleTagNamesByURL");
    return zavik::tagNamesByURL(m_fileTagAssignments, m_tags);
}

// A contentContains condition counts wherever it stands, in a group too. A switched-off rule still
// answers true here; rulesNeedContentSearch is what passes over it.
bool ZavikStore::ruleNeedsContentSearch(const OrganizationRule &rule)
{
    verifyApplicationThread("ruleNeedsContentSearch");
    if (rule.conditionKind == RuleConditionKind::contentContains) return true;
    for (const RuleCondition &condition : rule.additionalConditions)
        if (condition.kind == RuleConditionKind::contentContains) return true;
    for (const RuleConditionGroup &group : rule.conditionGroups)
        for (const RuleCondition &condition : group.conditions)
            if (condition.kind == RuleConditionKind::contentContains) return true;
    return false;
}

bool ZavikStore::rulesNeedContentSearch(const QList<OrganizationRule> &rules)
{
    for (const OrganizationRule &rule : rules) {
        verifyApplicationThread("rulesNeedContentSearch");
        if (rule.isEnabled && ruleNeedsContentSearch(rule)) return true;
    }
    return false;
}

#include "store/zavik_store.h"

#include <algorithm>

bool ZavikStore::updateRule(const QUuid &id, const std::function<OrganizationRule(OrganizationRule)> &edit)
{
    verifyStoreThread("updateRule");
    const QList<OrganizationRule> &current = m_rules; // read only: a detach would copy every rule
    const auto found = std::ranges::find(current, id, &OrganizationRule::id);
    if (found == current.cend()) return false;
    OrganizationRule edited = edit(*found);
    edited.id = id; // an edit never moves the card to another rule
    if (edited == *found) return true;
    QList<OrganizationRule> rules = current;
    rules[std::distance(current.cbegin(), found)] = std::move(edited);
    replaceRules(std::move(rules));
    refreshPlans();
    saveState();
    return true;
}

#include "store/zavik_store.h"

#include "sync/rule_sync_coding.h"

bool ZavikStore::recordPendingRuleSyncChanges()
{
    verifyStoreThread("recordPendingRuleSyncChanges");
    if (m_rules == m_lastRuleSyncObservedRules && m_exclusions == m_lastRuleSyncObservedExclusions) return false;
    RuleSyncConfiguration configuration = m_ruleSyncConfiguration;
    // Whole seconds, as the state file and the shared document keep them: a stamp with a fraction would
    // beat its own copy read back, and every pass would write the document again.
    configuration.recordLocalChanges(m_lastRuleSyncObservedRules, m_rules, m_lastRuleSyncObservedExclusions,
                                     m_exclusions, RuleSyncCoding::wholeSeconds(m_dependencies.now()));
    setRuleSyncConfiguration(std::move(configuration));
    observeRulesForRuleSync();
    return true;
}

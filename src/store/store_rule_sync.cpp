#include "store/zavik_store.h"

#include "model/zavik_localizer.h"
#include "store/when_finished.h"
#include "sync/rule_sync_coding.h"
#include "sync/rule_sync_document_envelope.h"

namespace {

constexpr std::chrono::milliseconds ruleSyncDebounceDelay{1200};
constexpr std::chrono::milliseconds ruleSyncPollInterval{30'000};

} // namespace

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

void ZavikStore::cancelRuleSyncTasks()
{
    if (m_ruleSyncDebounceTask) m_ruleSyncDebounceTask->cancel();
    if (m_ruleSyncPollingTask) m_ruleSyncPollingTask->cancel();
    if (m_ruleSyncDebounceTimer) m_ruleSyncDebounceTimer->stop();
    if (m_ruleSyncPollingTimer) m_ruleSyncPollingTimer->stop();
    m_ruleSyncDebounceTask.reset();
    m_ruleSyncPollingTask.reset();
}

void ZavikStore::updateRuleSyncMonitoring()
{
    verifyStoreThread("updateRuleSyncMonitoring");
    cancelRuleSyncTasks();
    if (!m_ruleSyncConfiguration.isEnabled) {
        setRuleSyncStatus(RuleSyncStatus::disabled());
        return;
    }
    setRuleSyncStatus(RuleSyncStatus::waiting());
    syncRulesNow();
    // A pass already running when monitoring restarted schedules the next poll when it ends.
}

void ZavikStore::syncRulesNow()
{
    verifyStoreThread("syncRulesNow");
    if (m_ruleSyncConfiguration.isEnabled) synchronizeRulesWithICloudDrive();
}

void ZavikStore::scheduleRuleSync()
{
    verifyStoreThread("scheduleRuleSync");
    if (!m_ruleSyncConfiguration.isEnabled) return;
    startDelayedTask(m_ruleSyncDebounceTask, m_ruleSyncDebounceTimer, ruleSyncDebounceDelay, [this] {
        m_ruleSyncDebounceTask.reset();
        synchronizeRulesWithICloudDrive();
    });
}

// The next poll counts from the end of the last pass, on the boot clock: a computer that slept through
// the wait syncs as soon as it wakes.
void ZavikStore::scheduleRuleSyncPoll()
{
    if (!m_ruleSyncConfiguration.isEnabled) return;
    if (!m_ruleSyncPollingTimer) m_ruleSyncPollingTimer = m_dependencies.makeBootClockTimer();
    startDelayedTask(m_ruleSyncPollingTask, m_ruleSyncPollingTimer, ruleSyncPollInterval, [this] {
        m_ruleSyncPollingTask.reset();
        synchronizeRulesWithICloudDrive();
    });
}

void ZavikStore::synchronizeRulesWithICloudDrive()
{
    verifyStoreThread("synchronizeRulesWithICloudDrive");
    // A request during a pass is dropped; the pass's end schedules the next poll.
    // Without a folder sync waits for one; choosing it starts the first pass.
    if (!m_ruleSyncConfiguration.isEnabled || m_isRuleSyncInFlight || !m_ruleSyncService) return;
    setIsRuleSyncInFlight(true);
    setRuleSyncStatus(RuleSyncStatus::syncing());
    zavik::whenFinished(
        this, m_ruleSyncService->synchronize(m_rules, m_exclusions, m_ruleSyncConfiguration),
        [this, rules = m_rules,
         exclusions = m_exclusions](const RuleSyncService::Result<RuleSyncService::Outcome> &result) {
            finishRuleSyncPass(result, rules, exclusions);
        },
        [this] { setIsRuleSyncInFlight(false); });
}

void ZavikStore::finishRuleSyncPass(const std::expected<RuleSyncService::Outcome, RuleSyncService::SyncError> &result,
                                    const QList<OrganizationRule> &rules, const QList<ExclusionRule> &exclusions)
{
    setIsRuleSyncInFlight(false);
    // Switched off meanwhile: the switch stays off and nothing of the pass is taken over.
    if (!m_ruleSyncConfiguration.isEnabled) return;
    // Edits made during the pass are newer than its lists: its outcome would undo them, so it is dropped
    // and a pass over the edited lists runs at once.
    if (result && (m_rules != rules || m_exclusions != exclusions)) {
        synchronizeRulesWithICloudDrive();
        return;
    }
    scheduleRuleSyncPoll();
    if (!result) {
        using Kind = RuleSyncService::SyncError::Kind;
        const auto &error = result.error();
        setRuleSyncNeedsCode(error.kind == Kind::missingKey);
        // Without this computer's key, or with another computer's in the folder, the way on is the same:
        // enter the code of the computer that signed it. What the store words itself it keeps as the source
        // phrase, read in the language of the moment.
        if (error.kind == Kind::unavailable)
            setRuleSyncStatus(RuleSyncStatus::unavailable());
        else if (error.kind == Kind::missingKey || error.kind == Kind::signedWithAnotherKey)
            setRuleSyncStatus(RuleSyncStatus::failed(QString::fromUtf16(RuleSyncKeyError::missingPhrase)));
        else if (error.kind == Kind::authenticationFailed)
            setRuleSyncStatus(RuleSyncStatus::failed(QString::fromUtf16(RuleSyncDocumentEnvelope::damagedPhrase)));
        else
            setRuleSyncStatus(RuleSyncStatus::failed(error.description));
        return;
    }

    const RuleSyncService::Outcome &outcome = *result;
    setRuleSyncNeedsCode(false);
    // Kept in flight until saved, so the save below schedules no pass of its own.
    setIsRuleSyncInFlight(true);
    if (outcome.didChangeLocalState) {
        setRules(outcome.rules);
        setExclusions(outcome.exclusions);
        RuleSyncConfiguration configuration = outcome.configuration;
        configuration.isEnabled = m_ruleSyncConfiguration.isEnabled;
        setRuleSyncConfiguration(std::move(configuration));
        observeRulesForRuleSync();
        refreshPlans();
    }
    setRuleSyncStatus(RuleSyncStatus::synced(outcome.syncedAt));
    if (outcome.didChangeLocalState || outcome.didUpdateRemote) {
        RuleSyncConfiguration configuration = m_ruleSyncConfiguration;
        configuration.lastSyncAt = outcome.syncedAt;
        setRuleSyncConfiguration(std::move(configuration));
        saveState();
    }
    setIsRuleSyncInFlight(false);
}

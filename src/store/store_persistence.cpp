#include "store/zavik_store.h"

#include "model/zavik_localizer.h"

#include <QPointer>

using namespace zavik;

namespace {

constexpr std::chrono::milliseconds operationStateSaveDelay{350};

} // namespace

PersistedAppState ZavikStore::persistedState() const
{
    PersistedAppState state;
    state.folders = m_folders;
    state.rules = m_rules;
    state.exclusions = m_exclusions;
    state.logStateOverrides = m_logStateOverrides;
    state.operationBatches = m_operationBatches;
    state.tags = m_tags;
    state.fileTagAssignments = m_fileTagAssignments;
    state.organizeShowsFirstTen = m_organizeShowsFirstTen;
    state.hasCompletedPermissionOnboarding = m_hasCompletedPermissionOnboarding;
    state.hasCompletedInitialScan = m_hasCompletedInitialScan;
    state.launchScanOnStart = m_launchScanOnStart;
    state.scheduledScanInterval = m_scheduledScanInterval;
    state.appLanguage = m_appLanguage;
    state.keepMenuBarItemVisible = true; // the menu-bar item is the only way back into the app
    state.launchAtLogin = m_launchAtLogin;
    state.skipIntroPage = m_skipIntroPage;
    state.isBackgroundAutomationRunning = m_isBackgroundAutomationRunning;
    state.keepAliveAfterDockQuit = m_keepAliveAfterDockQuit;
    for (auto it = m_folderMonitorEventIDs.cbegin(); it != m_folderMonitorEventIDs.cend(); ++it)
        state.folderMonitorEventIDs.insert(it.key(), it.value());
    state.cleanupPolicy = m_cleanupPolicy;
    state.ruleSyncConfiguration = m_ruleSyncConfiguration;
    state.ruleSyncFolder = m_ruleSyncFolder;
    state.sidebarEnabled = m_sidebarEnabled;
    state.sidebarDockSide = m_sidebarDockSide;
    state.sidebarVerticalRatio = m_sidebarVerticalRatio;
    if (m_sidebarScreenNumber) state.sidebarScreenNumber = *m_sidebarScreenNumber;
    state.sidebarOverFullscreen = m_sidebarOverFullscreen;
    state.backgroundRulePermissionsRepaired = true;
    state.pendingLedgerLogs = m_pendingLedgerLogs;
    state.pendingBackgroundCandidates = backgroundCandidatesToSave();
    state.logStateJournalSequence = m_appliedJournalSequence;
    return state;
}

void ZavikStore::saveState()
{
    verifyStoreThread("saveState");
    m_operationStateSaveTimer->stop();
    // After a load that failed the file on disk is still the user's; the state store would refuse the
    // write anyway, and a "could not save" per change would bury the message that says why.
    if (m_stateStore->isStateNotLoaded()) return;
    const bool recordedRuleChanges = recordPendingRuleSyncChanges();
    PersistedAppState state = persistedState();
    m_savedBackgroundCandidates = state.pendingBackgroundCandidates;
    const quint64 journalSequence = state.logStateJournalSequence;
    m_stateStore->scheduleSave(std::move(state), [this, guard = QPointer<ZavikStore>(this), journal = m_logStateJournal,
                                                  journalSequence](auto error) {
        // The file now holds every journal record up to here.
        if (!error) journal->discardThrough(journalSequence);
        // On the save queue: the outcome is applied on the store's own thread. The store waits for this
        // queue before it goes, so it is still there to post to.
        QMetaObject::invokeMethod(
            this,
            [guard, error = std::move(error)] {
                if (guard) guard->applySaveOutcome(error);
            },
            Qt::QueuedConnection);
    });
    if (recordedRuleChanges && m_ruleSyncConfiguration.isEnabled && !m_isRuleSyncInFlight) scheduleRuleSync();
}

void ZavikStore::applySaveOutcome(const std::optional<AppStateStoreError> &error)
{
    verifyStoreThread("applySaveOutcome");
    if (!error) {
        setHasKeychainAccess(true);
        setKeychainAccessErrorMessage(std::nullopt);
        return;
    }
    const QString description = error->description();
    setHasKeychainAccess(false);
    setKeychainAccessErrorMessage(description);
    setLastError(ZavikLocalizer::phrase(QStringLiteral("无法保存 Zavik 状态：%@"), m_appLanguage, {description}));
}

void ZavikStore::scheduleOperationStateSave()
{
    verifyStoreThread("scheduleOperationStateSave");
    m_operationStateSaveTimer->start(operationStateSaveDelay, [this] { saveState(); });
}

void ZavikStore::refreshLocalEncryptionAccessStatus(bool allowKeychainInteraction)
{
    verifyStoreThread("refreshLocalEncryptionAccessStatus");
    const auto key = m_secureStorage.encryptionKey(allowKeychainInteraction);
    if (!key) {
        setHasKeychainAccess(false);
        setKeychainAccessErrorMessage(key.error().errorDescription());
        return;
    }
    setHasKeychainAccess(true);
    setKeychainAccessErrorMessage(std::nullopt);
    // The user has just unlocked the key: the state that could not be read at launch may open now, and
    // it is the user's, not the defaults the store fell back to.
    if (!allowKeychainInteraction || !m_stateStore->isStateNotLoaded()) return;
    const auto loaded = m_stateStore->load(true);
    if (!loaded || !*loaded) return;
    bool shouldPersist = false;
    applyPersistedState(**loaded, shouldPersist);
    observeRulesForRuleSync();
    if (shouldPersist) saveState();
}

bool ZavikStore::startAfresh()
{
    verifyStoreThread("startAfresh");
    if (!m_stateStore->isStateNotLoaded()) return false; // a state that was read is never set aside
    m_operationStateSaveTimer->stop();
    const auto written = m_stateStore->startAfresh(persistedState());
    if (written) m_logStateJournal->discardAll(); // written against the file just set aside
    applySaveOutcome(written ? std::nullopt : std::optional<AppStateStoreError>(written.error()));
    return written.has_value();
}

void ZavikStore::prepareForTermination()
{
    verifyStoreThread("prepareForTermination");
    // A debounced save still waiting holds what nothing else writes (local tags that followed moved
    // files, the last event identifiers): it becomes the save written below.
    const bool monitorSavePending = m_monitorEventIDSaveTask && !m_monitorEventIDSaveTask->isFinished();
    // Files still waiting for their evaluation are queued again at the next launch.
    const bool waitingFilesMoved = backgroundCandidatesToSave() != m_savedBackgroundCandidates;
    if (m_operationStateSaveTimer->isActive() || monitorSavePending || waitingFilesMoved) {
        if (m_monitorEventIDSaveTask) m_monitorEventIDSaveTask->cancel();
        m_monitorEventIDSaveTask.reset();
        saveState();
    }
    flushRuleExecutionItemStatuses();
    m_ledgerHandOff.waitForDone();
    m_operationLedgerStore->waitForPendingAppends();
    // A log the ledger has just refused must be in the last save, or it is lost with the process.
    if (takeLedgerOutcomes()) saveState();
    m_scanBaselineStore->waitForPendingWrites();
    m_stateStore->flushPendingSaves();
}

void ZavikStore::cutRedoInLogStateOverrides()
{
    verifyStoreThread("cutRedoInLogStateOverrides");
    bool changed = false;
    for (OperationLogStateOverride &stateOverride : m_logStateOverrides) {
        if (!stateOverride.canRedo) continue;
        stateOverride.canRedo = false;
        changed = true;
    }
    if (changed) saveState();
}

#include "store/zavik_store.h"

#include "model/zavik_localizer.h"

#include <QDir>
#include <QFileInfo>

using namespace zavik;

void ZavikStore::startUp()
{
    verifyStoreThread("startUp");
    // What transfers cut short by a crash left beside their destination goes before anything watches
    // those folders or begins a transfer of its own.
    m_partialFileNotes->removeLeftovers();
    bool shouldPersistInitialState = false;
    applyLoadOutcome(m_stateStore->load(false), shouldPersistInitialState);
    // After the state's outcome, in the language it set; a state that could not be read still says so
    // in the settings' key status.
    reportDamagedLedger();
    if (!m_hasKeychainAccess) refreshLocalEncryptionAccessStatus(false);
    observeRulesForRuleSync();

    createFolderMonitor();
    updateScheduledScanTimer();
    // Queued, so these begin once start-up has returned and the event loop runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            retireKeepAliveLaunchAgent();
            refreshKeepAliveStatus(false);
            configureLaunchAtLoginOnLaunch();
            refreshLaunchAtLoginStatus();
        },
        Qt::QueuedConnection);
    refreshFullDiskAccessStatus();
    updateFolderMonitoring();
    startDryRunScanCacheWarmup();
    startAppSweepTrashMonitoring();
    updateDiskImageAutoEjectMonitoring();
    updateRuleSyncMonitoring();
    QMetaObject::invokeMethod(
        this, [this] { refreshTrashRecordsNow(true); }, Qt::QueuedConnection);

    if (const auto migrated = m_snapshotStore->migrateLegacySnapshots(); !migrated)
        setLastError(ZavikLocalizer::phrase(QStringLiteral("无法迁移加密快照：%@"), m_appLanguage,
                                            {migrated.error().description()}));
    // A status some step has set since stays.
    if (m_statusMessage == QLatin1String("Ready"))
        showUpkeepStatus(ZavikLocalizer::phrase(QString::fromUtf16(readyPhrase), m_appLanguage));
    if (shouldPersistInitialState && m_hasKeychainAccess) saveState();
}

void ZavikStore::applyLoadOutcome(const StateResult<std::optional<PersistedAppState>> &loaded,
                                  bool &shouldPersistInitialState)
{
    if (loaded && *loaded) {
        setHasKeychainAccess(true);
        setKeychainAccessErrorMessage(std::nullopt);
        applyPersistedState(**loaded, shouldPersistInitialState);
        return;
    }
    setHasCompletedPermissionOnboarding(false);
    // The ledger stands on its own: its history and undo are there whatever became of the state.
    reconcileLedgerAfterLaunch();
    if (loaded) { // no state yet: the first launch
        m_logStateJournal->discardAll(); // any records left belong to a state that is gone
        shouldPersistInitialState = true;
        return;
    }
    // The unreadable file stays as it is: the state store writes nothing over it until it has been
    // read, or the user chose to start afresh.
    const QString description = loaded.error().description();
    setHasKeychainAccess(false);
    setKeychainAccessErrorMessage(description);
    if (!loaded.error().isKeychainRefusal())
        setLastError(ZavikLocalizer::phrase(QStringLiteral("无法读取加密状态：%@"), m_appLanguage, {description}));
}

// The damaged file was kept; the user hears where, since its runs are gone from history.
void ZavikStore::reportDamagedLedger()
{
    const QFileInfo keptAside(m_operationLedgerStore->damagedLedgerKeptAside());
    if (keptAside.fileName().isEmpty()) return;
    const QString shown = keptAside.dir().dirName() + QLatin1Char('/') + keptAside.fileName();
    setLastError(
        ZavikLocalizer::phrase(QStringLiteral("操作日志账本已损坏，已另存为“%@”并新建账本"), m_appLanguage, {shown}));
}

void ZavikStore::observeRulesForRuleSync()
{
    m_lastRuleSyncObservedRules = m_rules;
    m_lastRuleSyncObservedExclusions = m_exclusions;
}

void ZavikStore::applyPersistedState(const PersistedAppState &state, bool &shouldPersistInitialState)
{
    verifyStoreThread("applyPersistedState");
    setFolders(state.folders);
    setRules(state.rules);
    setExclusions(state.exclusions);
    m_logStateOverrides = state.logStateOverrides;
    m_appliedJournalSequence = m_logStateJournal->replay(m_logStateOverrides, state.logStateJournalSequence);
    // Logs the ledger gave back while the state could not be read still show their state from the ledger.
    applyLogStateOverridesToKnownLogs();
    setOperationBatches(
        state.operationBatches.first(std::min(state.operationBatches.size(), maximumOperationBatchCount)));
    setTags(state.tags);
    setFileTagAssignments(state.fileTagAssignments);
    setOrganizeShowsFirstTen(state.organizeShowsFirstTen);
    setHasCompletedPermissionOnboarding(state.hasCompletedPermissionOnboarding);
    setHasCompletedInitialScan(state.hasCompletedInitialScan);
    setLaunchScanOnStart(false);
    setScheduledScanInterval(state.scheduledScanInterval);
    setAppLanguage(state.appLanguage);
    setKeepMenuBarItemVisible(true);
    setLaunchAtLogin(state.launchAtLogin);
    setSkipIntroPage(state.skipIntroPage);
    setIsBackgroundAutomationRunning(state.isBackgroundAutomationRunning);
    setKeepAliveAfterDockQuit(false);
    m_folderMonitorEventIDs.clear();
    for (auto it = state.folderMonitorEventIDs.cbegin(); it != state.folderMonitorEventIDs.cend(); ++it)
        m_folderMonitorEventIDs.insert(it.key(), it.value());
    setCleanupPolicy(state.cleanupPolicy);
    setRuleSyncConfiguration(state.ruleSyncConfiguration);
    setRuleSyncFolder(state.ruleSyncFolder);
    setSidebarEnabled(state.sidebarEnabled);
    setSidebarDockSide(state.sidebarDockSide);
    setSidebarVerticalRatio(state.sidebarVerticalRatio);
    setSidebarScreenNumber(state.sidebarScreenNumber ? std::optional<int>(int(*state.sidebarScreenNumber))
                                                     : std::nullopt);
    setSidebarOverFullscreen(state.sidebarOverFullscreen);
    m_pendingLedgerLogs = state.pendingLedgerLogs;
    m_restoredBackgroundCandidates = state.pendingBackgroundCandidates;
    m_savedBackgroundCandidates = state.pendingBackgroundCandidates;

    reconcileLedgerAfterLaunch();
    if (removeICloudFoldersIfNeeded()) shouldPersistInitialState = true;
    // Once per state file: afterwards a rule's background switch is the user's alone.
    if (!state.backgroundRulePermissionsRepaired && repairBackgroundRulePermissionsIfNeeded())
        shouldPersistInitialState = true;
    if (migrateLegacyScreenshotPipelineFinderTagIfNeeded()) shouldPersistInitialState = true;
    if (migrateLegacyScreenshotArchiveKeywordsIfNeeded()) shouldPersistInitialState = true;
}

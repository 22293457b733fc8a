/*
 * Holds the write side of the store's state: setters check the thread, then hand a member, its new
 * value and its change signal to one shared helper. The log, content index and plan flag setters
 * leave that path to control when the signal goes out or to avoid copying large lists. A few
 * setters carry on after the write, passing the former value to a follow-up method or clearing a
 * dependent message. The setter bodies do not save anything themselves, so a caller that wants a
 * change to last has to save it, for example through savePreferences.
 */
#include "store/zavik_store.h"

// Every observable property is written through `assign`, so an equal value never reaches observers.

void ZavikStore::setFolders(QList<MonitoredFolder> value)
{
    // The check comes before the member is touched, because the members are written without a
    // lock. The name is typed by hand, so a copied or renamed setter needs its string changed too.
    verifyStoreThread("setFolders");
    // The list arrives by value and is moved on, so a caller that moves its own list in pays for
    // no copy of the elements.
    assign(m_folders, std::move(value), &ZavikStore::foldersChanged);
}

void ZavikStore::setFiles(QList<FileRecord> value)
{
    verifyStoreThread("setFiles");
    assign(m_files, std::move(value), &ZavikStore::filesChanged);
}

void ZavikStore::setDuplicateGroups(QList<DuplicateFileGroup> value)
{
    verifyStoreThread("setDuplicateGroups");
    assign(m_duplicateGroups, std::move(value), &ZavikStore::duplicateGroupsChanged);
}

void ZavikStore::setSimilarGroups(QList<SimilarFileGroup> value)
{
    verifyStoreThread("setSimilarGroups");
    assign(m_similarGroups, std::move(value), &ZavikStore::similarGroupsChanged);
}

void ZavikStore::setProjectCacheRecords(QList<ProjectCacheRecord> value)
{
    verifyStoreThread("setProjectCacheRecords");
    assign(m_projectCacheRecords, std::move(value), &ZavikStore::projectCacheRecordsChanged);
}

void ZavikStore::setAppResidualRecords(QList<AppResidualRecord> value)
{
    verifyStoreThread("setAppResidualRecords");
    assign(m_appResidualRecords, std::move(value), &ZavikStore::appResidualRecordsChanged);
}

void ZavikStore::setTrashRecords(QList<TrashRecord> value)
{
    verifyStoreThread("setTrashRecords");
    assign(m_trashRecords, std::move(value), &ZavikStore::trashRecordsChanged);
}

void ZavikStore::setIsTrashAccessBlocked(bool value)
{
    verifyStoreThread("setIsTrashAccessBlocked");
    assign(m_isTrashAccessBlocked, std::move(value), &ZavikStore::isTrashAccessBlockedChanged);
}

// The blocked flag, the unreachable paths and the trash records are three properties with three
// signals. After one setter returns the other two still hold their former values, so an observer
// must cope with a mix of old and new.
void ZavikStore::setInaccessibleTrashItemPaths(PathSet value)
{
    verifyStoreThread("setInaccessibleTrashItemPaths");
    assign(m_inaccessibleTrashItemPaths, std::move(value), &ZavikStore::inaccessibleTrashItemPathsChanged);
}

void ZavikStore::setRules(QList<OrganizationRule> value)
{
    verifyStoreThread("setRules");
    assign(m_rules, std::move(value), &ZavikStore::rulesChanged);
}

void ZavikStore::setExclusions(QList<ExclusionRule> value)
{
    verifyStoreThread("setExclusions");
    assign(m_exclusions, std::move(value), &ZavikStore::exclusionsChanged);
}

// A plansChanged signal does not prove that this list differs, since setPlanRefreshFoundPlans
// sends the same signal with the plans untouched.
void ZavikStore::setPlans(QList<OrganizationPlan> value)
{
    verifyStoreThread("setPlans");
    assign(m_plans, std::move(value), &ZavikStore::plansChanged);
}

// Writes the flag without the shared helper because its observers listen to plansChanged, and only
// need to hear of it when the answer of hasPlansToReview flips.
void ZavikStore::setPlanRefreshFoundPlans(bool value)
{
    verifyStoreThread("setPlanRefreshFoundPlans");
    if (m_planRefreshFoundPlans == value) return;
    // The answer must be taken before the flag is written, otherwise both sides of the later
    // comparison would see the new flag and no flip could be found.
    const bool wasToReview = hasPlansToReview();
    m_planRefreshFoundPlans = value;
    // A first scan's build that finds nothing leaves the plans as empty as they were, yet the guide, which
    // waited for its answer, must hear that nothing waits for review.
    if (hasPlansToReview() != wasToReview) Q_EMIT plansChanged();
}

void ZavikStore::setLogs(QList<OperationLog> value)
{
    verifyStoreThread("setLogs");
    m_logsRecordedOnTop.reset(); // a change made while a recording is announced is no recording
    // By now the recorded count is empty, so whoever handles this signal has to take the list as
    // replaced and not as grown by a known number of entries.
    assign(m_logs, std::move(value), &ZavikStore::logsChanged);
}

// Stores a history that has count new logs on top and lets observers read that number while the
// signal runs. With 3 new logs, a directly connected slot finds 3 in m_logsRecordedOnTop, and
// after the return it is empty again. A queued slot would come too late to see it. The count is
// published as given, so it must match the history. There is no equality test here: each call
// sends the signal.
void ZavikStore::setLogsRecordedOnTop(QList<OperationLog> history, qsizetype count)
{
    verifyStoreThread("setLogsRecordedOnTop");
    // Keeps the old list alive past the signal. A plain assignment could drop its last reference
    // right here and destroy all its logs on this thread, before the background release gets a
    // chance.
    QList<OperationLog> superseded = std::exchange(m_logs, std::move(history));
    m_logsRecordedOnTop = count;
    Q_EMIT logsChanged(); // the models let go of the superseded history here
    m_logsRecordedOnTop.reset();
    // Ten thousand logs, once for every background batch.
    releaseInBackground(std::move(superseded));
}

// Changes single logs in place, keyed by their row in m_logs. Each key must be a valid row, since
// at() does not accept others. Replacements equal to the stored log are dropped: given a changed
// log for row 4 and an identical one for row 9, only row 4 is written and passed to the model.
void ZavikStore::replaceLogsAt(const QHash<qsizetype, OperationLog> &replacements)
{
    verifyStoreThread("replaceLogsAt");
    // A QHash has no fixed order, so these rows are not sorted, and the model gets them in
    // whatever order the hash yields.
    QList<qsizetype> rows;
    for (auto it = replacements.cbegin(); it != replacements.cend(); ++it)
        if (m_logs.at(it.key()) != it.value()) rows.append(it.key());
    // Leaving here keeps the recorded count, the model and the observers untouched when nothing
    // differs.
    if (rows.isEmpty()) return;
    m_logsRecordedOnTop.reset();
    // The model shares the history: copying twelve thousand logs to change a slice of them stalls the GUI.
    m_logsModel->releaseRecords();
    // The first write through the non-const operator detaches the list if anything still shares
    // it, which copies the whole history. That is why the model lets go before this loop and gets
    // the list back only after it.
    for (const qsizetype row : std::as_const(rows)) m_logs[row] = replacements.value(row);
    m_logsModel->replaceRecordsAt(rows, m_logs);
    // Raised only around the signal, to mark that the model already received these very logs in
    // the step above. It has to be lowered afterwards, or a later logsChanged from another setter
    // would carry the same mark.
    m_logsModelHoldsLogs = true;
    Q_EMIT logsChanged();
    m_logsModelHoldsLogs = false;
}

void ZavikStore::setOperationBatches(QList<OperationBatchRecord> value)
{
    verifyStoreThread("setOperationBatches");
    assign(m_operationBatches, std::move(value), &ZavikStore::operationBatchesChanged);
}

void ZavikStore::setTags(QList<ZavikTag> value)
{
    verifyStoreThread("setTags");
    assign(m_tags, std::move(value), &ZavikStore::tagsChanged);
}

void ZavikStore::setFileTagAssignments(QList<FileTagAssignment> value)
{
    verifyStoreThread("setFileTagAssignments");
    assign(m_fileTagAssignments, std::move(value), &ZavikStore::fileTagAssignmentsChanged);
}

void ZavikStore::setContentSearchIndex(ContentSearchIndex value)
{
    verifyStoreThread("setContentSearchIndex");
    // Compared before the move, while both indexes are still intact. The result decides only about
    // the signal: an equal index is still swapped in.
    const bool differs = !(m_contentSearchIndex == value);
    replaceContentSearchIndex(std::move(value), differs);
}

// Takes the caller's word on whether the content changed, which spares a comparison of two whole
// indexes when the answer is known. Passing false replaces the index without telling observers.
void ZavikStore::replaceContentSearchIndex(ContentSearchIndex value, bool changed)
{
    m_contentSearchIndex = std::move(value);
    // Has to follow the assignment, because the old index holds on to its texts until then. It
    // also runs before the signal, so observers meet counts that are already pruned.
    m_contentGraphemeCounts.forgetReleased(); // holds no text the index let go of
    if (changed) Q_EMIT contentSearchIndexChanged();
}

void ZavikStore::setMonitorEvents(QList<MonitorEvent> value)
{
    verifyStoreThread("setMonitorEvents");
    assign(m_monitorEvents, std::move(value), &ZavikStore::monitorEventsChanged);
}

void ZavikStore::setLastScanTrigger(std::optional<ScanTrigger> value)
{
    verifyStoreThread("setLastScanTrigger");
    assign(m_lastScanTrigger, std::move(value), &ZavikStore::lastScanTriggerChanged);
}

void ZavikStore::setSelectedSection(AppSection value)
{
    verifyStoreThread("setSelectedSection");
    assign(m_selectedSection, std::move(value), &ZavikStore::selectedSectionChanged);
}

void ZavikStore::setStatusDashboardTab(StatusDashboardTab value)
{
    verifyStoreThread("setStatusDashboardTab");
    assign(m_statusDashboardTab, std::move(value), &ZavikStore::statusDashboardTabChanged);
}

void ZavikStore::setHistoryFilter(OperationHistoryFilter value)
{
    verifyStoreThread("setHistoryFilter");
    assign(m_historyFilter, std::move(value), &ZavikStore::historyFilterChanged);
}

void ZavikStore::setSettingsTab(ZavikSettingsTab value)
{
    verifyStoreThread("setSettingsTab");
    assign(m_settingsTab, std::move(value), &ZavikStore::settingsTabChanged);
}

void ZavikStore::setIsSettingsWindowPresented(bool value)
{
    verifyStoreThread("setIsSettingsWindowPresented");
    // Slots connected directly to this signal run before the sync code error is cleared. The
    // clearing depends on the value passed and not on a change, so a second false clears the error
    // as well.
    assign(m_isSettingsWindowPresented, std::move(value), &ZavikStore::isSettingsWindowPresentedChanged);
    // A refused sync code belongs to the entry on screen: Settings opens again without it.
    if (!value) setRuleSyncCodeError(QString());
}

void ZavikStore::setIsTrashPanelPresented(bool value)
{
    verifyStoreThread("setIsTrashPanelPresented");
    assign(m_isTrashPanelPresented, std::move(value), &ZavikStore::isTrashPanelPresentedChanged);
}

void ZavikStore::setIsAboutPresented(bool value)
{
    verifyStoreThread("setIsAboutPresented");
    assign(m_isAboutPresented, std::move(value), &ZavikStore::isAboutPresentedChanged);
}

void ZavikStore::setIsConfirmingApply(bool value)
{
    verifyStoreThread("setIsConfirmingApply");
    assign(m_isConfirmingApply, std::move(value), &ZavikStore::isConfirmingApplyChanged);
}

// An empty optional is a value of its own and differs from 0. Going from empty to 0 is therefore a
// change, while empty to empty is not.
void ZavikStore::setPendingApplyLimit(std::optional<int> value)
{
    verifyStoreThread("setPendingApplyLimit");
    assign(m_pendingApplyLimit, std::move(value), &ZavikStore::pendingApplyLimitChanged);
}

void ZavikStore::setRuleExecutionSession(std::optional<RuleExecutionSession> value)
{
    verifyStoreThread("setRuleExecutionSession");
    // Copied before the write, since the follow-up compares against the former session and the
    // member no longer holds it by then.
    const std::optional<RuleExecutionSession> before = m_ruleExecutionSession;
    assign(m_ruleExecutionSession, std::move(value), &ZavikStore::ruleExecutionSessionChanged);
    // Runs on each call, even if the session was equal, and after the observers have been told.
    followRuleExecutionStatus(before);
}

void ZavikStore::setUndoToast(std::optional<ZavikUndoToastState> value)
{
    verifyStoreThread("setUndoToast");
    assign(m_undoToast, std::move(value), &ZavikStore::undoToastChanged);
}

void ZavikStore::setAppSweepReview(std::optional<AppSweepReviewState> value)
{
    verifyStoreThread("setAppSweepReview");
    assign(m_appSweepReview, std::move(value), &ZavikStore::appSweepReviewChanged);
}

void ZavikStore::setHasCompletedPermissionOnboarding(bool value)
{
    verifyStoreThread("setHasCompletedPermissionOnboarding");
    assign(m_hasCompletedPermissionOnboarding, std::move(value), &ZavikStore::hasCompletedPermissionOnboardingChanged);
}

void ZavikStore::setHasCompletedInitialScan(bool value)
{
    verifyStoreThread("setHasCompletedInitialScan");
    assign(m_hasCompletedInitialScan, std::move(value), &ZavikStore::hasCompletedInitialScanChanged);
}

// Only stores the result. The folder watches are restarted by refreshFullDiskAccessStatus, which
// compares the value before and after, so a direct call here does not bring back watches on
// folders that were refused.
void ZavikStore::setHasFullDiskAccess(bool value)
{
    verifyStoreThread("setHasFullDiskAccess");
    assign(m_hasFullDiskAccess, std::move(value), &ZavikStore::hasFullDiskAccessChanged);
}

void ZavikStore::setHasKeychainAccess(bool value)
{
    verifyStoreThread("setHasKeychainAccess");
    assign(m_hasKeychainAccess, std::move(value), &ZavikStore::hasKeychainAccessChanged);
}

void ZavikStore::setKeychainAccessErrorMessage(std::optional<QString> value)
{
    verifyStoreThread("setKeychainAccessErrorMessage");
    assign(m_keychainAccessErrorMessage, std::move(value), &ZavikStore::keychainAccessErrorMessageChanged);
}

void ZavikStore::setOrganizeShowsFirstTen(bool value)
{
    verifyStoreThread("setOrganizeShowsFirstTen");
    assign(m_organizeShowsFirstTen, std::move(value), &ZavikStore::organizeShowsFirstTenChanged);
}

void ZavikStore::setLaunchScanOnStart(bool value)
{
    verifyStoreThread("setLaunchScanOnStart");
    assign(m_launchScanOnStart, std::move(value), &ZavikStore::launchScanOnStartChanged);
}

void ZavikStore::setScheduledScanInterval(ScheduledScanInterval value)
{
    verifyStoreThread("setScheduledScanInterval");
    assign(m_scheduledScanInterval, std::move(value), &ZavikStore::scheduledScanIntervalChanged);
}

void ZavikStore::setAppLanguage(ZavikLanguage value)
{
    verifyStoreThread("setAppLanguage");
    const ZavikLanguage previous = m_appLanguage;
    assign(m_appLanguage, std::move(value), &ZavikStore::appLanguageChanged);
    // Asks the member and not the parameter, which has been moved from. The follow-up runs only
    // for a real change, after the observers of appLanguageChanged, and gets the former language
    // because the member already holds the new one.
    if (m_appLanguage != previous) followLanguageChange(previous);
}

// A false set here lasts only until the next savePreferences, which sets it back to true before it
// saves.
void ZavikStore::setKeepMenuBarItemVisible(bool value)
{
    verifyStoreThread("setKeepMenuBarItemVisible");
    assign(m_keepMenuBarItemVisible, std::move(value), &ZavikStore::keepMenuBarItemVisibleChanged);
}

void ZavikStore::setLaunchAtLogin(bool value)
{
    verifyStoreThread("setLaunchAtLogin");
    assign(m_launchAtLogin, std::move(value), &ZavikStore::launchAtLoginChanged);
}

void ZavikStore::setSkipIntroPage(bool value)
{
    verifyStoreThread("setSkipIntroPage");
    assign(m_skipIntroPage, std::move(value), &ZavikStore::skipIntroPageChanged);
}

void ZavikStore::setIsBackgroundAutomationRunning(bool value)
{
    verifyStoreThread("setIsBackgroundAutomationRunning");
    assign(m_isBackgroundAutomationRunning, std::move(value), &ZavikStore::isBackgroundAutomationRunningChanged);
}

// While this is true, each savePreferences tries to uninstall the launch agent again. A failed
// removal is reported there and does not stop the save.
void ZavikStore::setKeepAliveAfterDockQuit(bool value)
{
    verifyStoreThread("setKeepAliveAfterDockQuit");
    assign(m_keepAliveAfterDockQuit, std::move(value), &ZavikStore::keepAliveAfterDockQuitChanged);
}

// Write the policy here before calling cleanupPolicyDidChange: that method reads the stored policy
// to decide on trash monitoring, and it also does the saving and the scheduling.
void ZavikStore::setCleanupPolicy(CleanupPolicy value)
{
    verifyStoreThread("setCleanupPolicy");
    assign(m_cleanupPolicy, std::move(value), &ZavikStore::cleanupPolicyChanged);
}

void ZavikStore::setSidebarEnabled(bool value)
{
    verifyStoreThread("setSidebarEnabled");
    assign(m_sidebarEnabled, std::move(value), &ZavikStore::sidebarEnabledChanged);
}

void ZavikStore::setSidebarDockSide(SidebarDockSide value)
{
    verifyStoreThread("setSidebarDockSide");
    assign(m_sidebarDockSide, value, &ZavikStore::sidebarDockSideChanged);
}

// The ratio is stored as given, with no clamping here, so bringing it into range is up to the
// caller.
void ZavikStore::setSidebarVerticalRatio(double value)
{
    verifyStoreThread("setSidebarVerticalRatio");
    assign(m_sidebarVerticalRatio, std::move(value), &ZavikStore::sidebarVerticalRatioChanged);
}

void ZavikStore::setSidebarScreenNumber(std::optional<int> value)
{
    verifyStoreThread("setSidebarScreenNumber");
    assign(m_sidebarScreenNumber, std::move(value), &ZavikStore::sidebarScreenNumberChanged);
}

void ZavikStore::setSidebarOverFullscreen(bool value)
{
    verifyStoreThread("setSidebarOverFullscreen");
    assign(m_sidebarOverFullscreen, std::move(value), &ZavikStore::sidebarOverFullscreenChanged);
}

void ZavikStore::setLaunchAtLoginStatusMessage(QString value)
{
    verifyStoreThread("setLaunchAtLoginStatusMessage");
    assign(m_launchAtLoginStatusMessage, std::move(value), &ZavikStore::launchAtLoginStatusMessageChanged);
}

void ZavikStore::setLaunchAtLoginDetailMessage(QString value)
{
    verifyStoreThread("setLaunchAtLoginDetailMessage");
    assign(m_launchAtLoginDetailMessage, std::move(value), &ZavikStore::launchAtLoginDetailMessageChanged);
}

void ZavikStore::setLaunchAtLoginNeedsApproval(bool value)
{
    verifyStoreThread("setLaunchAtLoginNeedsApproval");
    assign(m_launchAtLoginNeedsApproval, std::move(value), &ZavikStore::launchAtLoginNeedsApprovalChanged);
}

// Status, detail and the repair flag are set one by one, so between two calls an observer can see
// a new status beside an old detail.
void ZavikStore::setKeepAliveStatusMessage(QString value)
{
    verifyStoreThread("setKeepAliveStatusMessage");
    assign(m_keepAliveStatusMessage, std::move(value), &ZavikStore::keepAliveStatusMessageChanged);
}

void ZavikStore::setKeepAliveDetailMessage(QString value)
{
    verifyStoreThread("setKeepAliveDetailMessage");
    assign(m_keepAliveDetailMessage, std::move(value), &ZavikStore::keepAliveDetailMessageChanged);
}

void ZavikStore::setKeepAliveNeedsRepair(bool value)
{
    verifyStoreThread("setKeepAliveNeedsRepair");
    assign(m_keepAliveNeedsRepair, std::move(value), &ZavikStore::keepAliveNeedsRepairChanged);
}

void ZavikStore::setRuleSyncConfiguration(RuleSyncConfiguration value)
{
    verifyStoreThread("setRuleSyncConfiguration");
    assign(m_ruleSyncConfiguration, std::move(value), &ZavikStore::ruleSyncConfigurationChanged);
}

void ZavikStore::setRuleSyncStatus(RuleSyncStatus value)
{
    verifyStoreThread("setRuleSyncStatus");
    assign(m_ruleSyncStatus, std::move(value), &ZavikStore::ruleSyncStatusChanged);
}

void ZavikStore::setIsRuleSyncInFlight(bool value)
{
    verifyStoreThread("setIsRuleSyncInFlight");
    assign(m_isRuleSyncInFlight, std::move(value), &ZavikStore::isRuleSyncInFlightChanged);
}

// Leaves the whole job, the write included, to showOutcomeStatus, so a change to how status
// messages are stored or announced belongs there.
void ZavikStore::setStatusMessage(QString value)
{
    showOutcomeStatus(value);
}

// An empty optional clears the error. The same text set twice in a row is announced once, so an
// error that should be noticed again has to be cleared in between.
void ZavikStore::setLastError(std::optional<QString> value)
{
    verifyStoreThread("setLastError");
    assign(m_lastError, std::move(value), &ZavikStore::lastErrorChanged);
}

void ZavikStore::setIsScanning(bool value)
{
    verifyStoreThread("setIsScanning");
    assign(m_isScanning, std::move(value), &ZavikStore::isScanningChanged);
}

void ZavikStore::setIsContentIndexing(bool value)
{
    verifyStoreThread("setIsContentIndexing");
    assign(m_isContentIndexing, std::move(value), &ZavikStore::isContentIndexingChanged);
}

// A flag and not a counter: true, true, false gives two signals, and the single false ends the
// state however often true was set. Overlapping work would need its own count.
void ZavikStore::setIsApplyingPlans(bool value)
{
    verifyStoreThread("setIsApplyingPlans");
    assign(m_isApplyingPlans, std::move(value), &ZavikStore::isApplyingPlansChanged);
}

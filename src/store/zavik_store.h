#pragma once

#include "cleanup/app_sweep_matcher.h"
#include "cleanup/disk_image_auto_eject_service.h"
#include "cleanup/duplicate_detector.h"
#include "cleanup/empty_folder_scanner.h"
#include "cleanup/trash_scanner.h"
#include "engine/plan_conflict_detector.h"
#include "engine/rule_engine.h"
#include "engine/rule_import.h"
#include "execution/execution_preparation.h"
#include "execution/execution_verification.h"
#include "execution/organization_service.h"
#include "execution/undo_redo_executor.h"
#include "model/app_residual_record.h"
#include "model/app_sweep_review_state.h"
#include "model/cleanup_policy.h"
#include "model/content_search_index.h"
#include "model/duplicate_file_group.h"
#include "model/exclusion_rule.h"
#include "model/file_record.h"
#include "model/historical_organization_metrics.h"
#include "model/monitor_event.h"
#include "model/monitored_folder.h"
#include "model/navigation_types.h"
#include "model/operation_batch_record.h"
#include "model/operation_log.h"
#include "model/organization_plan.h"
#include "model/organization_rule.h"
#include "model/project_cache_record.h"
#include "model/rule_execution_session.h"
#include "model/rule_health_report.h"
#include "model/rule_sync_configuration.h"
#include "model/rule_sync_folder.h"
#include "model/rule_sync_status.h"
#include "model/scan_trigger.h"
#include "model/scheduled_scan_interval.h"
#include "model/sidebar_dock_side.h"
#include "model/trash_duplicate_suffix.h"
#include "model/trash_record.h"
#include "model/zavik_language.h"
#include "model/zavik_tag.h"
#include "persistence/app_state_store.h"
#include "persistence/log_state_journal.h"
#include "persistence/operation_batch_ledger_store.h"
#include "persistence/operation_ledger_store.h"
#include "persistence/persisted_app_state.h"
#include "persistence/scan_baseline_store.h"
#include "persistence/snapshot_store.h"
#include "persistence/zavik_secure_storage.h"
#include "platform/launch_agent_manager.h"
#include "platform/mount_monitor.h"
#include "scanning/content_search_indexer.h"
#include "scanning/directory_snapshot_cache.h"
#include "scanning/file_scanner.h"
#include "scanning/folder_monitor.h"
#include "scanning/scan_reconciler.h"
#include "scanning/spotlight_indexer.h"
#include "store/app_sweep_trash_monitor.h"
#include "store/background_rule_coordinator.h"
#include "store/background_rule_evaluation_candidate.h"
#include "store/background_source.h"
#include "store/batch_log_tally.h"
#include "store/external_path_classification.h"
#include "store/external_path_confirmation.h"
#include "store/finder_command_bridge.h"
#include "store/monitored_file_list_merge.h"
#include "store/new_folder_hold.h"
#include "store/record_list_model.h"
#include "store/released_on_worker.h"
#include "store/status_line.h"
#include "store/store_task.h"
#include "store/store_worker_pool.h"
#include "store/zavik_store_dependencies.h"
#include "sync/rule_sync_service.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QVariant>

#include <array>
#include <atomic>
#include <list>
#include <memory>
#include <optional>

using PathSet = QSet<QString>;

// The one object in which the main program meets: every piece of shared state, the services it owns and
// the bookkeeping of its background work. It lives on the GUI thread and every operation checks that.
// Writes notify only when the value changed; nothing here saves or refreshes by itself.
class ZavikStore : public QObject, public BackgroundRuleCoordinatorDelegate, public AppSweepTrashMonitorDelegate {
    Q_OBJECT

    // Domain data
    Q_PROPERTY(QList<MonitoredFolder> folders READ folders NOTIFY foldersChanged)
    Q_PROPERTY(QList<FileRecord> files READ files NOTIFY filesChanged)
    Q_PROPERTY(QList<DuplicateFileGroup> duplicateGroups READ duplicateGroups NOTIFY duplicateGroupsChanged)
    Q_PROPERTY(QList<SimilarFileGroup> similarGroups READ similarGroups NOTIFY similarGroupsChanged)
    Q_PROPERTY(QList<ProjectCacheRecord> projectCacheRecords READ projectCacheRecords NOTIFY projectCacheRecordsChanged)
    Q_PROPERTY(QList<AppResidualRecord> appResidualRecords READ appResidualRecords NOTIFY appResidualRecordsChanged)
    Q_PROPERTY(QList<TrashRecord> trashRecords READ trashRecords NOTIFY trashRecordsChanged)
    Q_PROPERTY(bool isTrashAccessBlocked READ isTrashAccessBlocked WRITE setIsTrashAccessBlocked NOTIFY
                   isTrashAccessBlockedChanged)
    Q_PROPERTY(
        PathSet inaccessibleTrashItemPaths READ inaccessibleTrashItemPaths NOTIFY inaccessibleTrashItemPathsChanged)
    Q_PROPERTY(QList<OrganizationRule> rules READ rules NOTIFY rulesChanged)
    Q_PROPERTY(QList<ExclusionRule> exclusions READ exclusions NOTIFY exclusionsChanged)
    Q_PROPERTY(QList<OrganizationPlan> plans READ plans NOTIFY plansChanged)
    Q_PROPERTY(QList<OperationLog> logs READ logs NOTIFY logsChanged)
    Q_PROPERTY(QList<OperationBatchRecord> operationBatches READ operationBatches NOTIFY operationBatchesChanged)
    Q_PROPERTY(QList<ZavikTag> tags READ tags NOTIFY tagsChanged)
    Q_PROPERTY(QList<FileTagAssignment> fileTagAssignments READ fileTagAssignments NOTIFY fileTagAssignmentsChanged)
    Q_PROPERTY(ContentSearchIndex contentSearchIndex READ contentSearchIndex NOTIFY contentSearchIndexChanged)
    Q_PROPERTY(QList<MonitorEvent> monitorEvents READ monitorEvents NOTIFY monitorEventsChanged)
    Q_PROPERTY(QVariant lastScanTrigger READ lastScanTriggerValue NOTIFY lastScanTriggerChanged)

    // Navigation and presentation
    Q_PROPERTY(AppSection selectedSection READ selectedSection WRITE setSelectedSection NOTIFY selectedSectionChanged)
    Q_PROPERTY(StatusDashboardTab statusDashboardTab READ statusDashboardTab WRITE setStatusDashboardTab NOTIFY
                   statusDashboardTabChanged)
    Q_PROPERTY(
        OperationHistoryFilter historyFilter READ historyFilter WRITE setHistoryFilter NOTIFY historyFilterChanged)
    Q_PROPERTY(ZavikSettingsTab settingsTab READ settingsTab WRITE setSettingsTab NOTIFY settingsTabChanged)
    Q_PROPERTY(bool isSettingsWindowPresented READ isSettingsWindowPresented WRITE setIsSettingsWindowPresented NOTIFY
                   isSettingsWindowPresentedChanged)
    Q_PROPERTY(bool isTrashPanelPresented READ isTrashPanelPresented WRITE setIsTrashPanelPresented NOTIFY
                   isTrashPanelPresentedChanged)
    Q_PROPERTY(bool isAboutPresented READ isAboutPresented WRITE setIsAboutPresented NOTIFY isAboutPresentedChanged)
    Q_PROPERTY(bool isConfirmingApply READ isConfirmingApply WRITE setIsConfirmingApply NOTIFY isConfirmingApplyChanged)
    Q_PROPERTY(QVariant pendingApplyLimit READ pendingApplyLimitValue NOTIFY pendingApplyLimitChanged)
    Q_PROPERTY(bool hasRuleExecutionSession READ hasRuleExecutionSession NOTIFY ruleExecutionSessionChanged)
    Q_PROPERTY(QVariant undoToast READ undoToastValue NOTIFY undoToastChanged)
    Q_PROPERTY(bool hasAppSweepReview READ hasAppSweepReview NOTIFY appSweepReviewChanged)

    // Onboarding, permissions and key access
    Q_PROPERTY(bool hasCompletedPermissionOnboarding READ hasCompletedPermissionOnboarding WRITE
                   setHasCompletedPermissionOnboarding NOTIFY hasCompletedPermissionOnboardingChanged)
    Q_PROPERTY(bool hasCompletedInitialScan READ hasCompletedInitialScan WRITE setHasCompletedInitialScan NOTIFY
                   hasCompletedInitialScanChanged)
    Q_PROPERTY(bool hasFullDiskAccess READ hasFullDiskAccess WRITE setHasFullDiskAccess NOTIFY hasFullDiskAccessChanged)
    Q_PROPERTY(bool hasKeychainAccess READ hasKeychainAccess WRITE setHasKeychainAccess NOTIFY hasKeychainAccessChanged)
    Q_PROPERTY(QVariant keychainAccessErrorMessage READ keychainAccessErrorMessageValue NOTIFY
                   keychainAccessErrorMessageChanged)

    // Preferences
    Q_PROPERTY(bool organizeShowsFirstTen READ organizeShowsFirstTen WRITE setOrganizeShowsFirstTen NOTIFY
                   organizeShowsFirstTenChanged)
    Q_PROPERTY(bool launchScanOnStart READ launchScanOnStart WRITE setLaunchScanOnStart NOTIFY launchScanOnStartChanged)
    Q_PROPERTY(ScheduledScanInterval scheduledScanInterval READ scheduledScanInterval WRITE setScheduledScanInterval
                   NOTIFY scheduledScanIntervalChanged)
    Q_PROPERTY(ZavikLanguage appLanguage READ appLanguage WRITE setAppLanguage NOTIFY appLanguageChanged)
    Q_PROPERTY(bool keepMenuBarItemVisible READ keepMenuBarItemVisible WRITE setKeepMenuBarItemVisible NOTIFY
                   keepMenuBarItemVisibleChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool skipIntroPage READ skipIntroPage WRITE setSkipIntroPage NOTIFY skipIntroPageChanged)
    Q_PROPERTY(bool isBackgroundAutomationRunning READ isBackgroundAutomationRunning WRITE
                   setIsBackgroundAutomationRunning NOTIFY isBackgroundAutomationRunningChanged)
    Q_PROPERTY(bool keepAliveAfterDockQuit READ keepAliveAfterDockQuit WRITE setKeepAliveAfterDockQuit NOTIFY
                   keepAliveAfterDockQuitChanged)
    Q_PROPERTY(CleanupPolicy cleanupPolicy READ cleanupPolicy NOTIFY cleanupPolicyChanged)
    Q_PROPERTY(bool sidebarEnabled READ sidebarEnabled WRITE setSidebarEnabled NOTIFY sidebarEnabledChanged)
    Q_PROPERTY(
        SidebarDockSide sidebarDockSide READ sidebarDockSide WRITE setSidebarDockSide NOTIFY sidebarDockSideChanged)
    Q_PROPERTY(double sidebarVerticalRatio READ sidebarVerticalRatio WRITE setSidebarVerticalRatio NOTIFY
                   sidebarVerticalRatioChanged)
    Q_PROPERTY(QVariant sidebarScreenNumber READ sidebarScreenNumberValue NOTIFY sidebarScreenNumberChanged)
    Q_PROPERTY(bool sidebarOverFullscreen READ sidebarOverFullscreen WRITE setSidebarOverFullscreen NOTIFY
                   sidebarOverFullscreenChanged)

    // Login item and keep-alive status
    Q_PROPERTY(QString launchAtLoginStatusMessage READ launchAtLoginStatusMessage WRITE setLaunchAtLoginStatusMessage
                   NOTIFY launchAtLoginStatusMessageChanged)
    Q_PROPERTY(QString launchAtLoginDetailMessage READ launchAtLoginDetailMessage WRITE setLaunchAtLoginDetailMessage
                   NOTIFY launchAtLoginDetailMessageChanged)
    Q_PROPERTY(bool launchAtLoginNeedsApproval READ launchAtLoginNeedsApproval WRITE setLaunchAtLoginNeedsApproval
                   NOTIFY launchAtLoginNeedsApprovalChanged)
    Q_PROPERTY(QString keepAliveStatusMessage READ keepAliveStatusMessage WRITE setKeepAliveStatusMessage NOTIFY
                   keepAliveStatusMessageChanged)
    Q_PROPERTY(QString keepAliveDetailMessage READ keepAliveDetailMessage WRITE setKeepAliveDetailMessage NOTIFY
                   keepAliveDetailMessageChanged)
    Q_PROPERTY(bool keepAliveNeedsRepair READ keepAliveNeedsRepair WRITE setKeepAliveNeedsRepair NOTIFY
                   keepAliveNeedsRepairChanged)

    // Rule sync
    Q_PROPERTY(
        RuleSyncConfiguration ruleSyncConfiguration READ ruleSyncConfiguration NOTIFY ruleSyncConfigurationChanged)
    Q_PROPERTY(RuleSyncStatus ruleSyncStatus READ ruleSyncStatus NOTIFY ruleSyncStatusChanged)
    Q_PROPERTY(
        bool isRuleSyncInFlight READ isRuleSyncInFlight WRITE setIsRuleSyncInFlight NOTIFY isRuleSyncInFlightChanged)
    Q_PROPERTY(QString ruleSyncFolderPath READ ruleSyncFolderPath NOTIFY ruleSyncFolderChanged)
    Q_PROPERTY(bool ruleSyncNeedsCode READ ruleSyncNeedsCode NOTIFY ruleSyncNeedsCodeChanged)
    Q_PROPERTY(QString ruleSyncCodeError READ ruleSyncCodeError NOTIFY ruleSyncCodeErrorChanged)

    // Status and activity
    Q_PROPERTY(QString statusMessage READ statusMessage WRITE setStatusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(QVariant lastError READ lastErrorValue NOTIFY lastErrorChanged)
    Q_PROPERTY(bool isScanning READ isScanning WRITE setIsScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool isContentIndexing READ isContentIndexing WRITE setIsContentIndexing NOTIFY isContentIndexingChanged)
    Q_PROPERTY(bool isApplyingPlans READ isApplyingPlans WRITE setIsApplyingPlans NOTIFY isApplyingPlansChanged)

    // The large lists as read-only models for the views
    Q_PROPERTY(RecordListModelBase *filesModel READ filesModel CONSTANT)
    Q_PROPERTY(RecordListModelBase *plansModel READ plansModel CONSTANT)
    Q_PROPERTY(RecordListModelBase *logsModel READ logsModel CONSTANT)
    Q_PROPERTY(RecordListModelBase *rulesModel READ rulesModel CONSTANT)
    Q_PROPERTY(RecordListModelBase *trashRecordsModel READ trashRecordsModel CONSTANT)
    Q_PROPERTY(RecordListModelBase *duplicateGroupsModel READ duplicateGroupsModel CONSTANT)

    // The history as the views show it, derived from `logs`
    Q_PROPERTY(QList<OperationLog> filteredLogs READ filteredLogs NOTIFY filteredLogsChanged)
    Q_PROPERTY(HistoricalOrganizationMetrics historicalOrganizationMetrics READ historicalOrganizationMetrics NOTIFY
                   historicalOrganizationMetricsChanged)

public:
    // The result of one refresh of application leftovers.
    struct AppResidualRefreshResult {
        QList<AppResidualRecord> targetedRecords; // found for the applications the refresh was asked about
        QList<AppResidualRecord> records;         // the new list for appResidualRecords
        bool didRescanFully = false;
    };

    // The cache of the history metrics, valid while all of its keys still match.
    struct HistoricalMetricsCacheEntry {
        quint64 signature = 0;
        std::optional<QUuid> firstLogID;
        QDateTime dayStart;
        ZavikLanguage language = ZavikLanguage::system;
        HistoricalOrganizationMetrics metrics;
    };

    // What plan building reads, copied on the GUI thread for work elsewhere.
    struct PlanRefreshSnapshot {
        QList<FileRecord> files;
        QList<OrganizationRule> rules;
        QList<ExclusionRule> exclusions;
        ContentSearchIndex contentSearchIndex;
        QSet<QUrl> duplicateFileURLs;
        QList<ZavikTag> tags;
        QList<FileTagAssignment> fileTagAssignments;
        ZavikLanguage language = ZavikLanguage::system;
        // Not an input: what earlier builds read of copies and archives, kept by the store for all of them.
        std::shared_ptr<MadeResultVerdicts> madeResults;
    };

    // The plans built for one refresh signature, reused while the inputs hash the same. They are kept
    // whole, because the satisfaction filter reads the disk, which no signature covers: split by the
    // filter's last answer into the plans still to do (the list published, shared with it unless the
    // new-folder guard holds some) and those found done, each of these with its position in the build.
    struct PlanRefreshCacheEntry {
        quint64 signature = 0;
        QList<OrganizationPlan> unsatisfiedPlans;
        QList<std::pair<qsizetype, OrganizationPlan>> satisfiedPlans;
        // The first moment a file crosses a day-count threshold of an enabled rule; from then on the
        // same inputs no longer give the same plans.
        std::optional<QDateTime> rebuildAfter;
        // The inputs the plans were built from and the hash of each: an input the store has not replaced
        // since is still the same shared list, and is not hashed again.
        PlanRefreshSnapshot inputs;
        std::array<quint64, 8> inputSignatures{};
        // The engine the plans were built with, used again while the inputs it indexes keep their hashes.
        std::shared_ptr<const RuleEngine> engine;
    };

    // Called instead of the debug assertion when the store is used off its thread; for tests.
    using ThreadViolationHandler = std::function<void(const char *operation)>;

    static constexpr qsizetype maximumOperationBatchCount = 1000;
    static constexpr double dryRunScanCacheTTL = 900;
    static constexpr quint64 dryRunScanCacheWarmupIntervalNanoseconds = 600'000'000'000;
    static constexpr double appResidualFullScanTTL = 600;
    static inline const QString scanTimeFormat = QStringLiteral("HH:mm:ss");

    // The single instance, built with the real services on first use; call it on the GUI thread.
    static ZavikStore &shared();

    // A store on the given surroundings; only tests make more than the shared one.
    explicit ZavikStore(ZavikStoreDependencies dependencies, QObject *parent = nullptr);
    ~ZavikStore() override;

    static void setThreadViolationHandler(ThreadViolationHandler handler);

    // Start-up: loads and applies the saved state, then brings every service up; once, after construction.
    void startUp();
    // The way out after a state file that could not be read, on the user's word: that file is kept aside
    // under a dated name and the current state is written in its place. False when that failed.
    bool startAfresh();

    // State persistence
    PersistedAppState persistedState() const;
    void saveState();
    // saveState once the changes of an execution have been quiet for a moment.
    void scheduleOperationStateSave();
    void refreshLocalEncryptionAccessStatus(bool allowKeychainInteraction);
    // Blocks until every write already asked for is on disk; for the last moments of the process.
    void prepareForTermination();
    // Before the program quits: every run stops once the file it is working on is done, and the status
    // line says so. A copy still under way after a few seconds is given up, what it wrote removed and its
    // file recorded as interrupted where it is. Finishes once no run is left and the ledger has their logs;
    // at once when nothing runs. Asked again, the same wait.
    QFuture<void> stopRunsForQuit();
    bool isQuitting() const { return m_quitting.isCancelled(); }
    // Once the event loop has ended, before the program's objects go: the background work that can stop is
    // told to, what runs on the store's pools and the shared one is waited for (`limit` at most), and every
    // write is flushed. Whether no work was left running.
    bool finishWorkBeforeExit(std::chrono::milliseconds limit);

    // Applying a loaded state and the launch repairs; the Bool ones answer whether they changed anything.
    void applyPersistedState(const PersistedAppState &state, bool &shouldPersistInitialState);
    void reconcileLedgerAfterLaunch();
    void mergeRecoveredLogs(const QList<OperationLog> &recovered,
                            const QMap<QUuid, OperationLogStateOverride> &overrides);
    bool repairBackgroundRulePermissionsIfNeeded();
    bool migrateLegacyScreenshotPipelineFinderTagIfNeeded();
    bool migrateLegacyScreenshotArchiveKeywordsIfNeeded();
    // Opening a batch tells the launch reconciliation that this run, not an earlier one, has it running.
    void noteOperationBatchOpened(const QUuid &batchID);
    // Cutting the redo history also cuts it in the overrides, so the next launch does not bring it back.
    void cutRedoInLogStateOverrides();

    // Operations whose owners fill them in later; until then they do nothing.
    bool removeICloudFoldersIfNeeded();
    bool recordPendingRuleSyncChanges();
    void scheduleRuleSync();
    void updateRuleSyncMonitoring();
    void flushRuleExecutionItemStatuses();
    void createFolderMonitor();
    void updateScheduledScanTimer();
    void retireKeepAliveLaunchAgent();
    void refreshKeepAliveStatus(bool force);
    // Makes the login item follow the preference, once the user is through the onboarding: before that it
    // writes nothing, as the user has not yet seen the program.
    void configureLaunchAtLoginOnLaunch();
    void refreshLaunchAtLoginStatus();
    void refreshFullDiskAccessStatus();
    void updateFolderMonitoring();
    void startDryRunScanCacheWarmup();
    void startAppSweepTrashMonitoring();
    void updateDiskImageAutoEjectMonitoring();

    // Finder selection, login item, keep-alive agent, preferences and the folder-access probe
    // Adds the folders of the items (an item that is no folder gives its parent) not yet watched; how many.
    int monitorDirectories(const QList<QUrl> &urls);
    // Plans for exactly these items, off the GUI thread, shown in the review queue; when a rule reads file
    // contents, the items are indexed next and planned again. Until nothing of the selection is left to
    // review (or a rule's Dry Run takes the queue), refreshing the plans plans these items again.
    void stageFinderSelectionPlans(const QList<QUrl> &urls);
    bool isShowingFinderSelection() const { return m_stagedSelection.has_value(); }
    void updateLaunchAtLogin();
    // The onboarding's last step: marks it completed, watches the folders chosen in it, lets the login item
    // follow the preference and saves.
    void completePermissionOnboarding();
    void prepareForUserRequestedQuit();
    void savePreferences();
    void cleanupPolicyDidChange();
    zavik::LaunchAgentManager launchAgentManager() const;
    // Whether a location lies in the sync folder, which no watch may cover.
    bool isICloudDocumentsURL(const QUrl &url) const;
    // Seams of other owners, doing nothing until their features land: the clean-up policy, and a
    // monitor restart that rebuilds even unchanged watches.
    void scheduleCleanupPolicyEvaluation();
    void restartFolderMonitoring();

    // Queries
    QHash<QUrl, QStringList> ruleTagNamesByURL() const;
    static bool ruleNeedsContentSearch(const OrganizationRule &rule);
    static bool rulesNeedContentSearch(const QList<OrganizationRule> &rules);
    // The user's Downloads, Desktop and Documents folders, those that exist and are not the home folder
    // itself, as new enabled folders.
    static QList<MonitoredFolder> defaultFolders();
    // Every file of every duplicate group but its keeper, so that no rule can take every copy.
    QSet<QUrl> duplicateFileURLs() const;

    // Planning
    // Rebuilds `plans` 120 ms after the last of a burst of requests, off the GUI thread; unchanged inputs
    // reuse the last build. Plans the run's new-folder guard would skip carry its reason.
    void refreshPlans();
    // The review queue's release of plans held as new: released, the plan runs with the others (and stays
    // released when the plans are built again, as long as they have it); held again, it is skipped. The
    // later steps of its pipeline follow it.
    void setNewFolderHoldReleased(const QUuid &planID, bool released);
    // The same for many plans at once (a whole folder's): one walk of the plans and one `plansChanged`.
    void setNewFolderHoldsReleased(const QSet<QUuid> &planIDs, bool released);
    bool isReleasedFromNewFolderHold(const OrganizationPlan &plan) const;
    PlanRefreshSnapshot planRefreshSnapshot() const;
    // Meaningful only within one run of the program: the hash is seeded per process.
    static quint64 planRefreshSignature(const PlanRefreshSnapshot &snapshot);
    // One rule's plans with match explanations, not yet done; empty for an unknown rule or once cancelled.
    static QList<OrganizationPlan> buildPlans(const QUuid &ruleID, const PlanRefreshSnapshot &snapshot,
                                              const zavik::CancellationToken &cancellation = {},
                                              const RuleEngine::Clock &now = {});
    // An engine over the store's data, reading `contentSearchIndex` instead of the store's when given.
    RuleEngine makeRuleEngine(const std::optional<ContentSearchIndex> &contentSearchIndex = std::nullopt) const;
    QFuture<QList<RuleHealthReport>> inspectRuleHealth() const;
    // The log's own size, else the size of what is at its destination now (0 when nothing readable is).
    qint64 estimatedSavedBytes(const OperationLog &log);
    void refreshProjectCacheRecords();

    // Rule management and rule packages
    static constexpr qsizetype maximumPinnedRuleCount = 5;
    // The default new rule (PDF files into "Documents/PDF" below their folder), named in the app's language.
    void addRule(bool refreshPlansImmediately);
    void addRule(OrganizationRule rule, bool refreshPlansImmediately);
    // The position forms skip positions out of range: the list may have changed since they were chosen.
    void deleteRules(const QSet<qsizetype> &positions);
    void deleteRules(const QSet<QUuid> &ids);
    void setRulesEnabled(const QSet<QUuid> &ids, bool isEnabled);
    // False for an unknown rule or when the menu bar already shows as many as it can.
    bool setRulePinnedToMenuBar(const QUuid &id, bool isPinned);
    // The rule editor's one way to write: `edit` rewrites the rule with that id. False when no rule has it;
    // an edit that changes nothing saves nothing.
    bool updateRule(const QUuid &id, const std::function<OrganizationRule(OrganizationRule)> &edit);
    void addExclusion();
    void deleteExclusions(const QSet<qsizetype> &positions);
    void deleteExclusions(const QSet<QUuid> &ids);
    // All rules when `ruleIDs` is absent, else those named, in list order.
    QByteArray exportedRulePackageData(const std::optional<QSet<QUuid>> &ruleIDs, bool includeExclusions) const;
    zavik::Decoded<RuleImportPreview> previewRulePackageImport(const QByteArray &bytes) const;
    // Nothing changes when the package cannot be read.
    zavik::Decoded<RuleImportResult> importRulePackage(const QByteArray &bytes, RuleImportConflictStrategy strategy);

    // Dry Run staging and preview
    // Rescans first when forced or stale, then publishes the rule's plans with a status line and saves;
    // an unknown rule gives nothing and changes nothing.
    QFuture<QList<OrganizationPlan>> stageFreshPlansForDryRun(const QUuid &ruleID, bool forceRefresh);
    // The plans of the stored rule with that rule's id; the store is left as it is.
    QFuture<QList<OrganizationPlan>> previewPlansDetached(const OrganizationRule &rule);
    QFuture<QList<PlanConflictDetector::Conflict>> destinationConflicts(const QList<OrganizationPlan> &plans,
                                                                       PlanConflictDetector::Strategy strategy);

    // History filter and organisation metrics
    // The logs that pass `historyFilter`, in their order.
    QList<OperationLog> filteredLogs() const;
    // The test `filteredLogs` puts each log to, its day read once: for a pass over a few new logs.
    std::function<bool(const OperationLog &)> historyFilterTest() const;
    // While logsChanged is announced: how many logs the change put ahead of the history before it, whose
    // logs stay as they were but for the oldest, which the capacity may have dropped. None for any other
    // change, so a list that follows the history can take in a recording without reading all of it.
    std::optional<qsizetype> logsRecordedOnTop() const { return m_logsRecordedOnTop; }
    // Rebuilt only when the number of logs, the first log, the local day or the language changed.
    HistoricalOrganizationMetrics historicalOrganizationMetrics();

    // External commands: zavik URLs from other programs, and the user's word on paths from outside
    Q_PROPERTY(QVariant pendingExternalPathConfirmation READ pendingExternalPathConfirmationValue NOTIFY
                   pendingExternalPathConfirmationChanged)
    Q_INVOKABLE void handleExternalURL(const QString &urlText);
    // The answer to the confirmation shown first; an id that is not the one shown is ignored.
    Q_INVOKABLE void answerExternalPathConfirmation(int id, bool allowed);
    // The request the views show, texts in the current language; null when none waits.
    QVariant pendingExternalPathConfirmationValue() const;
    std::optional<ExternalPathConfirmation> pendingExternalPathConfirmation() const;
    Q_SIGNAL void pendingExternalPathConfirmationChanged();

private:
    struct ExternalCommandRequest {
        int id = 0;
        FinderCommandBridge::Command command;
        ExternalPathClassification paths;
        ExternalItemKinds outsideKinds = ExternalItemKinds::folders; // what the question calls them
    };
    void confirmExternalPaths(ExternalCommandRequest request);
    void runExternalCommand(const FinderCommandBridge::Command &command, const QList<QUrl> &confirmedURLs);
    QList<ExternalCommandRequest> m_externalPathConfirmations; // the first is shown, the others wait
    int m_lastExternalCommandRequestID = 0;

public:
    // Undo and redo of the latest transaction, for the views, the tray and `zavik --action`.
    Q_INVOKABLE void undoLast();
    Q_INVOKABLE void redoLast();

    // Rule sync as the settings panel drives it: the status line and the switch's effect
    QString ruleSyncDetailText() const;
    void updateRuleSyncEnabled();
    // A pass now, when sync is on and none runs.
    void syncRulesNow();
    // Shares rules through `path` from now on; refused (false, with the reason in lastError) when it is
    // no folder or lies inside a watched folder, whose rules could move or trash the shared file.
    bool chooseRuleSyncFolder(const QString &path);
    // This computer's sync code; none before its first upload (or a key-store failure, in lastError).
    std::optional<QString> ruleSyncCode();
    // Takes the sync code of another computer: kept only once it verifies the folder's document, if any,
    // then a pass runs. A refusal shows in `ruleSyncCodeError`; success emits `ruleSyncCodeAccepted`.
    void enterRuleSyncCode(const QString &code);

    // The undo toast's close button: clears the toast it was shown with, never a newer one
    void dismissUndoToast(const QUuid &shownToastID);
    // The pointer over the toast it was shown with holds it on screen; leaving gives it its full time again.
    void holdUndoToast(const QUuid &shownToastID, bool isHeld);

    // Scanning: full scans, their publication and the duplicate analysis after scans a person asked for
    struct ScanAnalysisResult {
        QList<DuplicateFileGroup> duplicateGroups;
        QList<SimilarFileGroup> similarGroups;
    };
    // Rescans every enabled folder off the GUI thread and publishes the result; dropped while a scan runs.
    void scanAll(ScanTrigger trigger);
    // Publishes a full scan's result: folders, files, plans, the saved state, the content index and the
    // hand-offs that follow a scan.
    void applyScanResult(ScanResult result, ScanTrigger trigger);
    void scheduleScanAnalysis(const QList<FileRecord> &files, ScanTrigger trigger, const QUuid &scanID);
    ScanTrigger resolvedScanTrigger(ScanTrigger trigger, const QStringList &activeRootPaths) const;
    static QStringList activeScanRootPaths(const QList<MonitoredFolder> &folders);
    // The walk behind every full scan; touches nothing of the store, so it runs on any thread.
    static ScanResult runScanJob(const QList<MonitoredFolder> &folders, DirectorySnapshotCache &cache,
                                 ScanBaselineStore &baseline, const QStringList &activeRootPaths, bool prune,
                                 const zavik::CancellationToken &cancellation = {},
                                 const std::function<QDateTime()> &now = {}, const FileScanner *scanner = nullptr);
    const std::optional<QUuid> &latestCompletedScanID() const { return m_latestCompletedScanID; }
    const DuplicateDetector &duplicateDetector() const { return m_duplicateDetector; }
    // Hand-offs whose owners come later; until then they do nothing.
    void scheduleBackgroundEvaluationForScannedFiles(const QList<FileRecord> &files, ScanTrigger trigger);
    void refreshAppResidualRecords();
    void refreshTrashRecords();

    // Content index and desktop search index
    // Re-extracts the text of `updatedFiles` and drops the text of files that are gone; a newer request wins.
    void refreshContentSearchIndex(const QList<FileRecord> &updatedFiles, const QList<QUrl> &removedURLs);
    // Rewrites the search items of `updatedFiles` after deleting those of `removedURLs`; a newer request wins.
    void refreshSpotlightIndex(const QList<FileRecord> &updatedFiles, const QList<QUrl> &removedURLs);
    // Whether a record the content index lacks is small enough to be extracted after a scan.
    static bool fitsContentIndexSizeLimit(const FileRecord &file);
    SearchableIndex *spotlightIndexStore() const { return m_spotlightIndexStore.get(); }

    // Dry Run scan cache: the scanned file list, kept fresh enough for a rule's Dry Run
    std::optional<QDateTime> oldestDryRunScanCacheDate() const;
    bool hasUsableDryRunScanCache() const;
    bool dryRunScanCacheNeedsRefresh() const;
    void scheduleDryRunScanCacheRefreshIfNeeded(bool force);
    // Finishes once the file list may be used: at once, after a running scan, or after a scan of its own.
    QFuture<void> refreshScannedFilesForRuleDryRunIfNeeded(bool force);
    // Execution: preparation, suppression of the app's own file events, per-plan application, recording,
    // verification, operation batches and local tags
    using ExecutionResult = std::expected<QList<OperationLog>, ExecutionFailure>;
    // Off the GUI thread; texts in the language of the moment of the call.
    QFuture<PreparedExecutionPlans> prepareExecutionPlans(const QList<OrganizationPlan> &plans,
                                                          PlanConflictDetector::Strategy strategy);
    // The key under which a location is suppressed; the folder monitor and the background rules compare it.
    static QString selfGeneratedOperationPath(const QUrl &url);
    void beginSuppressingSelfGeneratedEvents(const QList<QUrl> &paths);
    void beginSuppressingSelfGeneratedEvents(const OrganizationPlan &plan);
    // Holds the paths (and where files landed) for 5 s more, longer while a scan runs, and until the folder
    // monitor has handed on every change made before now; then releases this operation's hold. A path
    // another operation still holds stays suppressed.
    void endSuppressingSelfGeneratedEvents(const QList<QUrl> &paths, const QList<QUrl> &finalPaths);
    void endSuppressingSelfGeneratedEvents(const QList<OrganizationPlan> &plans,
                                           const QHash<QString, QUrl> &destinationBySourcePath);
    // One plan with the store's own service on this thread; records nothing, suppresses nothing.
    ExecutionResult applyExecutionPlan(const OrganizationPlan &plan, std::optional<QUuid> snapshotID,
                                       std::optional<QUuid> executionBatchID);
    // The same with a fresh service off the GUI thread (a local tag stays on it).
    QFuture<ExecutionResult> applyExecutionPlanInBackground(const OrganizationPlan &plan,
                                                            std::optional<QUuid> snapshotID,
                                                            std::optional<QUuid> executionBatchID);
    // Plan by plan, each recorded at once; a failure is recorded, the plans after it get skipped logs,
    // and it is the result. File work runs off the GUI thread, one plan at a time.
    QFuture<ExecutionResult> applyPreparedPlansSequentially(const QList<OrganizationPlan> &plans,
                                                            std::optional<QUuid> snapshotID,
                                                            std::optional<QUuid> executionBatchID,
                                                            OperationExecutionOrigin origin);
    // Independent transfers, cross-volume ones four at a time; every log is recorded, then the first error
    // (if any) is the result.
    QFuture<ExecutionResult> applyTransfers(const QList<OrganizationPlan> &plans, std::optional<QUuid> snapshotID,
                                            std::optional<QUuid> executionBatchID, OperationExecutionOrigin origin);
    // The one road of every log into the ledger, the history, the reconciliations and the state save.
    void recordOperationLogs(const QList<OperationLog> &logs, OperationExecutionOrigin origin,
                             std::optional<QUuid> executionBatchID);
    std::expected<void, ExecutionVerificationError> verifyExecutionOutcome(const OrganizationPlan &plan,
                                                                          const QList<OperationLog> &logs) const;
    // Replaces recorded logs in the history and the ledger; no reconciliation, no sidebar.
    void amendOperationLogs(const QList<OperationLog> &logs);
    // Logs the ledger refused, kept in the state until a later append writes them.
    const QList<OperationLog> &pendingLedgerLogs() const { return m_pendingLedgerLogs; }
    // Brings the file list up to date for the paths the logs touched.
    void reconcileMonitoredFilesAfterOperationLogs(const QList<OperationLog> &logs);
    void beginOperationBatch(const QUuid &id, std::optional<QUuid> snapshotID, OperationExecutionOrigin origin,
                             qint64 totalCount, const QList<OrganizationPlan> &skippedPlans);
    // An unknown identifier changes nothing; absent counts are taken from the batch's logs.
    void updateOperationBatch(const QUuid &id, OperationBatchStatus status, std::optional<qint64> completedCount,
                              qint64 failedCount, std::optional<qint64> skippedCount,
                              std::optional<QString> errorMessage);
    // Every log this process recorded for the batch counts, also those the history no longer holds; a
    // batch of an earlier process counts what the history holds of it.
    OperationLogOutcomeCounts operationLogCounts(const QUuid &executionBatchID) const;
    // Finishes once the batches opened so far are in the batch ledger (at once without one).
    QFuture<void> operationBatchRecorded();
    ZavikTag tagForRuleValue(const std::optional<QString> &value, const QString &fallbackName);
    QList<OperationLog> applyTagPlans(const QList<OrganizationPlan> &plans, std::optional<QUuid> snapshotID,
                                      std::optional<QUuid> executionBatchID);
    void migrateLocalTagAssignments(const QUrl &from, const QUrl &to);
    void reconcileLocalTagAssignments(const QList<OperationLog> &logs);

    // Trash records and the automatic Trash clean-up
    // Rescans the Trash off the GUI thread and publishes it unless a newer request came meanwhile; with
    // `allowAutomaticPolicyExecution` the automatic clean-up follows. Finishes after the whole chain.
    QFuture<void> refreshTrashRecordsNow(bool allowAutomaticPolicyExecution);
    // The plan that deletes one Trash item for good.
    OrganizationPlan trashCleanupPlan(const TrashRecord &record) const;
    static bool trashScanAccessBlocked(const TrashScanResult &result);
    static constexpr std::chrono::milliseconds cleanupPolicyEvaluationDelay{650};
    static constexpr std::chrono::seconds appSweepSuppressionAfterCleanup{3};
    bool isApplyingAutomaticTrashCleanup() const { return m_isApplyingAutomaticTrashCleanup; }
    const std::optional<QDateTime> &suppressAppSweepUntil() const { return m_suppressAppSweepUntil; }

private:
    struct TrashCleanupApplyResult {
        QList<OperationLog> logs;
        qint64 failedCount = 0;
        std::optional<QString> errorMessage;
    };
    struct TrashCleanupRun;
    enum class AppSweepTrashTriggerMode { recordBaseline, detectArrivals };
    void publishTrashScan(const TrashScanResult &result, bool allowAutomaticPolicyExecution,
                          const std::shared_ptr<QPromise<void>> &done);
    void pruneInaccessibleTrashItems(const QList<TrashRecord> &records);
    QFuture<void> triggerAppSweepFromTrashRecordsIfNeeded(const QList<TrashRecord> &records,
                                                          AppSweepTrashTriggerMode mode);
    QFuture<void> applyAutomaticTrashCleanupIfNeeded();
    QFuture<TrashCleanupApplyResult> applyTrashCleanupPlans(const QList<OrganizationPlan> &plans,
                                                            const QUuid &executionBatchID,
                                                            OperationExecutionOrigin origin);
    void applyNextTrashCleanupPlan(std::shared_ptr<TrashCleanupRun> run);
    void finishAutomaticTrashCleanup(const QUuid &batchID, const TrashCleanupApplyResult &result,
                                     const std::shared_ptr<QPromise<void>> &done);
    static qint64 trashLogByteSize(const QList<OperationLog> &logs);
    std::optional<StoreTask<TrashScanResult>> m_trashRefreshTask;
    std::unique_ptr<StoreTimer> m_cleanupPolicyEvaluationTimer;

    // Empty-folder clean-up, with the undo toast and the redo cut that every manual execution ends with
public:
    // Moves the folders to the Trash as one undoable manual batch; true when the batch ran without an
    // error. All feedback goes through statusMessage and lastError.
    QFuture<bool> cleanEmptyFolders(const QList<EmptyFolderRecord> &records);

    // The application-leftover sweep: Trash arrivals, the leftover refresh, the review and its clean-up
    AppSweepTrashMonitor &appSweepTrashMonitor();
    // The one watch of the mount table, shared by everything that follows mounts.
    zavik::MountMonitor &mountMonitor();
    // Offers the applications the Trash events named, then rescans the Trash; the next event cancels it.
    QFuture<void> handleAppSweepTrashChange(const zavik::CancellationToken &cancellation) override;
    // Scans for the leftovers of the candidates (and all of them when the last full scan is stale) and
    // shows the review; only the newest refresh publishes. Finishes once it published or was dropped.
    QFuture<void> refreshAppResidualRecordsNow(bool presentAppSweep, const AppSweepCandidateMap &appCandidates,
                                               const zavik::CancellationToken &cancellation = {});
    // Moves the ticked leftovers that still exist to the Trash as one undoable manual batch; true when the
    // batch ran and moved something or met no failure. All feedback goes through statusMessage and lastError.
    QFuture<bool> cleanAppSweepItems(const QList<AppResidualRecord> &records, const QSet<QString> &selectedItemIDs);
    // One plan per item of the record, moving it to the Trash.
    QList<OrganizationPlan> appResidualCleanupPlans(const AppResidualRecord &record) const;
    // How trashed launchers are read: in the interface language, from the desktop's folders.
    AppSweepMatcher::Surroundings appSweepReading() const;
    const std::optional<QDateTime> &lastAppResidualFullScanAt() const { return m_lastAppResidualFullScanAt; }
    // Sent after a review was set, for the panel to show it.
    Q_SIGNAL void appSweepReviewPresented();

private:
    QFuture<void> presentPendingAppSweepCandidatesIfNeeded(const zavik::CancellationToken &cancellation);
    void presentAppSweepReviewIfNeeded(const QList<AppResidualRecord> &records, const AppSweepCandidateMap &candidates);
    void presentEmptyAppSweepReview(const std::optional<TrashRecord> &record);
    void presentAppSweepReview(const QList<AppResidualRecord> &records, const std::optional<TrashRecord> &named,
                               const QString &appName);
    bool isAppSweepSuppressed() const;
    // The candidate map of trashed applications whose identifier can be read; a later one replaces an
    // earlier one of the same identifier. `identified` gets the path of every one that was read.
    AppSweepCandidateMap appSweepCandidates(const QList<TrashRecord> &records, PathSet *identified = nullptr) const;
    // A clean-up's batch once its snapshot is taken: opened, applied along the execution route, then handed
    // to `finish` with the snapshot's id. Without a snapshot nothing moves and `failurePhrase` says why.
    void runCleanupBatch(const QUuid &batchID, const PreparedExecutionPlans &prepared,
                         const zavik::Persisted<OperationSnapshot> &snapshot, const QString &failurePhrase,
                         const std::shared_ptr<QPromise<bool>> &done,
                         std::function<void(const QUuid &snapshotID, const ExecutionResult &result)> finish);
    void finishAppSweepCleanup(const QUuid &batchID, const QUuid &snapshotID, const std::optional<QUuid> &reviewID,
                               const ExecutionResult &result, const std::shared_ptr<QPromise<bool>> &done);
    // How a manual batch closes once its road returned: by its logs, with the first failure recorded.
    OperationBatchStatus closedBatchStatus(const OperationLogOutcomeCounts &counts) const;
    // How a clean-up's batch closed: none when it failed as a whole or the ledger stopped it (the error is shown).
    struct ClosedCleanupBatch {
        qint64 completed = 0;
        bool hasFailure = false;
    };
    std::optional<ClosedCleanupBatch> closeCleanupBatch(const QUuid &batchID, const ExecutionResult &result,
                                                        const QString &failurePhrase);
    std::optional<QString> firstFailureOfBatch(const QUuid &batchID, const OperationLogOutcomeCounts &counts) const;
    // The status of a clean-up that preparation left nothing to run: how many items were held back and why
    // (each reason once), else `nothingPhrase`.
    QString nothingToCleanStatus(const QList<OrganizationPlan> &skipped, const QString &heldPhrase,
                                 const QString &nothingPhrase) const;
    std::unique_ptr<zavik::MountMonitor> m_mountMonitor;
    std::unique_ptr<AppSweepTrashMonitor> m_appSweepTrashMonitor;

public:
    OrganizationPlan emptyFolderCleanupPlan(const EmptyFolderRecord &record) const;
    // Runs prepared plans by their execution route: transfers together, then the rest one by one. The
    // result comes once the ledger has taken the logs, so the caller can tell a stop for a refused one.
    QFuture<ExecutionResult> applyPlansByExecutionRoute(const QList<OrganizationPlan> &plans,
                                                        std::optional<QUuid> snapshotID,
                                                        std::optional<QUuid> executionBatchID,
                                                        OperationExecutionOrigin origin);
    QFuture<ExecutionResult> applyPlansAlongRoute(const QList<OrganizationPlan> &plans, std::optional<QUuid> snapshotID,
                                                  std::optional<QUuid> executionBatchID,
                                                  OperationExecutionOrigin origin);

private:
    void finishEmptyFolderCleanup(const QUuid &batchID, const QUuid &snapshotID, const ExecutionResult &result,
                                  const std::shared_ptr<QPromise<bool>> &done);

public:
    // Domain data
    const QList<MonitoredFolder> &folders() const { return m_folders; }
    void setFolders(QList<MonitoredFolder> value);
    const QList<FileRecord> &files() const { return m_files; }
    void setFiles(QList<FileRecord> value);
    const QList<DuplicateFileGroup> &duplicateGroups() const { return m_duplicateGroups; }
    void setDuplicateGroups(QList<DuplicateFileGroup> value);
    const QList<SimilarFileGroup> &similarGroups() const { return m_similarGroups; }
    void setSimilarGroups(QList<SimilarFileGroup> value);
    const QList<ProjectCacheRecord> &projectCacheRecords() const { return m_projectCacheRecords; }
    void setProjectCacheRecords(QList<ProjectCacheRecord> value);
    const QList<AppResidualRecord> &appResidualRecords() const { return m_appResidualRecords; }
    void setAppResidualRecords(QList<AppResidualRecord> value);
    const QList<TrashRecord> &trashRecords() const { return m_trashRecords; }
    void setTrashRecords(QList<TrashRecord> value);
    bool isTrashAccessBlocked() const { return m_isTrashAccessBlocked; }
    void setIsTrashAccessBlocked(bool value);
    const PathSet &inaccessibleTrashItemPaths() const { return m_inaccessibleTrashItemPaths; }
    void setInaccessibleTrashItemPaths(PathSet value);
    const QList<OrganizationRule> &rules() const { return m_rules; }
    void setRules(QList<OrganizationRule> value);
    const QList<ExclusionRule> &exclusions() const { return m_exclusions; }
    void setExclusions(QList<ExclusionRule> value);
    const QList<OrganizationPlan> &plans() const { return m_plans; }
    // Whether plans wait for review: the queue holds some, or the last build over every rule found some
    // while a Dry Run of one rule shows that rule's plans alone in the queue.
    bool hasPlansToReview() const { return !m_plans.isEmpty() || m_planRefreshFoundPlans; }
    void setPlans(QList<OrganizationPlan> value);
    const QList<OperationLog> &logs() const { return m_logs; }
    void setLogs(QList<OperationLog> value);
    const QMap<QUuid, OperationLogStateOverride> &logStateOverrides() const { return m_logStateOverrides; }
    const QList<OperationBatchRecord> &operationBatches() const { return m_operationBatches; }
    void setOperationBatches(QList<OperationBatchRecord> value);
    const QList<ZavikTag> &tags() const { return m_tags; }
    void setTags(QList<ZavikTag> value);
    const QList<FileTagAssignment> &fileTagAssignments() const { return m_fileTagAssignments; }
    void setFileTagAssignments(QList<FileTagAssignment> value);
    const ContentSearchIndex &contentSearchIndex() const { return m_contentSearchIndex; }
    void setContentSearchIndex(ContentSearchIndex value);
    const QList<MonitorEvent> &monitorEvents() const { return m_monitorEvents; }
    void setMonitorEvents(QList<MonitorEvent> value);
    const std::optional<ScanTrigger> &lastScanTrigger() const { return m_lastScanTrigger; }
    void setLastScanTrigger(std::optional<ScanTrigger> value);

    // Navigation and presentation
    AppSection selectedSection() const { return m_selectedSection; }
    void setSelectedSection(AppSection value);
    StatusDashboardTab statusDashboardTab() const { return m_statusDashboardTab; }
    void setStatusDashboardTab(StatusDashboardTab value);
    OperationHistoryFilter historyFilter() const { return m_historyFilter; }
    void setHistoryFilter(OperationHistoryFilter value);
    ZavikSettingsTab settingsTab() const { return m_settingsTab; }
    void setSettingsTab(ZavikSettingsTab value);
    bool isSettingsWindowPresented() const { return m_isSettingsWindowPresented; }
    void setIsSettingsWindowPresented(bool value);
    bool isTrashPanelPresented() const { return m_isTrashPanelPresented; }
    void setIsTrashPanelPresented(bool value);
    bool isAboutPresented() const { return m_isAboutPresented; }
    void setIsAboutPresented(bool value);
    bool isConfirmingApply() const { return m_isConfirmingApply; }
    void setIsConfirmingApply(bool value);
    std::optional<int> pendingApplyLimit() const { return m_pendingApplyLimit; }
    void setPendingApplyLimit(std::optional<int> value);
    const std::optional<RuleExecutionSession> &ruleExecutionSession() const { return m_ruleExecutionSession; }
    void setRuleExecutionSession(std::optional<RuleExecutionSession> value);
    const std::optional<ZavikUndoToastState> &undoToast() const { return m_undoToast; }
    void setUndoToast(std::optional<ZavikUndoToastState> value);
    const std::optional<AppSweepReviewState> &appSweepReview() const { return m_appSweepReview; }
    void setAppSweepReview(std::optional<AppSweepReviewState> value);

    // Onboarding, permissions and key access
    bool hasCompletedPermissionOnboarding() const { return m_hasCompletedPermissionOnboarding; }
    void setHasCompletedPermissionOnboarding(bool value);
    bool hasCompletedInitialScan() const { return m_hasCompletedInitialScan; }
    void setHasCompletedInitialScan(bool value);
    bool hasFullDiskAccess() const { return m_hasFullDiskAccess; }
    void setHasFullDiskAccess(bool value);
    bool hasKeychainAccess() const { return m_hasKeychainAccess; }
    void setHasKeychainAccess(bool value);
    const std::optional<QString> &keychainAccessErrorMessage() const { return m_keychainAccessErrorMessage; }
    void setKeychainAccessErrorMessage(std::optional<QString> value);

    // Preferences
    bool organizeShowsFirstTen() const { return m_organizeShowsFirstTen; }
    void setOrganizeShowsFirstTen(bool value);
    bool launchScanOnStart() const { return m_launchScanOnStart; }
    void setLaunchScanOnStart(bool value);
    ScheduledScanInterval scheduledScanInterval() const { return m_scheduledScanInterval; }
    void setScheduledScanInterval(ScheduledScanInterval value);
    ZavikLanguage appLanguage() const { return m_appLanguage; }
    void setAppLanguage(ZavikLanguage value);
    bool keepMenuBarItemVisible() const { return m_keepMenuBarItemVisible; }
    void setKeepMenuBarItemVisible(bool value);
    bool launchAtLogin() const { return m_launchAtLogin; }
    void setLaunchAtLogin(bool value);
    bool skipIntroPage() const { return m_skipIntroPage; }
    void setSkipIntroPage(bool value);
    bool isBackgroundAutomationRunning() const { return m_isBackgroundAutomationRunning; }
    void setIsBackgroundAutomationRunning(bool value);
    bool keepAliveAfterDockQuit() const { return m_keepAliveAfterDockQuit; }
    void setKeepAliveAfterDockQuit(bool value);
    const CleanupPolicy &cleanupPolicy() const { return m_cleanupPolicy; }
    void setCleanupPolicy(CleanupPolicy value);
    bool sidebarEnabled() const { return m_sidebarEnabled; }
    void setSidebarEnabled(bool value);
    SidebarDockSide sidebarDockSide() const { return m_sidebarDockSide; }
    void setSidebarDockSide(SidebarDockSide value);
    double sidebarVerticalRatio() const { return m_sidebarVerticalRatio; }
    void setSidebarVerticalRatio(double value);
    std::optional<int> sidebarScreenNumber() const { return m_sidebarScreenNumber; }
    void setSidebarScreenNumber(std::optional<int> value);
    bool sidebarOverFullscreen() const { return m_sidebarOverFullscreen; }
    void setSidebarOverFullscreen(bool value);

    // Login item and keep-alive status
    const QString &launchAtLoginStatusMessage() const { return m_launchAtLoginStatusMessage; }
    void setLaunchAtLoginStatusMessage(QString value);
    const QString &launchAtLoginDetailMessage() const { return m_launchAtLoginDetailMessage; }
    void setLaunchAtLoginDetailMessage(QString value);
    bool launchAtLoginNeedsApproval() const { return m_launchAtLoginNeedsApproval; }
    void setLaunchAtLoginNeedsApproval(bool value);
    const QString &keepAliveStatusMessage() const { return m_keepAliveStatusMessage; }
    void setKeepAliveStatusMessage(QString value);
    const QString &keepAliveDetailMessage() const { return m_keepAliveDetailMessage; }
    void setKeepAliveDetailMessage(QString value);
    bool keepAliveNeedsRepair() const { return m_keepAliveNeedsRepair; }
    void setKeepAliveNeedsRepair(bool value);

    // Rule sync
    const RuleSyncConfiguration &ruleSyncConfiguration() const { return m_ruleSyncConfiguration; }
    void setRuleSyncConfiguration(RuleSyncConfiguration value);
    const RuleSyncStatus &ruleSyncStatus() const { return m_ruleSyncStatus; }
    void setRuleSyncStatus(RuleSyncStatus value);
    bool isRuleSyncInFlight() const { return m_isRuleSyncInFlight; }
    void setIsRuleSyncInFlight(bool value);
    QString ruleSyncFolderPath() const { return m_ruleSyncFolder ? m_ruleSyncFolder->path : QString(); }
    bool ruleSyncNeedsCode() const { return m_ruleSyncNeedsCode; }
    QString ruleSyncCodeError() const;

    // Status and activity
    const QString &statusMessage() const { return m_statusMessage; }
    // Says the outcome of what was done; it stays until a newer outcome or the user's next action, whatever
    // upkeep reports meanwhile (see StatusLine).
    void setStatusMessage(QString value);
    const std::optional<QString> &lastError() const { return m_lastError; }
    void setLastError(std::optional<QString> value);
    bool isScanning() const { return m_isScanning; }
    void setIsScanning(bool value);
    bool isContentIndexing() const { return m_isContentIndexing; }
    void setIsContentIndexing(bool value);
    bool isApplyingPlans() const { return m_isApplyingPlans; }
    void setIsApplyingPlans(bool value);

    // Owned services and stores
    FileScanner &scanner() { return *m_scanner; }
    DirectorySnapshotCache &directorySnapshotCache() { return *m_directorySnapshotCache; }
    const OrganizationService &organizer() const { return m_organizer; }
    AppStateStore &stateStore() { return *m_stateStore; }
    OperationLedgerStore &operationLedgerStore() { return *m_operationLedgerStore; }
    ScanBaselineStore &scanBaselineStore() { return *m_scanBaselineStore; }
    OperationBatchLedgerStore *operationBatchLedgerStore() { return m_operationBatchLedgerStore.get(); }
    const SnapshotStore &snapshotStore() const { return *m_snapshotStore; }
    const SpotlightIndexer &spotlightIndexer() const { return m_spotlightIndexer; }
    ContentSearchIndexer &contentSearchIndexer() { return *m_contentSearchIndexer; }
    const zavik::ZavikSecureStorage &secureStorage() const { return m_secureStorage; }

    // Plain state read by the background rule coordinator
    const PathSet &pendingSelfGeneratedOperationPaths() const { return m_pendingSelfGeneratedOperationPaths; }

    // QML forms of the optional values: null when absent
    QVariant lastScanTriggerValue() const;
    QVariant pendingApplyLimitValue() const;
    bool hasRuleExecutionSession() const { return m_ruleExecutionSession.has_value(); }
    QVariant undoToastValue() const;
    bool hasAppSweepReview() const { return m_appSweepReview.has_value(); }
    QVariant keychainAccessErrorMessageValue() const;
    QVariant sidebarScreenNumberValue() const;
    QVariant lastErrorValue() const;

    RecordListModelBase *filesModel() const { return m_filesModel; }
    RecordListModelBase *plansModel() const { return m_plansModel; }
    RecordListModelBase *logsModel() const { return m_logsModel; }
    RecordListModelBase *rulesModel() const { return m_rulesModel; }
    RecordListModelBase *trashRecordsModel() const { return m_trashRecordsModel; }
    RecordListModelBase *duplicateGroupsModel() const { return m_duplicateGroupsModel; }

Q_SIGNALS:
    void foldersChanged();
    void filesChanged();
    void duplicateGroupsChanged();
    void similarGroupsChanged();
    void projectCacheRecordsChanged();
    void appResidualRecordsChanged();
    void trashRecordsChanged();
    void isTrashAccessBlockedChanged();
    void inaccessibleTrashItemPathsChanged();
    void rulesChanged();
    void exclusionsChanged();
    void plansChanged();
    void logsChanged();
    void operationBatchesChanged();
    void tagsChanged();
    void fileTagAssignmentsChanged();
    void contentSearchIndexChanged();
    void monitorEventsChanged();
    void lastScanTriggerChanged();
    void selectedSectionChanged();
    void statusDashboardTabChanged();
    void historyFilterChanged();
    void settingsTabChanged();
    void isSettingsWindowPresentedChanged();
    void isTrashPanelPresentedChanged();
    void isAboutPresentedChanged();
    void isConfirmingApplyChanged();
    void pendingApplyLimitChanged();
    void ruleExecutionSessionChanged();
    void undoToastChanged();
    void appSweepReviewChanged();
    void hasCompletedPermissionOnboardingChanged();
    void hasCompletedInitialScanChanged();
    void hasFullDiskAccessChanged();
    void hasKeychainAccessChanged();
    void keychainAccessErrorMessageChanged();
    void organizeShowsFirstTenChanged();
    void launchScanOnStartChanged();
    void scheduledScanIntervalChanged();
    void appLanguageChanged();
    void keepMenuBarItemVisibleChanged();
    void launchAtLoginChanged();
    void skipIntroPageChanged();
    void isBackgroundAutomationRunningChanged();
    void keepAliveAfterDockQuitChanged();
    void cleanupPolicyChanged();
    void sidebarEnabledChanged();
    void sidebarDockSideChanged();
    void sidebarVerticalRatioChanged();
    void sidebarScreenNumberChanged();
    void sidebarOverFullscreenChanged();
    void launchAtLoginStatusMessageChanged();
    void launchAtLoginDetailMessageChanged();
    void launchAtLoginNeedsApprovalChanged();
    void keepAliveStatusMessageChanged();
    void keepAliveDetailMessageChanged();
    void keepAliveNeedsRepairChanged();
    void ruleSyncConfigurationChanged();
    void ruleSyncStatusChanged();
    void isRuleSyncInFlightChanged();
    void ruleSyncFolderChanged();
    void ruleSyncNeedsCodeChanged();
    void ruleSyncCodeErrorChanged();
    void ruleSyncCodeAccepted();
    void statusMessageChanged();
    void lastErrorChanged();
    void isScanningChanged();
    void isContentIndexingChanged();
    void isApplyingPlansChanged();
    void filteredLogsChanged();
    void historicalOrganizationMetricsChanged();
    // Completed logs of a background execution, for the sidebar's activity feed.
    void backgroundLogsRecorded(const QList<OperationLog> &logs);

private:
    // Stores `value` in any case, and tells observers only when it differs from what was there.
    template <typename T> void assign(T &field, T value, void (ZavikStore::*changed)())
    {
        const bool differs = !(field == value);
        field = std::move(value);
        if (differs) Q_EMIT(this->*changed)();
    }
    // Sets the content index, already known to differ or not, and prunes what was remembered of it.
    void replaceContentSearchIndex(ContentSearchIndex value, bool changed);
    // The texts a desktop search update of `updatedFiles` reads.
    ContentSearchIndex spotlightContent(const QList<FileRecord> &updatedFiles) const;
    // Reports a use of the store off its thread (debug builds only).
    void verifyStoreThread(const char *operation) const;
    // The same for the static queries, against the application's main thread.
    static void verifyApplicationThread(const char *operation);
    static void verifyThread(const QThread *expected, const char *operation);
    void makeListModels();
    // Planning: the debounced half of a refresh, and where background work runs.
    void startPlanRefresh(quint64 generation, const zavik::CancellationToken &cancellation);
    void startProjectCacheRefresh(quint64 generation, const zavik::CancellationToken &cancellation,
                                  const QList<MonitoredFolder> &folders);
    void runLater(std::chrono::milliseconds delay, std::function<void()> action);
    void runInBackground(std::function<void()> work);
    // A large value (a whole history, an engine with its indexes) freed on a worker once nothing else
    // holds it: freeing it takes the GUI thread a millisecond or more.
    template <typename T> void releaseInBackground(T value)
    {
        zavik::releaseOnWorker(std::move(value),
                               [this](std::function<void()> work) { runInBackground(std::move(work)); });
    }
    // Rule management: writes that tell observers even when the list comes out equal.
    void replaceRules(QList<OrganizationRule> value);
    void replaceExclusions(QList<ExclusionRule> value);
    void finishRuleListChange(const QString &statusPhrase, qsizetype count);
    // Dry Run: where work the user waits for runs, and the staging's end on the store's thread.
    void runUserInitiated(std::function<void()> work);
    void stageDryRunPlans(const QUuid &ruleID, const std::shared_ptr<QPromise<QList<OrganizationPlan>>> &promise);
    // History: the derived properties follow the values they are made from.
    void connectHistoryNotifications();

    // Finder selection staging: the first pass runs under this generation; the second is
    // m_finderSelectionIndexTask.
    struct FinderSelectionPass {
        QList<QUrl> urls;
        QList<FileRecord> records;
        QList<OrganizationPlan> plans;
        ContentSearchIndex contentSearchIndex; // the second pass's new index
    };
    void publishFinderSelection(FinderSelectionPass pass);
    // Plans the given items on a worker: their records, their plans and the new-folder guard's holds.
    QFuture<FinderSelectionPass> planSelectionInBackground(const QList<QUrl> &urls,
                                                           const zavik::CancellationToken &cancellation);
    void startFinderSelectionIndexing(const QList<FileRecord> &records);
    void planIndexedFinderSelection(const QList<FileRecord> &records, const ContentSearchIndex &fresh,
                                    const zavik::CancellationToken &cancellation);
    quint64 m_finderSelectionGeneration = 0;
    std::optional<StoreTask<>> m_finderSelectionTask;
    // The items of the selection the review queue shows, while it shows one.
    std::optional<QList<QUrl>> m_stagedSelection;
    // A refresh of the queue while it shows a selection: the selection's items planned again.
    void startStagedSelectionRefresh(quint64 generation, const zavik::CancellationToken &cancellation);
    void endStagedSelection();
    // What the new-folder guard reads when plans are staged: the clock, folder dates and the releases.
    NewFolderHold newFolderHold() const;
    QSet<NewFolderRelease> m_newFolderReleases;
    // A rebuilt queue keeps the releases of the plans it still has; the others go with their plans.
    void keepNewFolderReleasesOf(const QList<OrganizationPlan> &plans);
    void reportKeepAliveRemovalFailure(const PlatformError &error);
    void applyKeepAliveRemoval();
    // A status pill's text and the line under it, as source phrases: what the settings show of the login
    // item and the keep-alive agent, read anew in each language.
    struct StatusTextSources {
        QString status;
        QString detail;
    };
    std::optional<StatusTextSources> m_launchAtLoginTextSources;
    std::optional<StatusTextSources> m_keepAliveTextSources;
    void showLoginItemAndKeepAliveTexts();
    // Puts every text the store holds for a view into the language just chosen.
    void followLanguageChange(ZavikLanguage previous);
    // The status line from start-up until something else is said.
    static constexpr char16_t readyPhrase[] = u"就绪";

    // A running batch that the previous run left behind, with the outcome counts of its logs.
    struct InterruptedBatchCandidate {
        OperationBatchRecord batch;
        OperationLogOutcomeCounts counts;
    };
    struct LedgerReconciliation {
        QList<OperationLog> reconciledLogs;
        QList<InterruptedBatchCandidate> candidates;
    };
    void finishLedgerReconciliation(LedgerReconciliation result);
    void markBatchesInterrupted(const QList<InterruptedBatchCandidate> &candidates);
    void applySaveOutcome(const std::optional<zavik::AppStateStoreError> &error);
    void applyLoadOutcome(const zavik::StateResult<std::optional<PersistedAppState>> &loaded,
                          bool &shouldPersistInitialState);
    void observeRulesForRuleSync();
    void synchronizeRulesWithICloudDrive();
    void finishRuleSyncPass(const std::expected<RuleSyncService::Outcome, RuleSyncService::SyncError> &result,
                            const QList<OrganizationRule> &rules, const QList<ExclusionRule> &exclusions);
    void scheduleRuleSyncPoll();
    void cancelRuleSyncTasks();
    void setRuleSyncFolder(std::optional<RuleSyncFolder> folder);
    void setRuleSyncNeedsCode(bool value);
    void setRuleSyncCodeError(QString value);
    void reportDamagedLedger();
    void applyLogStateOverridesToKnownLogs();

    ZavikStoreDependencies m_dependencies;

    // Domain data
    QList<MonitoredFolder> m_folders;
    QList<FileRecord> m_files;
    QList<DuplicateFileGroup> m_duplicateGroups;
    QList<SimilarFileGroup> m_similarGroups;
    QList<ProjectCacheRecord> m_projectCacheRecords;
    QList<AppResidualRecord> m_appResidualRecords;
    QList<TrashRecord> m_trashRecords;
    bool m_isTrashAccessBlocked = false;
    PathSet m_inaccessibleTrashItemPaths;
    QList<OrganizationRule> m_rules = OrganizationRule::starterRules();
    QList<ExclusionRule> m_exclusions;
    QList<OrganizationPlan> m_plans;
    bool m_planRefreshFoundPlans = false;
    // What waits for review is told with the plans: a change of it alone is announced as theirs.
    void setPlanRefreshFoundPlans(bool value);
    QList<OperationLog> m_logs;
    QMap<QUuid, OperationLogStateOverride> m_logStateOverrides;
    QList<OperationBatchRecord> m_operationBatches;
    QList<ZavikTag> m_tags = ZavikTag::starterTags();
    QList<FileTagAssignment> m_fileTagAssignments;
    ContentSearchIndex m_contentSearchIndex;
    QList<MonitorEvent> m_monitorEvents;
    std::optional<ScanTrigger> m_lastScanTrigger;

    // Navigation and presentation
    AppSection m_selectedSection = AppSection::rules;
    StatusDashboardTab m_statusDashboardTab = StatusDashboardTab::history;
    OperationHistoryFilter m_historyFilter = OperationHistoryFilter::all;
    ZavikSettingsTab m_settingsTab = ZavikSettingsTab::general;
    bool m_isSettingsWindowPresented = false;
    bool m_isTrashPanelPresented = false;
    bool m_isAboutPresented = false;
    bool m_isConfirmingApply = false;
    std::optional<int> m_pendingApplyLimit; // none: all plans
    std::optional<RuleExecutionSession> m_ruleExecutionSession;
    std::optional<ZavikUndoToastState> m_undoToast;
    std::optional<AppSweepReviewState> m_appSweepReview;

    // Onboarding, permissions and key access
    bool m_hasCompletedPermissionOnboarding = true;
    bool m_hasCompletedInitialScan = false;
    bool m_hasFullDiskAccess = false;
    bool m_hasKeychainAccess = false;
    std::optional<QString> m_keychainAccessErrorMessage;

    // Preferences
    bool m_organizeShowsFirstTen = true;
    bool m_launchScanOnStart = false;
    ScheduledScanInterval m_scheduledScanInterval = ScheduledScanInterval::off;
    ZavikLanguage m_appLanguage = ZavikLanguage::system;
    bool m_keepMenuBarItemVisible = true;
    bool m_launchAtLogin = true;
    bool m_skipIntroPage = true;
    bool m_isBackgroundAutomationRunning = true;
    bool m_keepAliveAfterDockQuit = false;
    CleanupPolicy m_cleanupPolicy = CleanupPolicy::defaultPolicy();
    bool m_sidebarEnabled = false;
    SidebarDockSide m_sidebarDockSide = SidebarDockSide::right;
    double m_sidebarVerticalRatio = 0.5;
    std::optional<int> m_sidebarScreenNumber;
    bool m_sidebarOverFullscreen = true;

    // Login item and keep-alive status
    QString m_launchAtLoginStatusMessage = QStringLiteral("Enabled");
    QString m_launchAtLoginDetailMessage = QStringLiteral("Start Zavik in the tray when you sign in.");
    bool m_launchAtLoginNeedsApproval = false;
    QString m_keepAliveStatusMessage = QStringLiteral("Not enabled");
    QString m_keepAliveDetailMessage = QStringLiteral("LaunchAgent is not installed.");
    bool m_keepAliveNeedsRepair = false;
    QDateTime m_lastKeepAliveStatusRefreshAt; // the distant past, set by the constructor

    // Rule sync
    RuleSyncConfiguration m_ruleSyncConfiguration = RuleSyncConfiguration::defaultConfiguration();
    RuleSyncStatus m_ruleSyncStatus;
    bool m_isRuleSyncInFlight = false;
    QList<OrganizationRule> m_lastRuleSyncObservedRules;
    QList<ExclusionRule> m_lastRuleSyncObservedExclusions;
    std::optional<RuleSyncFolder> m_ruleSyncFolder;
    bool m_ruleSyncNeedsCode = false;
    QString m_ruleSyncCodeError;

    // Status and activity
    QString m_statusMessage = QStringLiteral("Ready");
    StatusLine m_statusLine{QStringLiteral("Ready")};
    // Progress of work under way, shown while it runs; its end lets the line go back (see StatusLine).
    void showStatusProgress(StatusLine::Work work, const QString &text, const QUuid &id = {});
    void endStatusProgress(StatusLine::Work work, const QUuid &id = {});
    // A report of the program's own upkeep: shown unless an outcome is held.
    void showOutcomeStatus(const QString &text, bool isScanReport = false);
    void showUpkeepStatus(const QString &text);
    void followStatusLine();
    // A scan's report: the outcome of a scan the user asked for, else upkeep.
    void showScanReport(ScanTrigger trigger, const QString &text);
    // The progress line of a rule's run, following its session's stage.
    void followRuleExecutionStatus(const std::optional<RuleExecutionSession> &before);
    std::optional<QString> m_lastError;
    QHash<QUuid, qsizetype> m_lostTagFileCounts; // by batch: files whose tags the destination refused
    // By batch, every log this process recorded for it: the history keeps only the newest few thousand,
    // and a batch's counts are those of all its logs. Kept for the batches still listed.
    QHash<QUuid, BatchLogTally> m_batchLogTallies;
    void tallyBatchLogOutcomes(const QList<OperationLog> &logs);
    // The items the batch's completed logs acted on, each once; as operationLogCounts, from every log this
    // process recorded for it.
    qsizetype organizedItemsOfBatch(const QUuid &executionBatchID) const;
    bool m_isScanning = false;
    bool m_isContentIndexing = false;
    bool m_isApplyingPlans = false;
    bool m_isPreparingRuleExecution = false;
    bool m_isUndoRedoInFlight = false;
    bool m_isApplyingAutomaticTrashCleanup = false;

    // Owned services and stores, built in this order. The duplicate detector, the keep-alive agent's
    // manager, the rule-sync file store and the folder monitor join here with their subsystems, as do the
    // services made on first use (background rule coordinator, Trash monitor for removed applications,
    // rule-sync service, disk-image ejection).
    std::unique_ptr<FileScanner> m_scanner;
    std::unique_ptr<DirectorySnapshotCache> m_directorySnapshotCache;
    // Ahead of the stores below, which seal with its key.
    zavik::ZavikSecureStorage m_secureStorage;
    OrganizationService m_organizer;
    std::unique_ptr<AppStateStore> m_stateStore;
    // Undo and redo record each slice here at once; full saves of the state let the records go.
    std::shared_ptr<zavik::LogStateJournal> m_logStateJournal;
    // The partial files of transfers under way, for the next start to take away after a crash.
    std::shared_ptr<const zavik::PartialFileNotes> m_partialFileNotes;
    quint64 m_appliedJournalSequence = 0; // the newest journal record whose overrides the store holds
    std::shared_ptr<OperationLedgerStore> m_operationLedgerStore; // shared with undo and redo walks
    std::unique_ptr<ScanBaselineStore> m_scanBaselineStore;
    std::unique_ptr<SnapshotStore> m_snapshotStore;
    SpotlightIndexer m_spotlightIndexer;
    std::unique_ptr<ContentSearchIndexer> m_contentSearchIndexer;
    std::unique_ptr<OperationBatchLedgerStore> m_operationBatchLedgerStore; // null when it could not be opened

    // Background work: task handles, empty while nothing runs, with their generations and companions.
    // The scan-analysis computation and the Trash refresh join with the result types of their work.
    std::optional<StoreTask<>> m_planRefreshTask;
    std::optional<StoreTask<>> m_scanAnalysisTask;
    std::optional<StoreTask<>> m_contentSearchIndexTask;
    std::optional<StoreTask<>> m_finderSelectionIndexTask;
    std::optional<StoreTask<>> m_spotlightIndexTask;
    std::optional<StoreTask<QList<ProjectCacheRecord>>> m_projectCacheRefreshTask;
    std::optional<StoreTask<AppResidualRefreshResult>> m_appResidualRefreshTask;
    std::optional<StoreTask<>> m_ruleExecutionTask;
    std::optional<StoreTask<>> m_ruleExecutionStatusFlushTask;
    std::optional<StoreTask<>> m_currentPlanApplyTask;
    QHash<QUuid, StoreTask<>> m_backgroundPlanApplyTasks;
    std::optional<StoreTask<>> m_undoToastTask;
    // The toast whose undo was asked for: it stays until a complete undo, the user or a newer toast removes
    // it, even once the pointer leaves it.
    std::optional<QUuid> m_undoToastKeptForUndoID;
    std::optional<StoreTask<>> m_monitorEventIDSaveTask;
    std::optional<StoreTask<>> m_folderMonitorRescanTask;
    std::unique_ptr<StoreTimer> m_operationStateSaveTimer; // the debounced save
    QFuture<void> m_ledgerReconciliationWork;              // waited for by the destructor
    QSet<QUuid> m_operationBatchIDsOpenedThisRun;
    std::optional<StoreTask<>> m_removedFileUpdateTask;
    std::optional<StoreTask<>> m_dryRunScanCacheRefreshTask;
    std::optional<StoreTask<>> m_dryRunScanCacheWarmupTask;
    std::optional<StoreTask<>> m_ruleSyncDebounceTask;
    std::optional<StoreTask<>> m_ruleSyncPollingTask;
    std::unique_ptr<StoreTimer> m_ruleSyncDebounceTimer;
    std::unique_ptr<StoreTimer> m_ruleSyncPollingTimer; // on the boot clock, so a suspend counts
    std::shared_ptr<RuleSyncKey> m_ruleSyncKey;
    std::shared_ptr<zavik::SerialExecutor> m_ruleSyncExecutor;
    std::unique_ptr<RuleSyncService> m_ruleSyncService; // made with the folder, remade when it changes
    std::optional<StoreTask<>> m_scheduledScanTask;
    quint64 m_planRefreshGeneration = 0;
    std::optional<PlanRefreshCacheEntry> m_planRefreshCache;
    quint64 m_scanAnalysisGeneration = 0;
    quint64 m_contentSearchIndexGeneration = 0;
    quint64 m_spotlightIndexGeneration = 0;
    quint64 m_projectCacheRefreshGeneration = 0;
    quint64 m_appResidualRefreshGeneration = 0;
    std::optional<QDateTime> m_lastAppResidualFullScanAt;
    quint64 m_trashRefreshGeneration = 0;
    QHash<QUuid, RuleExecutionItemStatus> m_pendingRuleExecutionItemStatuses;

    // Monitoring bookkeeping
    PathSet m_pendingSelfGeneratedOperationPaths;
    QHash<QString, quint64> m_folderMonitorEventIDs; // last event identifier per watched-folder path
    QHash<QString, QUrl> m_pendingRemovedFileURLsByPath;
    // Files the list took in or let go while a scan walked: its list may predate them.
    QHash<QString, QUrl> m_fileURLsChangedDuringScanByPath;
    std::optional<QUuid> m_latestCompletedScanID;
    PathSet m_lastAppSweepTrashAppPaths;
    PathSet m_promptedAppSweepTrashAppPaths;
    bool m_hasAppSweepTrashBaseline = false;
    std::optional<QDateTime> m_suppressAppSweepUntil;

    // Caches
    std::optional<HistoricalMetricsCacheEntry> m_historicalMetricsCache;
    QHash<QString, qint64> m_savedBytesStatCache;

    // Scanning, content index and Dry Run scan cache
    void startScan(const QList<MonitoredFolder> &folders, const QStringList &activeRootPaths, bool prune,
                   std::function<void(ScanResult result, const QList<FileRecord> &previousFiles)> whenScanned,
                   bool againstBaseline = false, std::function<void()> whenGivenUp = {});
    // Publishes a scan the store started; true when the enabled folders moved meanwhile.
    bool finishScan(ScanResult result, const QList<FileRecord> &previousFiles,
                    const QList<MonitoredFolder> &scannedFolders, ScanTrigger trigger, const QUuid &scanID);
    void startScanAnalysis(quint64 generation, const zavik::CancellationToken &cancellation,
                           const QList<FileRecord> &files, ScanTrigger trigger, const QUuid &scanID);
    QString scanStatusTime() const;
    void startContentSearchIndexRefresh(quint64 generation, const zavik::CancellationToken &cancellation,
                                        const QSet<QUrl> &currentFileURLs, const QSet<QUrl> &removedSet,
                                        const QList<FileRecord> &files, const QList<QUrl> &removedURLs);
    void armDryRunScanCacheWarmup();
    // Finishes the promise once no scan runs, looking every 120 ms.
    void waitForScan(std::shared_ptr<QPromise<void>> promise);
    void pollScanWaiters();
    void refreshScannedFilesForRuleDryRun(std::shared_ptr<QPromise<void>> promise);
    DuplicateDetector m_duplicateDetector;
    std::shared_ptr<SearchableIndex> m_spotlightIndexStore; // none: search-index refreshes do nothing
    std::optional<StoreTask<ScanAnalysisResult>> m_scanAnalysisComputationTask;
    std::unique_ptr<StoreTimer> m_dryRunScanCacheWarmupTimer;
    std::unique_ptr<StoreTimer> m_scanWaitTimer;
    QList<std::shared_ptr<QPromise<void>>> m_scanWaiters;

    RecordListModel<FileRecord> *m_filesModel = nullptr;
    RecordListModel<OrganizationPlan> *m_plansModel = nullptr;
    RecordListModel<OperationLog> *m_logsModel = nullptr;
    RecordListModel<OrganizationRule> *m_rulesModel = nullptr;
    RecordListModel<TrashRecord> *m_trashRecordsModel = nullptr;
    RecordListModel<DuplicateFileGroup> *m_duplicateGroupsModel = nullptr;

    // Execution
    // The first zero-count of a path frees it; the set above holds exactly the paths counted here.
    QHash<QString, int> m_selfGeneratedOperationPathHolds;
    std::list<std::unique_ptr<StoreTimer>> m_selfGeneratedEventReleaseTimers;
    QList<OperationLog> m_pendingLedgerLogs;
    struct SequentialExecutionRun;
    OrganizationService executionService() const;
    ZavikTag tagNamed(const QString &name);
    void releaseSelfGeneratedEventsLater(QStringList holds);
    void releaseSelfGeneratedEventHolds(StoreTimer *timer, quint64 echoFence, const QStringList &holds,
                                        int rechecks);
    void releaseSelfGeneratedEventHolds(const QStringList &holds);
    // Echo fences: the folder monitor passes fence n once it has handed on every change made before n was
    // asked for. A hold ends only once the first fence asked for after its operation has passed.
    quint64 askForEchoFence();
    void requestEchoFence();
    void echoFencePassed(quint64 fence);
    void forgetEchoOfMonitor();
    struct HoldsAwaitingEcho {
        quint64 echoFence = 0;
        QStringList holds;
    };
    QList<HoldsAwaitingEcho> m_holdsAwaitingEcho; // their time is over, their echo may still come
    quint64 m_echoFencesAsked = 0;
    quint64 m_echoFencesPassed = 0;
    quint64 m_echoFenceWanted = 0; // asked for while another was on its way
    // Suppression keys worked out on the worker that changes the files; the store thread only counts them
    static QStringList selfGeneratedOperationPaths(const QList<QUrl> &urls); // distinct, in first-seen order
    // The keys of `finalPaths` not among `begun`.
    static QStringList landedSelfGeneratedOperationPaths(const QStringList &begun, const QList<QUrl> &finalPaths);
    static QStringList selfGeneratedPlanPaths(const QList<OrganizationPlan> &plans); // plan by plan
    static QStringList landedSelfGeneratedPlanPaths(const QList<OrganizationPlan> &plans,
                                                    const QHash<QString, QUrl> &destinationBySourcePath);
    // From the worker, before its file work: `keys` are held before any event of that work is handled.
    static void holdSelfGeneratedEventPathsFromWorker(QPointer<ZavikStore> store, const QThread *storeThread,
                                                      QStringList keys);
    void holdSelfGeneratedEventPaths(const QStringList &keys);
    // The end of an operation whose keys were held from its worker: `landed` gets holds of its own.
    void endSuppressingSelfGeneratedEventPaths(const QStringList &begun, const QStringList &landed);
    // Hands the logs, with those still pending, to the ledger; refusals of `logs` set lastError when told.
    void writeToLedger(const QList<OperationLog> &logs, bool reportFailures);
    // Takes in what the ledger said about earlier hand-overs; answers whether the pending logs changed.
    bool takeLedgerOutcomes();
    // Says once per batch how many of its files arrived without their tags.
    void reportLostTags(const QList<OperationLog> &logs);
    // Whether a log of the batch waits in `pendingLedgerLogs` because the ledger refused it, or files of
    // the batch were put back for it.
    bool ledgerRefusedLogOfBatch(const QUuid &executionBatchID);
    // Takes back the file operations of the batch whose logs the ledger refused, amending their logs to
    // say so; the amended logs. One that cannot be taken back keeps its log waiting.
    QFuture<QList<OperationLog>> putBackUnrecordedOperations(const QUuid &executionBatchID);
    static QList<OperationLog> withPutBackLogs(QList<OperationLog> logs, const QList<OperationLog> &putBack);
    // Why a run stopped before its end; its batch is closed as stopped for that, whatever came after.
    enum class BatchStopCause { ledger, quit };
    QSet<QUuid> m_batchesStoppedForLedger; // until the batch is closed
    QSet<QUuid> m_batchesStoppedForQuit;   // until the batch is closed
    void noteBatchStopped(const QUuid &executionBatchID, BatchStopCause cause);
    // What the files left after a refused log are told: the run stopped for the ledger.
    QString ledgerStoppedReason() const;
    // What a batch that quitting stopped says.
    QString quitStoppedReason() const;
    // How the plans a stopped run did not begin are recorded.
    OrganizationBatchStop batchStop(BatchStopCause cause) const;
    // Records a log of the stop for each plan not begun and notes the batch stopped; those logs.
    QList<OperationLog> recordBatchStopped(const QList<OrganizationPlan> &notBegun, BatchStopCause cause,
                                           std::optional<QUuid> executionBatchID, OperationExecutionOrigin origin);
    struct LedgerOutcomeInbox;
    std::shared_ptr<LedgerOutcomeInbox> m_ledgerOutcomes;
    void applyNextSequentialPlan(std::shared_ptr<SequentialExecutionRun> run);
    bool ledgerRefusedLogOfSequentialRun(const SequentialExecutionRun &run);
    void stopSequentialRun(SequentialExecutionRun &run, BatchStopCause cause);
    // Quitting: the token the runs, walks and builds look at between files, shared with the workers; the
    // one the copies under way look at between their pieces once the wait has lasted its time; and the
    // wait for them to stop.
    zavik::CancellationToken m_quitting;
    zavik::CancellationToken m_copiesAbandonedForQuit;
    // The file steps of every service the store makes, counted as they work: a quit says it waits for the
    // file under way only while one is.
    zavik::StepsUnderWay m_fileStepsUnderWay;
    std::shared_ptr<QPromise<void>> m_runsStoppedForQuit;
    std::unique_ptr<StoreTimer> m_quitCheckTimer;
    std::unique_ptr<StoreTimer> m_quitLimitTimer;
    // Dry Run stagings begun and not yet ended.
    int m_dryRunStagingsUnderWay = 0;
    // A run moves files, or is about to: a rule's run, the staged plans, a background batch, an undo or
    // redo, a Dry Run staging, or a batch this launch opened that has not closed.
    bool hasRunsUnderWay() const;
    void checkRunsStoppedForQuit();
    void abandonCopiesForQuit();
    void finishStoppingRunsForQuit();
    // Closes a batch whose run stopped before its end: because the ledger refused a log (failed or partly
    // so, with the ledger's reason, leaving the ledger's error shown), or because the program quits
    // (interrupted); false, doing nothing, for any other batch.
    bool closeStoppedBatch(const QUuid &executionBatchID);
    // The status line of a run that stopped before its end: how many of its files were organized.
    void showOrganizingStopped(const QUuid &executionBatchID);
    // The file work of executions, at user-initiated priority; its tasks touch no store state.
    QThreadPool m_executionPool;
    // Seals and hands logs to the ledger in the order they were recorded, away from the GUI thread.
    QThreadPool m_ledgerHandOff;

    // Undo and redo of transactions: selection, the file work off the GUI thread and applying its results
public:
    // The toast's execution, unless nothing of it is undoable any more (then the toast goes).
    Q_INVOKABLE void performToastUndo();
    // Undoes the latest transaction when it holds the log; whether it did.
    Q_INVOKABLE bool undoLatestTransaction(const QUuid &logID);
    // The newest undoable log's batch, else its snapshot, else that log alone; in list order.
    static QList<OperationLog> latestUndoTransaction(const QList<OperationLog> &logs);
    static QList<OperationLog> latestUndoTransaction(const QList<OperationLog> &logs, const QUuid &snapshotID);
    // Whether something recorded under the snapshot can still be undone: the transaction above is not empty.
    bool canUndoSnapshot(const QUuid &snapshotID) const;
    // The redoable logs of the snapshot of the log undone last (list order among equals), else that log.
    QList<OperationLog> latestRedoTransaction() const;
    bool isUndoRedoInFlight() const { return m_isUndoRedoInFlight; }
    // The whole outcome at once: logs, overrides and tags, then texts, toast, save and rescan.
    void applyUndoResults(const QList<OperationLog> &transaction, const UndoRedoBatchOutcome &outcome);
    void undoTagState(const OperationLog &log);
    void redoTagState(const OperationLog &log, const QUrl &restoredDestinationURL);
    // Slices of a walk: at most this many logs or this long before what is done is recorded.
    static constexpr qsizetype undoRedoSliceLogs = 100;
    static constexpr std::chrono::milliseconds undoRedoSliceDuration{250};

private:
    struct UndoRedoRun;
    struct UndoRedoSlice;
    // The execution a transaction belongs to, by which the walk takes the rest of it from the ledger.
    struct UndoRedoScope {
        bool isBatch = false; // else the snapshot
        QUuid id;
    };
    static std::optional<UndoRedoScope> undoScope(const QList<OperationLog> &transaction);
    static std::optional<UndoRedoScope> snapshotScope(const QList<OperationLog> &transaction);
    void startUndoRedo(QList<OperationLog> transaction, bool isRedo, std::optional<UndoRedoScope> scope);
    // A walk at least this long tells on the status line how far it has come.
    static constexpr qsizetype undoRedoProgressFrom = 500;
    void showUndoRedoStart(const UndoRedoRun &run);
    void showUndoRedoProgress(const UndoRedoRun &run, qsizetype walked);
    // Flags, overrides and tags of one slice, saved at once; the number of logs completed.
    qsizetype applyUndoRedoSlice(const UndoRedoRun &run, const UndoRedoSlice &slice);
    // The logs a walk left behind for a reason of their own: their file gone or changed, their copy all that
    // is left of the original, or its step failed.
    struct UndoRedoLeftBehind {
        QSet<QUuid> missing;
        QSet<QUuid> changed;
        QSet<QUuid> kept; // copies whose original is gone
        std::optional<QUuid> failed;
        // Adds what a walk, or a slice of one, left behind.
        void note(const UndoRedoBatchOutcome &outcome);
    };
    void reportUndoRedoOutcome(bool isRedo, const QList<OperationLog> &transaction, qsizetype completed,
                               const std::optional<OrganizationFailure> &firstError,
                               const UndoRedoLeftBehind &leftBehind = {}, qsizetype unreachable = 0);
    // "“name”: why", the first log left behind with a known reason; more items left are counted after it.
    std::optional<QString> leftBehindText(bool isRedo, const QList<OperationLog> &left,
                                          const std::optional<OrganizationFailure> &firstError,
                                          const UndoRedoLeftBehind &leftBehind) const;
    // Why some logs of the execution could not be taken into the walk: their records do not open.
    QString unreachableLogsText(bool isRedo, qsizetype unreachable, bool isDone) const;
    // Why an undo or redo left a log's file alone: another file stands in its place.
    QString changedFileReason(bool isRedo) const;
    // Why an undo kept a copy or archive: its original is gone, and it is all that is left of the file.
    QString keptCopyReason() const;
    // Why an undo or redo could not take a log's item: it is no longer where the log left it.
    QString missingFileReason(bool isRedo, const OperationLog &log) const;
    // Keyed log changes: the logs at these positions replaced in place, the views' list told row by row.
    void replaceLogsAt(const QHash<qsizetype, OperationLog> &replacements);
    bool m_logsModelHoldsLogs = false; // the change being announced has reached the views' list already
    std::optional<qsizetype> m_logsRecordedOnTop; // see logsRecordedOnTop

    // Rule execution sessions, the execution run, the undo toast and the cut of the redo history
public:
    static constexpr std::chrono::milliseconds ruleExecutionStatusFlushDelay{100};
    static constexpr std::chrono::milliseconds undoToastDuration{5500};
    // Runs one rule's plans under a session the overlay shows; dropped while a run is being prepared or in
    // progress, or for an unknown rule.
    void executeRule(const QUuid &id);
    // The same for plans chosen elsewhere (a Dry Run), with their conflict strategy.
    void runRuleExecution(const OrganizationRule &rule, const QList<OrganizationPlan> &selectedPlans,
                          PlanConflictDetector::Strategy conflictStrategy);
    // The run stops before its next file; the file under way is finished first.
    Q_INVOKABLE void cancelRuleExecution();
    // Only an ended session can be closed.
    Q_INVOKABLE void closeRuleExecutionSession();
    // One pending item per plan, in plan order, as the overlay shows them.
    static QList<RuleExecutionItem> ruleExecutionItems(const QList<OrganizationPlan> &plans);
    // The session's working steps; the run drives them.
    void beginRuleExecutionSession(const QUuid &id, const OrganizationRule &rule,
                                   const QList<OrganizationPlan> &selectedPlans);
    void updateRuleExecutionStage(RuleExecutionStage stage, const QUuid &sessionID);
    // Coalesced: written into the session at most once per flush window.
    void setRuleExecutionItemStatus(const QUuid &planID, const RuleExecutionItemStatus &status);
    void clearRuleExecutionSession(const QUuid &id);
    void completeCancelledRuleExecutionBeforeSnapshot(const QUuid &sessionID);
    // Finishes when the run has ended; `cancellation` is looked at only between files.
    QFuture<void> performRuleExecution(const QUuid &sessionID, const QList<OrganizationPlan> &selectedPlans,
                                       PlanConflictDetector::Strategy conflictStrategy,
                                       const zavik::CancellationToken &cancellation);
    void completeCancelledRuleExecution(const QUuid &snapshotID, const QUuid &executionBatchID,
                                        const QList<OrganizationPlan> &remainingPlans);
    bool isPreparingRuleExecution() const { return m_isPreparingRuleExecution; }
    const std::optional<StoreTask<>> &ruleExecutionTask() const { return m_ruleExecutionTask; }
    const QHash<QUuid, RuleExecutionItemStatus> &pendingRuleExecutionItemStatuses() const
    {
        return m_pendingRuleExecutionItemStatuses;
    }
    bool hasPendingRuleExecutionStatusFlush() const { return m_ruleExecutionStatusFlushTask.has_value(); }
    // Shows the toast for 5.5 s unless a newer one replaces it; nothing for fewer than one file.
    void showUndoToast(qint64 fileCount, const QUuid &snapshotID, OperationExecutionOrigin executionOrigin,
                       UndoToastKind kind = UndoToastKind::run, qint64 folderCount = 0);
    // Nothing done before a new execution can be redone after it, at this launch or the next.
    void invalidateRedoHistory();
    bool hasHistoricalMetricsCache() const { return m_historicalMetricsCache.has_value(); }
    // Finishes once every log handed to the ledger so far is committed there, or refused.
    QFuture<void> ledgerWritesSettled() const { return m_lastLedgerWrite; }

private:
    struct RuleExecutionRun;
    void scheduleRuleExecutionStatusFlush();
    void startRuleExecutionTask(std::function<QFuture<void>(const zavik::CancellationToken &)> work);
    // Lets the event loop run (the overlay repaints) before `next`.
    void yieldThen(std::function<void()> next);
    void prepareRuleExecutionRun(std::shared_ptr<RuleExecutionRun> run);
    void startRuleExecutionRun(std::shared_ptr<RuleExecutionRun> run, PreparedExecutionPlans prepared);
    // Once the run's snapshot is written (off the GUI thread): its batch, then the first plan.
    void beginRuleExecutionRun(std::shared_ptr<RuleExecutionRun> run, zavik::Persisted<OperationSnapshot> snapshot);
    void runNextRuleExecutionPlan(std::shared_ptr<RuleExecutionRun> run);
    void applyRuleExecutionPlan(std::shared_ptr<RuleExecutionRun> run);
    // Records the plan's outcome; a success comes back to be shown once the ledger has its logs.
    std::optional<RuleExecutionItemStatus> takeRuleExecutionResult(std::shared_ptr<RuleExecutionRun> run,
                                                                   const OrganizationPlan &plan,
                                                                   ExecutionResult result);
    // After the plan's logs have reached the ledger, or been refused (then the run stops).
    void continueRuleExecutionAfterLedger(std::shared_ptr<RuleExecutionRun> run,
                                          std::optional<RuleExecutionItemStatus> succeeded);
    void finishRuleExecutionRun(std::shared_ptr<RuleExecutionRun> run);
    void stopRuleExecutionForLedger(std::shared_ptr<RuleExecutionRun> run);
    // Flushes, then ends the session as cancelled: every file not yet started is skipped as interrupted.
    bool markRuleExecutionCancelled(const QUuid &sessionID);
    // The session's state written back when it is still the one with `id`.
    bool updateRuleExecutionSession(const QUuid &id, const std::function<void(RuleExecutionSession &)> &change);
    std::unique_ptr<StoreTimer> m_ruleExecutionStatusFlushTimer;
    std::unique_ptr<StoreTimer> m_undoToastTimer;
    // Hides the toast now shown once its time is up; a toast replaced or dismissed meanwhile is left alone.
    void scheduleUndoToastHide();
    QFuture<void> m_lastLedgerWrite = QtFuture::makeReadyFuture();
    // Recording put together off the GUI thread: the logs as recorded and the history they make with the
    // history of that moment, used only while the store's history is still that one.
    struct PreparedRecording;
    struct HistoryWithRoom;
    static PreparedRecording prepareRecording(const QList<OperationLog> &logs, OperationExecutionOrigin origin,
                                              std::optional<QUuid> executionBatchID, HistoryWithRoom *history);
    void recordPreparedOperationLogs(PreparedRecording recording);
    // The history with `count` new logs ahead of the current one (see logsRecordedOnTop), announced.
    void setLogsRecordedOnTop(QList<OperationLog> history, qsizetype count);

    // Folder monitoring: the monitor's batches, incremental file-list changes and their delayed work
public:
    // One batch of the folder monitor, on the store's thread; dropped whole while automation is off.
    void recordMonitoredFileEvents(const QList<MonitorFileEvent> &events);
    // Brings the file list and what follows it up to date with fresh records and vanished locations.
    void applyIncrementalMonitoredFileChanges(const QList<FileRecord> &updatedFiles, const QList<QUrl> &removedURLs,
                                              const ContentSearchIndex &indexedContent);
    // Files waiting for background evaluation by path, those waiting out a back-off included.
    QHash<QString, BackgroundRuleEvaluationCandidate> pendingBackgroundCandidates() const
    {
        return m_backgroundRuleCoordinator ? m_backgroundRuleCoordinator->queuedCandidates()
                                           : QHash<QString, BackgroundRuleEvaluationCandidate>();
    }
    const QHash<QString, quint64> &folderMonitorEventIDs() const { return m_folderMonitorEventIDs; }
    FolderMonitor *folderMonitor() const { return m_folderMonitor.get(); }

private:
    void recordMonitorEventID(quint64 eventID, const QUrl &folderURL);
    void scheduleMonitorEventIDSave();
    void scheduleRemovedFileUpdate(const QUrl &fileURL);
    void applyPendingRemovedFiles();
    // Each location as it is now: re-read where something is, taken off the list where nothing is.
    void applyMonitoredFilesAsTheyAre(const QList<QUrl> &urls);
    void scheduleFolderMonitorRescan();
    void pollFolderMonitorRescan(const zavik::CancellationToken &cancellation);
    void scheduleBackgroundCandidate(const BackgroundRuleEvaluationCandidate &candidate);
    // Restarts `timer` with `action`; `task` stays unfinished until the action ran or was replaced.
    void startDelayedTask(std::optional<StoreTask<>> &task, std::unique_ptr<StoreTimer> &timer,
                          std::chrono::milliseconds delay, std::function<void()> action);
    // The standardized paths of the enabled watched folders, in list order.
    QStringList enabledMonitoredFolderPaths() const;
    // Files re-read after executed plans: read off the GUI thread, applied in request order, a piece per
    // turn of the event loop; dropped once a scan's list has replaced the file list (its generation).
    struct MonitoredFileReread;
    static constexpr qsizetype monitoredFileRereadPiece = 1000;
    void applyMonitoredFileRereads();
    QList<std::shared_ptr<MonitoredFileReread>> m_monitoredFileRereads;
    bool m_isMonitoredFileRereadTurnQueued = false;
    quint64 m_fileListGeneration = 0;
    // The folders the monitor should watch now: none while automation is off.
    QList<MonitoredFolder> foldersToMonitor() const;
    void followFolderChangesForMonitoring();
    std::unique_ptr<FolderMonitor> m_folderMonitor;
    std::optional<QList<QUrl>> m_lastMonitoredFolderURLs; // what the monitor was last handed
    std::unique_ptr<StoreTimer> m_monitorEventIDSaveTimer;
    std::unique_ptr<StoreTimer> m_removedFileUpdateTimer;
    std::unique_ptr<StoreTimer> m_folderMonitorRescanTimer;
    // Incremental file-list changes: the last merge's paths and index keys, so the next one is proportional to its batch
    MonitoredFileListCache m_monitoredFileListCache;
    // Character counts of the content index's texts, so that bounding it again walks only new text.
    ContentSearchBudget::GraphemeCountMemo m_contentGraphemeCounts;

    // Folder monitoring across launches: waiting files saved with the state, and the restart's scan
public:
    // runScanJob for the first folder-change scan of a launch: its change lists are taken against the scan
    // baseline, read before the walk replaces it, and leave out roots the baseline has never indexed.
    static ScanResult runScanJobAgainstBaseline(const QList<MonitoredFolder> &folders, DirectorySnapshotCache &cache,
                                                ScanBaselineStore &baseline, const QStringList &activeRootPaths,
                                                bool prune, const std::function<QDateTime()> &now = {},
                                                const FileScanner *scanner = nullptr,
                                                const zavik::CancellationToken &cancellation = {});

private:
    // What a quit would lose: the coordinator's files not yet handed on and those restored but not queued.
    QList<BackgroundRuleEvaluationCandidate> backgroundCandidatesToSave() const;
    // Queues the saved files again once, dropping those gone or no longer watched.
    void restoreBackgroundCandidates();
    void saveStateIfWaitingCandidatesMoved();
    QList<BackgroundRuleEvaluationCandidate> m_restoredBackgroundCandidates; // from the state, not yet queued
    QList<BackgroundRuleEvaluationCandidate> m_savedBackgroundCandidates;    // in the state last handed to a save

    // Monitored folders, the folder whitelist, background automation and its rule coordination
public:
    // Switches automation on: status item shown, folders watched, disk images ejected; saved and announced.
    Q_INVOKABLE void startBackgroundAutomation();
    // Switches it off, dropping the files waiting for evaluation; nothing when it is off already.
    Q_INVOKABLE void stopBackgroundAutomation();
    // Watches one more folder; a folder watched already or inside the synchronised folder is not added.
    Q_INVOKABLE void addFolder(const QUrl &url);
    // The enabled exclusions of the folder kind, in list order.
    QList<ExclusionRule> folderWhitelist() const;
    // Adds or re-enables an exclusion per folder; folders are the same when their real paths are.
    Q_INVOKABLE void addFolderWhitelist(const QList<QUrl> &urls);
    Q_INVOKABLE void removeFolderWhitelist(const QUuid &id);
    void handleDiskImageAutoEjectEvent(const DiskImageAutoEjectService::Event &event);
    // Built on first use and kept for the store's life.
    BackgroundRuleCoordinator &backgroundRuleCoordinator();
    DiskImageAutoEjectService &diskImageAutoEjectService();
    // The background rules over settled files: their records into the file list, then the plans that may
    // run unattended are applied; finishes once that application runs or nothing is left to apply.
    QFuture<void> evaluateBackgroundRules(const QList<FileRecord> &files,
                                          const zavik::CancellationToken &cancellation) override;
    // Sent on every start and on every stop that switched automation off, for the status item.
    Q_SIGNAL void backgroundAutomationStateDidChange();

private:
    void scheduleNextScheduledScan(const zavik::CancellationToken &cancellation);
    std::unique_ptr<BackgroundRuleCoordinator> m_backgroundRuleCoordinator;
    std::unique_ptr<DiskImageAutoEjectService> m_diskImageAutoEjectService;
    std::unique_ptr<StoreTimer> m_scheduledScanTimer;

    // Applying staged plans, the overlay's commands, and the background application of automation's plans
public:
    // Notes a request to apply the first `limit` staged plans (all of them when none); applies nothing.
    void requestApplyCurrentPlans(std::optional<int> limit);
    // Applies the waiting request, or every staged plan when none waits, and clears the request.
    Q_INVOKABLE void confirmPendingApply();
    void applyCurrentPlans(std::optional<int> limit);
    // One foreground application of the given plans: snapshot, manual batch, the plans, then a rescan.
    void applyPlansInternal(const QList<OrganizationPlan> &plans);
    // Applies the prepared plans by their route and closes the batch; finishes when all of that is done.
    QFuture<void> finishCurrentPlanApply(const QList<OrganizationPlan> &preparedPlans, const OperationSnapshot &snapshot,
                                         const QUuid &executionBatchID);
    // Stages a rule's Dry Run plans and runs them under an execution session.
    void executeDryRunPlans(const QUuid &ruleID, const QList<OrganizationPlan> &plans,
                            PlanConflictDetector::Strategy conflictStrategy);
    void removePlans(const QSet<QUuid> &ids);
    Q_INVOKABLE void openRuleExecutionLogs();
    // Undoes the overlay's own run, never a newer execution; nothing when none of it is left to undo.
    Q_INVOKABLE void undoLastRuleExecution();
    const std::optional<StoreTask<>> &currentPlanApplyTask() const { return m_currentPlanApplyTask; }
    // Starts one unattended application; the future finishes once it runs (or was dropped), not at its end.
    QFuture<void> applyBackgroundPlans(const QList<OrganizationPlan> &plans);
    QFuture<void> finishBackgroundPlanApply(const QList<OrganizationPlan> &preparedPlans,
                                            const OperationSnapshot &snapshot, const QUuid &executionBatchID);
    const QHash<QUuid, StoreTask<>> &backgroundPlanApplyTasks() const { return m_backgroundPlanApplyTasks; }

private:
    // The prepared plans by their route under the snapshot and batch; no plans give no logs.
    QFuture<ExecutionResult> applyPreparedBatch(const QList<OrganizationPlan> &plans, const QUuid &snapshotID,
                                                const QUuid &executionBatchID, OperationExecutionOrigin origin);
    // Closes the batch of a failed application from its recorded logs, counting at least `leastFailed`
    // failures; the error's text.
    QString closeFailedBatch(const QUuid &executionBatchID, const ExecutionFailure &failure, qint64 leastFailed);
    // Seals and writes the snapshot of plans about to run on the execution pool: sealing thousands of plans
    // takes a while, and every file stays where it is until the snapshot is on disk.
    QFuture<zavik::Persisted<OperationSnapshot>> createSnapshotInBackground(const QList<OrganizationPlan> &plans);
    void startPreparedPlanApply(const QUuid &batchID, const PreparedExecutionPlans &prepared,
                                const zavik::Persisted<OperationSnapshot> &snapshot);
    void startPreparedBackgroundApply(const PreparedExecutionPlans &prepared,
                                      const zavik::Persisted<OperationSnapshot> &snapshot);
    void planBackgroundEvaluation(const QList<FileRecord> &files, const ContentSearchIndex &fresh,
                                  const zavik::CancellationToken &cancellation,
                                  const std::shared_ptr<QPromise<void>> &done);
    // The store's text extraction: the dependencies' when given, else its own indexer.
    std::function<ContentSearchIndex(const QList<FileRecord> &, ContentSearchIndexer::Options,
                                     const zavik::CancellationToken &)>
    contentExtraction() const;
    quint64 m_currentPlanApplyGeneration = 0;

    // Last, so that it is destroyed first: its destructor waits for the work still running.
    StoreWorkerPool m_workerPool;
};

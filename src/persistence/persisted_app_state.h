#pragma once

#include "model/background_rule_evaluation_candidate.h"
#include "model/cleanup_policy.h"
#include "model/exclusion_rule.h"
#include "model/monitored_folder.h"
#include "model/operation_batch_record.h"
#include "model/operation_log.h"
#include "model/organization_rule.h"
#include "model/record_coding.h"
#include "model/rule_sync_configuration.h"
#include "model/rule_sync_folder.h"
#include "model/scheduled_scan_interval.h"
#include "model/sidebar_dock_side.h"
#include "model/zavik_language.h"
#include "model/zavik_tag.h"
#include "persistence/state_file_store.h"

// Where an operation log stands after it was undone or redone, kept so it survives a restart.
struct OperationLogStateOverride {
    bool canUndo = false;
    bool canRedo = false;
    QString sourcePath;
    QString destinationPath;
    // When the log was last undone; redo takes the transaction undone last. Absent before the first undo.
    std::optional<QDateTime> undoneAt;

    auto fields() const { return std::tie(canUndo, canRedo, sourcePath, destinationPath, undoneAt); }

    // Lays the state over a log as the ledger recorded it.
    void applyTo(OperationLog &log) const;

    QJsonObject toJson() const;
    static zavik::Decoded<OperationLogStateOverride> fromJson(const QJsonObject &object);
};

// Overrides by log, as the state file and the log-state journal write them: keyed by the log's id in
// its upper-case text; the reader takes either case.
struct LogStateOverrideMapCoding {
    static QJsonValue encode(const QMap<QUuid, OperationLogStateOverride> &map);
    static zavik::Decoded<QMap<QUuid, OperationLogStateOverride>> decode(const QJsonValue &json);
};

// Everything the application carries from one launch to the next, apart from the ledgers, snapshots
// and the scan baseline. Every key but `folders` and `rules` has a default for older documents.
struct PersistedAppState {
    QList<MonitoredFolder> folders;
    QList<OrganizationRule> rules;
    QList<ExclusionRule> exclusions;
    QList<OperationBatchRecord> operationBatches;
    QList<ZavikTag> tags = ZavikTag::starterTags();
    QList<FileTagAssignment> fileTagAssignments;
    bool organizeShowsFirstTen = true;
    bool hasCompletedPermissionOnboarding = true;
    bool hasCompletedInitialScan = true;
    bool launchScanOnStart = false;
    ScheduledScanInterval scheduledScanInterval = ScheduledScanInterval::off;
    ZavikLanguage appLanguage = ZavikLanguage::system;
    bool keepMenuBarItemVisible = true;
    bool launchAtLogin = true;
    bool skipIntroPage = true;
    bool isBackgroundAutomationRunning = true;
    bool keepAliveAfterDockQuit = false;
    QMap<QString, quint64> folderMonitorEventIDs;
    CleanupPolicy cleanupPolicy = CleanupPolicy::defaultPolicy();
    RuleSyncConfiguration ruleSyncConfiguration = RuleSyncConfiguration::defaultConfiguration();
    std::optional<RuleSyncFolder> ruleSyncFolder; // absent until the user chooses one
    QMap<QUuid, OperationLogStateOverride> logStateOverrides;
    bool sidebarEnabled = false;
    SidebarDockSide sidebarDockSide = SidebarDockSide::right;
    double sidebarVerticalRatio = 0.5;
    std::optional<qint64> sidebarScreenNumber;
    bool sidebarOverFullscreen = true;
    // Absent from files written before the low-risk rules' background switch was repaired once; every
    // save writes true, so the repair never again overrides the user's switch.
    bool backgroundRulePermissionsRepaired = false;
    // Logs the operation ledger refused, kept here until a later append writes them; absent when none.
    QList<OperationLog> pendingLedgerLogs;
    // Changed files still waiting for background evaluation when the state was saved; absent when none.
    QList<BackgroundRuleEvaluationCandidate> pendingBackgroundCandidates;
    // The newest log-state journal record whose overrides this state holds; absent when none.
    quint64 logStateJournalSequence = 0;

    auto fields() const
    {
        return std::tie(folders, rules, exclusions, operationBatches, tags, fileTagAssignments, organizeShowsFirstTen,
                        hasCompletedPermissionOnboarding, hasCompletedInitialScan, launchScanOnStart,
                        scheduledScanInterval, appLanguage, keepMenuBarItemVisible, launchAtLogin, skipIntroPage,
                        isBackgroundAutomationRunning, keepAliveAfterDockQuit, folderMonitorEventIDs, cleanupPolicy,
                        ruleSyncConfiguration, ruleSyncFolder, logStateOverrides, sidebarEnabled, sidebarDockSide, sidebarVerticalRatio,
                        sidebarScreenNumber, sidebarOverFullscreen, backgroundRulePermissionsRepaired,
                        pendingLedgerLogs, pendingBackgroundCandidates, logStateJournalSequence);
    }

    // A ratio that is not a number becomes 0.5, and any ratio is kept within [0, 1], so a save never
    // fails on it.
    static double clampedVerticalRatio(double ratio);

    QJsonObject toJson() const;
    static zavik::Decoded<PersistedAppState> fromJson(const QJsonObject &object);
};

// The state file's text: compact JSON with sorted keys at every depth and escaped forward slashes.
template <> struct zavik::StateDocument<PersistedAppState> {
    static StateResult<QByteArray> encode(const PersistedAppState &state);
    static Decoded<PersistedAppState> decode(const QByteArray &json);
};

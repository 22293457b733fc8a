#include "persistence/persisted_app_state.h"

#include <cmath>

using namespace zavik;

namespace {

// Keyed by the log's id in its upper-case text; the reader takes either case.
struct OverrideMapCoding {
    static QJsonValue encode(const QMap<QUuid, OperationLogStateOverride> &map)
    {
        QJsonObject object;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(uuidText(it.key()), it.value().toJson());
        return object;
    }
    static Decoded<QMap<QUuid, OperationLogStateOverride>> decode(const QJsonValue &json)
    {
        auto byText = JsonCoding<QMap<QString, OperationLogStateOverride>>::decode(json);
        if (!byText) return std::unexpected(byText.error());
        QMap<QUuid, OperationLogStateOverride> map;
        for (auto it = byText->cbegin(); it != byText->cend(); ++it) {
            const auto id = uuidFromText(it.key());
            if (!id) {
                DecodeError error =
                    DecodeError::dataCorrupted(QStringLiteral("Attempted to decode UUID from invalid UUID string."));
                error.codingPath.prepend(it.key());
                return std::unexpected(error);
            }
            map.insert(*id, it.value());
        }
        return map;
    }
};

bool containsNonFinite(const QJsonValue &value)
{
    if (value.isDouble()) return !std::isfinite(value.toDouble());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::ranges::any_of(array, [](const QJsonValue &element) { return containsNonFinite(element); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::ranges::any_of(object, [](const QJsonValue &member) { return containsNonFinite(member); });
    }
    return false;
}

} // namespace

QJsonObject OperationLogStateOverride::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("canUndo"), canUndo)
        .set(QStringLiteral("canRedo"), canRedo)
        .set(QStringLiteral("sourcePath"), sourcePath)
        .set(QStringLiteral("destinationPath"), destinationPath)
        .set(QStringLiteral("undoneAt"), undoneAt)
        .object();
}

Decoded<OperationLogStateOverride> OperationLogStateOverride::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("OperationLogStateOverride"));
    OperationLogStateOverride stateOverride;
    reader.required(QStringLiteral("canUndo"), stateOverride.canUndo);
    reader.required(QStringLiteral("canRedo"), stateOverride.canRedo);
    reader.required(QStringLiteral("sourcePath"), stateOverride.sourcePath);
    reader.required(QStringLiteral("destinationPath"), stateOverride.destinationPath);
    reader.optional(QStringLiteral("undoneAt"), stateOverride.undoneAt);
    return reader.finish(std::move(stateOverride));
}

double PersistedAppState::clampedVerticalRatio(double ratio)
{
    if (std::isnan(ratio)) return 0.5;
    return std::clamp(ratio, 0.0, 1.0);
}

QJsonObject PersistedAppState::toJson() const
{
    QJsonObject object = RecordWriter()
                             .set(QStringLiteral("folders"), folders)
                             .set(QStringLiteral("rules"), rules)
                             .set(QStringLiteral("exclusions"), exclusions)
                             .set(QStringLiteral("operationBatches"), operationBatches)
                             .set(QStringLiteral("tags"), tags)
                             .set(QStringLiteral("fileTagAssignments"), fileTagAssignments)
                             .set(QStringLiteral("organizeShowsFirstTen"), organizeShowsFirstTen)
                             .set(QStringLiteral("hasCompletedPermissionOnboarding"), hasCompletedPermissionOnboarding)
                             .set(QStringLiteral("hasCompletedInitialScan"), hasCompletedInitialScan)
                             .set(QStringLiteral("launchScanOnStart"), launchScanOnStart)
                             .set(QStringLiteral("scheduledScanInterval"), scheduledScanInterval)
                             .set(QStringLiteral("appLanguage"), appLanguage)
                             .set(QStringLiteral("keepMenuBarItemVisible"), keepMenuBarItemVisible)
                             .set(QStringLiteral("launchAtLogin"), launchAtLogin)
                             .set(QStringLiteral("skipIntroPage"), skipIntroPage)
                             .set(QStringLiteral("isBackgroundAutomationRunning"), isBackgroundAutomationRunning)
                             .set(QStringLiteral("keepAliveAfterDockQuit"), keepAliveAfterDockQuit)
                             .set(QStringLiteral("folderMonitorEventIDs"), folderMonitorEventIDs)
                             .set(QStringLiteral("cleanupPolicy"), cleanupPolicy)
                             .set(QStringLiteral("ruleSyncConfiguration"), ruleSyncConfiguration)
                             .set(QStringLiteral("sidebarEnabled"), sidebarEnabled)
                             .set(QStringLiteral("sidebarDockSide"), sidebarDockSide)
                             .set(QStringLiteral("sidebarVerticalRatio"), clampedVerticalRatio(sidebarVerticalRatio))
                             .set(QStringLiteral("sidebarScreenNumber"), sidebarScreenNumber)
                             .set(QStringLiteral("sidebarOverFullscreen"), sidebarOverFullscreen)
                             .object();
    object.insert(QStringLiteral("logStateOverrides"), OverrideMapCoding::encode(logStateOverrides));
    object.insert(QStringLiteral("backgroundRulePermissionsRepaired"), backgroundRulePermissionsRepaired);
    if (!pendingLedgerLogs.isEmpty())
        object.insert(QStringLiteral("pendingLedgerLogs"), JsonCoding<QList<OperationLog>>::encode(pendingLedgerLogs));
    if (!pendingBackgroundCandidates.isEmpty())
        object.insert(QStringLiteral("pendingBackgroundCandidates"),
                      JsonCoding<QList<BackgroundRuleEvaluationCandidate>>::encode(pendingBackgroundCandidates));
    return object;
}

Decoded<PersistedAppState> PersistedAppState::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("PersistedAppState"));
    PersistedAppState state;
    reader.required(QStringLiteral("folders"), state.folders);
    reader.required(QStringLiteral("rules"), state.rules);
    reader.optional(QStringLiteral("exclusions"), state.exclusions);
    reader.optional(QStringLiteral("operationBatches"), state.operationBatches);
    reader.optional(QStringLiteral("tags"), state.tags);
    reader.optional(QStringLiteral("fileTagAssignments"), state.fileTagAssignments);
    reader.optional(QStringLiteral("organizeShowsFirstTen"), state.organizeShowsFirstTen);
    reader.optional(QStringLiteral("hasCompletedPermissionOnboarding"), state.hasCompletedPermissionOnboarding);
    reader.optional(QStringLiteral("hasCompletedInitialScan"), state.hasCompletedInitialScan);
    reader.optional(QStringLiteral("launchScanOnStart"), state.launchScanOnStart);
    reader.optional(QStringLiteral("scheduledScanInterval"), state.scheduledScanInterval);
    reader.optional(QStringLiteral("appLanguage"), state.appLanguage);
    reader.optional(QStringLiteral("keepMenuBarItemVisible"), state.keepMenuBarItemVisible);
    reader.optional(QStringLiteral("launchAtLogin"), state.launchAtLogin);
    reader.optional(QStringLiteral("skipIntroPage"), state.skipIntroPage);
    reader.optional(QStringLiteral("isBackgroundAutomationRunning"), state.isBackgroundAutomationRunning);
    reader.optional(QStringLiteral("keepAliveAfterDockQuit"), state.keepAliveAfterDockQuit);
    reader.optional(QStringLiteral("folderMonitorEventIDs"), state.folderMonitorEventIDs);
    reader.optional(QStringLiteral("cleanupPolicy"), state.cleanupPolicy);
    reader.optional(QStringLiteral("ruleSyncConfiguration"), state.ruleSyncConfiguration);
    if (reader.has(QStringLiteral("logStateOverrides")) && !reader.failed()) {
        auto overrides = OverrideMapCoding::decode(object.value(QStringLiteral("logStateOverrides")));
        if (overrides)
            state.logStateOverrides = std::move(*overrides);
        else
            reader.fail(std::move(overrides).error(), QStringLiteral("logStateOverrides"));
    }
    reader.optional(QStringLiteral("sidebarEnabled"), state.sidebarEnabled);
    reader.optional(QStringLiteral("sidebarDockSide"), state.sidebarDockSide);
    reader.optional(QStringLiteral("sidebarVerticalRatio"), state.sidebarVerticalRatio);
    reader.optional(QStringLiteral("sidebarScreenNumber"), state.sidebarScreenNumber);
    reader.optional(QStringLiteral("sidebarOverFullscreen"), state.sidebarOverFullscreen);
    reader.optional(QStringLiteral("backgroundRulePermissionsRepaired"), state.backgroundRulePermissionsRepaired);
    reader.optional(QStringLiteral("pendingLedgerLogs"), state.pendingLedgerLogs);
    // Files that merely wait for an evaluation are not worth the rest of the state: ones that cannot be
    // read back are dropped, never a reason to refuse the file.
    if (auto candidates = JsonCoding<QList<BackgroundRuleEvaluationCandidate>>::decode(
            object.value(QStringLiteral("pendingBackgroundCandidates")));
        candidates)
        state.pendingBackgroundCandidates = std::move(*candidates);
    return reader.finish(std::move(state));
}

StateResult<QByteArray> StateDocument<PersistedAppState>::encode(const PersistedAppState &state)
{
    const QJsonObject object = state.toJson();
    if (containsNonFinite(object))
        return std::unexpected(AppStateStoreError{StateEncodeError{
            QStringLiteral("Unable to encode a non-finite floating-point value in the application state.")}});
    // A slash appears in JSON text only inside strings, so escaping every one is exact.
    return jsonBytes(object).replace("/", "\\/");
}

Decoded<PersistedAppState> StateDocument<PersistedAppState>::decode(const QByteArray &json)
{
    return decodeRecord<PersistedAppState>(json, QStringLiteral("PersistedAppState"));
}

#include "persistence/persisted_app_state.h"

#include "model/json_text.h"

#include <array>
#include <cmath>
#include <mutex>
#include <unordered_map>

using namespace zavik;

namespace {

// A slash appears in JSON text only inside strings, so escaping every one is exact.
QByteArray escapedJsonBytes(const QJsonObject &object)
{
    return jsonBytes(object).replace("/", "\\/");
}

// Appends an override's escaped JSON text, keys in the writer's sorted order. Undo and redo change
// thousands of overrides at once, and the JSON writer costs several microseconds for each. `undoneAt`
// is the date's text, made by the caller, who sees the same date many times over.
void appendOverrideText(QByteArray &json, const OperationLogStateOverride &value, const QByteArray &undoneAt)
{
    const qsizetype start = json.size();
    json += value.canRedo ? "{\"canRedo\":true" : "{\"canRedo\":false";
    json += value.canUndo ? ",\"canUndo\":true" : ",\"canUndo\":false";
    json += ",\"destinationPath\":";
    bool plain = appendPlainJsonString(json, value.destinationPath, true);
    json += ",\"sourcePath\":";
    plain = plain && appendPlainJsonString(json, value.sourcePath, true);
    if (!plain) {
        json.truncate(start);
        json += escapedJsonBytes(value.toJson());
        return;
    }
    if (value.undoneAt) {
        json += ",\"undoneAt\":\"";
        json += undoneAt;
        json += '"';
    }
    json += '}';
}

// The escaped text of each override as it was last written, made again only for an entry that changed.
// The texts lie in the object written last; the next object is written in one buffer, unchanged
// members copied from the last. Thousands of small buffers, one per member, cost more in growing the
// heap than in writing them. One per process, shared by every state file written; guarded for the rare
// save off the save queue.
class OverrideTexts {
public:
    static OverrideTexts &shared()
    {
        static OverrideTexts texts;
        return texts;
    }

    // The map as a JSON object, its keys in sorted order.
    QByteArray encode(const QMap<QUuid, OperationLogStateOverride> &map)
    {
        const std::lock_guard guard(m_lock);
        ++m_generation;
        m_entries.reserve(size_t(map.size()));
        QList<Entry *> entries;
        entries.reserve(map.size());
        qsizetype size = 2;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            Entry &entry = m_entries[it.key()]; // node-based: the pointers taken stay valid while it grows
            if (entry.length == 0) {
                const QByteArray key = uuidText(it.key()).toLatin1();
                std::copy_n(key.constData(), std::min(key.size(), qsizetype(entry.key.size())), entry.key.begin());
            }
            if (entry.length == 0 || !writesAlike(entry.value, it.value())) {
                entry.value = it.value();
                entry.length = 0; // written afresh below
                size += 128 + 3 * (entry.value.sourcePath.size() + entry.value.destinationPath.size());
            } else {
                size += entry.length + 1;
            }
            entry.generation = m_generation;
            entries.append(&entry);
        }
        std::erase_if(m_entries, [this](const auto &kept) { return kept.second.generation != m_generation; });
        // Ids order as their texts do, save for ids of different variants.
        const auto byKey = [](const Entry *left, const Entry *right) { return left->key < right->key; };
        if (!std::ranges::is_sorted(entries, byKey)) std::ranges::sort(entries, byKey);

        QByteArray json;
        json.reserve(size);
        json += '{';
        QHash<QDateTime, QByteArray> dates; // an undo leaves one date on a hundred overrides at a time
        for (Entry *entry : std::as_const(entries)) {
            if (json.size() > 1) json += ',';
            const qsizetype offset = json.size();
            if (entry->length > 0) {
                json.append(m_written.constData() + entry->offset, entry->length);
            } else {
                json += '"';
                json.append(entry->key.data(), qsizetype(entry->key.size()));
                json += "\":";
                QByteArray date;
                if (const std::optional<QDateTime> &undoneAt = entry->value.undoneAt) {
                    auto known = dates.find(*undoneAt);
                    if (known == dates.end()) known = dates.insert(*undoneAt, isoDateText(*undoneAt).toLatin1());
                    date = *known;
                }
                appendOverrideText(json, entry->value, date);
            }
            entry->offset = offset;
            entry->length = json.size() - offset;
        }
        json += '}';
        m_written = json;
        return json;
    }

private:
    // Exactly equal, code unit for code unit: records compare their texts as canonically equivalent,
    // but the file must hold the path as it is.
    static bool writesAlike(const OperationLogStateOverride &a, const OperationLogStateOverride &b)
    {
        return a.canUndo == b.canUndo && a.canRedo == b.canRedo && QStringView(a.sourcePath) == QStringView(b.sourcePath)
               && QStringView(a.destinationPath) == QStringView(b.destinationPath) && a.undoneAt == b.undoneAt;
    }

    struct Entry {
        OperationLogStateOverride value;
        std::array<char, 36> key{}; // the id's text
        qsizetype offset = 0;       // of "KEY":{...}, escaped, in the object written last
        qsizetype length = 0;       // none yet
        quint64 generation = 0;     // the last object that held it
    };
    struct IdHash {
        size_t operator()(const QUuid &id) const { return qHash(id); }
    };
    using Entries = std::unordered_map<QUuid, Entry, IdHash>;
    std::mutex m_lock;
    Entries m_entries;
    QByteArray m_written;
    quint64 m_generation = 0;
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

QJsonValue LogStateOverrideMapCoding::encode(const QMap<QUuid, OperationLogStateOverride> &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(uuidText(it.key()), it.value().toJson());
    return object;
}

Decoded<QMap<QUuid, OperationLogStateOverride>> LogStateOverrideMapCoding::decode(const QJsonValue &json)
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

void OperationLogStateOverride::applyTo(OperationLog &log) const
{
    log.canUndo = canUndo;
    log.canRedo = canRedo;
    log.undoneAt = undoneAt;
    log.sourceURL = QUrl::fromLocalFile(sourcePath);
    log.destinationURL = QUrl::fromLocalFile(destinationPath);
}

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
                             .set(QStringLiteral("ruleSyncFolder"), ruleSyncFolder)
                             .set(QStringLiteral("sidebarEnabled"), sidebarEnabled)
                             .set(QStringLiteral("sidebarDockSide"), sidebarDockSide)
                             .set(QStringLiteral("sidebarVerticalRatio"), clampedVerticalRatio(sidebarVerticalRatio))
                             .set(QStringLiteral("sidebarScreenNumber"), sidebarScreenNumber)
                             .set(QStringLiteral("sidebarOverFullscreen"), sidebarOverFullscreen)
                             .object();
    object.insert(QStringLiteral("logStateOverrides"), LogStateOverrideMapCoding::encode(logStateOverrides));
    object.insert(QStringLiteral("backgroundRulePermissionsRepaired"), backgroundRulePermissionsRepaired);
    if (!pendingLedgerLogs.isEmpty())
        object.insert(QStringLiteral("pendingLedgerLogs"), JsonCoding<QList<OperationLog>>::encode(pendingLedgerLogs));
    if (!pendingBackgroundCandidates.isEmpty())
        object.insert(QStringLiteral("pendingBackgroundCandidates"),
                      JsonCoding<QList<BackgroundRuleEvaluationCandidate>>::encode(pendingBackgroundCandidates));
    if (logStateJournalSequence != 0)
        object.insert(QStringLiteral("logStateJournalSequence"), JsonCoding<quint64>::encode(logStateJournalSequence));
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
    reader.optional(QStringLiteral("ruleSyncFolder"), state.ruleSyncFolder);
    if (reader.has(QStringLiteral("logStateOverrides")) && !reader.failed()) {
        auto overrides = LogStateOverrideMapCoding::decode(object.value(QStringLiteral("logStateOverrides")));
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
    reader.optional(QStringLiteral("logStateJournalSequence"), state.logStateJournalSequence);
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
    // The overrides are most of the text once the history is long, and one save changes few of them:
    // they are written from the texts kept since the save before, the rest of the state as usual.
    PersistedAppState rest = state;
    rest.logStateOverrides.clear();
    QJsonObject object = rest.toJson();
    const QString overridesKey = QStringLiteral("logStateOverrides");
    object.remove(overridesKey);
    if (containsNonFinite(object))
        return std::unexpected(AppStateStoreError{StateEncodeError{
            QStringLiteral("Unable to encode a non-finite floating-point value in the application state.")}});
    // Keys stay sorted: the members before the overrides, the overrides, the members after them.
    QJsonObject before;
    QJsonObject after;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        (it.key() < overridesKey ? before : after).insert(it.key(), it.value());
    const QByteArray head = escapedJsonBytes(before);
    const QByteArray tail = escapedJsonBytes(after);
    QByteArray json = head.first(head.size() - 1);
    if (!before.isEmpty()) json += ',';
    json += "\"logStateOverrides\":";
    json += OverrideTexts::shared().encode(state.logStateOverrides);
    if (!after.isEmpty()) json += ',';
    json += tail.sliced(1);
    return json;
}

Decoded<PersistedAppState> StateDocument<PersistedAppState>::decode(const QByteArray &json)
{
    return decodeRecord<PersistedAppState>(json, QStringLiteral("PersistedAppState"));
}

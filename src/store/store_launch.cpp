#include "store/zavik_store.h"

#include "engine/action_kind_groups.h"
#include "execution/organization_batch.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "persistence/local_sealing.h"
#include "platform/file_name.h"
#include "store/continue_in.h"

#include <QFileInfo>

#include <QtConcurrent/QtConcurrent>

#include <algorithm>

using namespace zavik;

namespace {

const QString screenshotRenameTemplate = QStringLiteral("{date}-{name}.{ext}");
const QString screenshotCategory = QStringLiteral("图片");

// What a phrase reads as in every language setting: the names and tags the app gave to rules it made
// from its templates, whichever language was active then.
QSet<QString> everyRendering(const QString &sourcePhrase)
{
    QSet<QString> renderings;
    for (const ZavikLanguage language : allCases<ZavikLanguage>())
        renderings.insert(ZavikLocalizer::phrase(sourcePhrase, language));
    return renderings;
}

bool hasCondition(const QList<RuleCondition> &conditions, RuleConditionKind kind, const QString &value, bool negated)
{
    return std::ranges::any_of(conditions, [&](const RuleCondition &condition) {
        return condition.kind == kind && condition.value == value && condition.isNegated == negated;
    });
}

// Appends the negated condition unless the rule has it already; answers whether it did.
bool ensureNegatedCondition(OrganizationRule &rule, RuleConditionKind kind, const QString &value)
{
    if (hasCondition(rule.additionalConditions, kind, value, true)) return false;
    RuleCondition condition;
    condition.kind = kind;
    condition.value = value;
    condition.isNegated = true;
    rule.additionalConditions.append(condition);
    return true;
}

bool isScreenshotPipelineCondition(const RuleCondition &condition, const QSet<QString> &tags)
{
    switch (condition.kind) {
    case RuleConditionKind::category:
        return condition.value == screenshotCategory && !condition.isNegated;
    case RuleConditionKind::finderTag:
        return condition.isNegated && tags.contains(condition.value);
    case RuleConditionKind::folderPathContains:
        return condition.isNegated;
    default:
        return false;
    }
}

// The tag and destination of a screenshot pipeline rule in either of its shapes, or nothing.
struct ScreenshotPipeline {
    bool isOldShape = false;
    QString tag;
    QString destination;
};

std::optional<ScreenshotPipeline> screenshotPipeline(const OrganizationRule &rule, const QSet<QString> &names,
                                                     const QSet<QString> &tags)
{
    if (!names.contains(rule.name) || rule.conditionKind != RuleConditionKind::sourceApplication) return std::nullopt;
    if (!rule.conditionValue.contains(QStringLiteral("CleanShot X"), Qt::CaseInsensitive) ||
        !rule.conditionValue.contains(QStringLiteral("Shottr"), Qt::CaseInsensitive))
        return std::nullopt;
    const auto &conditions = rule.additionalConditions;
    if (!std::ranges::all_of(conditions,
                             [&](const RuleCondition &c) { return isScreenshotPipelineCondition(c, tags); }))
        return std::nullopt;
    if (!hasCondition(conditions, RuleConditionKind::category, screenshotCategory, false)) return std::nullopt;
    const auto &steps = rule.actionSteps;
    if (steps.size() != 2) return std::nullopt;
    const bool tagsFirst =
        rule.actionKind == RuleActionKind::assignLocalTag || rule.actionKind == RuleActionKind::assignFinderTag;
    if (tagsFirst && tags.contains(rule.actionValue) && steps[0].kind == RuleActionKind::renameWithTemplate &&
        steps[0].value == screenshotRenameTemplate && steps[1].kind == RuleActionKind::moveToFolder)
        return ScreenshotPipeline{true, rule.actionValue, steps[1].value};
    if (rule.actionKind == RuleActionKind::renameWithTemplate && rule.actionValue == screenshotRenameTemplate &&
        steps[0].kind == RuleActionKind::moveToFolder && steps[1].kind == RuleActionKind::assignFinderTag &&
        tags.contains(steps[1].value))
        return ScreenshotPipeline{false, steps[1].value, steps[0].value};
    return std::nullopt;
}

// Rewrites every rule `migrate` changes and stores the list once; answers whether any changed.
template <typename Migrate> bool migrateRules(ZavikStore &store, Migrate migrate)
{
    QList<OrganizationRule> rules = store.rules();
    bool changed = false;
    for (OrganizationRule &rule : rules)
        changed = migrate(rule) || changed;
    if (changed) store.setRules(std::move(rules));
    return changed;
}

// Where an item of the batch may have landed: its planned place, then the numbered names the service
// takes, in its order, when that place is found taken at the move. The first free name ends the search.
QStringList landingCandidates(const FileManager &fileManager, const QUrl &plannedDestination)
{
    const QString planned = urlPath(plannedDestination);
    QStringList candidates{planned};
    const QString folder = parentPath(planned);
    const QString name = lastPathComponent(planned);
    for (int number = 1; number <= 999; ++number) {
        const QString numbered = folder + QLatin1Char('/') + numberedFileName(name, number);
        if (!fileManager.fileExists(numbered)) break;
        candidates.append(numbered);
    }
    return candidates;
}

// Where the files of completed logs lie, whichever batch they belong to: no batch's unrecorded move is
// taken to have put a file there. A log undone since says where its file went back to.
QSet<QString> claimedPaths(const QList<OperationLog> &logs, const QMap<QUuid, OperationLogStateOverride> &overrides)
{
    QSet<QString> claimed;
    for (const OperationLog &log : logs) {
        if (log.outcome != OperationLogOutcome::completed) continue;
        const auto state = overrides.constFind(log.id);
        if (state == overrides.cend())
            claimed.insert(standardizedPath(log.destinationURL));
        else
            // Undone, with or without the redo still offered: the undo put the file back at the source.
            claimed.insert(standardizedPath(state->canRedo || state->undoneAt ? state->sourcePath
                                                                              : state->destinationPath));
    }
    return claimed;
}

// Whether the item at `path` is the file the snapshot item started from, moved there by its batch: the
// same device and inode (a move within a volume keeps them), size and modification time, and changed
// (moved) once the batch was about to run. A move to another volume makes a new file whose identity only
// its log would hold, so such a file is not taken, nor one of a snapshot that recorded no identity: the
// file then stays where it is, unrecorded, rather than an undo later moving a stranger's file.
bool isMovedSourceFile(const OperationSnapshotItem &item, const QString &path, const QDateTime &notBefore)
{
    if (!item.sourceFile) return false;
    bool isRegularFile = false;
    const std::optional<FileIdentity> placed = FileManager().identity(path, &isRegularFile);
    return placed && isRegularFile && *placed == *item.sourceFile && QFileInfo(path).metadataChangeTime() >= notBefore;
}

// Moves of an interrupted batch that were made but never recorded: the process ended between a move and
// its log reaching the ledger. Found from the batch's snapshot: the file is gone from its source, and at its
// planned place (or a numbered name beside it) stands that very file, where no log puts a file. The
// snapshot's time is kept to the second and file times may lag the clock by a tick: the bound is lenient.
QList<OperationLog> recoveredMoves(const OperationBatchRecord &batch, const OperationSnapshot &snapshot,
                                   const QList<OperationLog> &logs,
                                   const QMap<QUuid, OperationLogStateOverride> &overrides, ZavikLanguage language)
{
    QSet<QString> logged;
    for (const OperationLog &log : logs)
        if (log.executionBatchID == batch.id) logged.insert(standardizedPath(log.sourceURL));
    QSet<QString> claimed = claimedPaths(logs, overrides);
    const QDateTime notBefore = snapshot.createdAt.addSecs(-2);
    const FileManager fileManager;
    QList<OperationLog> recovered;
    for (const OperationSnapshotItem &item : snapshot.items) {
        if (!engine::isRelocating(item.actionKind) || item.actionKind == RuleActionKind::moveToTrash) continue;
        if (logged.contains(standardizedPath(item.sourceURL)) || fileManager.fileExists(urlPath(item.sourceURL)))
            continue;
        const QStringList candidates = landingCandidates(fileManager, item.plannedDestinationURL);
        const auto landed = std::ranges::find_if(candidates, [&](const QString &candidate) {
            return !claimed.contains(standardizedPath(candidate)) && isMovedSourceFile(item, candidate, notBefore);
        });
        if (landed == candidates.cend()) continue;
        const QUrl destination = QUrl::fromLocalFile(*landed);
        claimed.insert(standardizedPath(*landed));
        OrganizationPlan plan;
        plan.sourceURL = item.sourceURL;
        plan.destinationURL = destination;
        plan.actionKind = item.actionKind;
        plan.file.name = item.fileName;
        plan.file.byteSize = item.byteSize;
        plan.note = item.note;
        OperationLog log = execution::planOperationLog(plan, batch.id);
        log.summary = OrganizationService::summary(plan, destination, language);
        log.canUndo = true;
        log.snapshotID = snapshot.id;
        log.executionOrigin = batch.origin;
        log.organizedFile = fileManager.identity(*landed);
        recovered.append(std::move(log));
    }
    return recovered;
}

} // namespace

void ZavikStore::noteOperationBatchOpened(const QUuid &batchID)
{
    verifyStoreThread("noteOperationBatchOpened");
    m_operationBatchIDsOpenedThisRun.insert(batchID);
}

void ZavikStore::reconcileLedgerAfterLaunch()
{
    verifyStoreThread("reconcileLedgerAfterLaunch");
    auto result = std::make_shared<LedgerReconciliation>();
    // Logs the ledger refused last time are offered to it again first, and stand in the history even if
    // it refuses them once more.
    writeToLedger({}, false);
    QList<OperationLog> logs = m_logs;
    logs.append(m_pendingLedgerLogs);
    // One at a time: a reconciliation asked for again while one runs would recover the same unrecorded
    // moves a second time, and the store, which waits for the newest when it goes, would leave the older
    // one reading ledgers that are gone.
    m_ledgerReconciliationWork =
        QtConcurrent::run([result, logs, batches = m_operationBatches, ledger = m_operationLedgerStore.get(),
                           batchLedger = m_operationBatchLedgerStore.get(), handOff = &m_ledgerHandOff,
                           snapshots = m_snapshotStore.get(), openSnapshot = LocalSealing::decrypt(m_secureStorage),
                           openedThisRun = m_operationBatchIDsOpenedThisRun, overrides = m_logStateOverrides,
                           launchedAt = m_dependencies.now(), previous = m_ledgerReconciliationWork,
                           language = m_appLanguage]() mutable {
            previous.waitForFinished();
            handOff->waitForDone();
            ledger->waitForPendingAppends();
            result->reconciledLogs = ledger->reconciledLogs(logs);
            QList<OperationBatchRecord> ledgerBatches;
            if (batchLedger) ledgerBatches = batchLedger->allBatches().value_or(QList<OperationBatchRecord>());
            QSet<QUuid> seen;
            QList<OperationBatchRecord> running;
            auto consider = [&](const OperationBatchRecord &batch) {
                if (batch.status != OperationBatchStatus::running || seen.contains(batch.id)) return;
                seen.insert(batch.id);
                running.append(batch);
            };
            std::ranges::for_each(ledgerBatches, consider);
            std::ranges::for_each(batches, consider);
            // Only batches of an earlier run: one this run has begun is moving its files right now.
            for (const OperationBatchRecord &batch : std::as_const(running)) {
                if (!batch.snapshotID || openedThisRun.contains(batch.id) || batch.createdAt >= launchedAt) continue;
                const auto snapshot = snapshots->readSnapshot(*batch.snapshotID, openSnapshot);
                if (!snapshot) continue;
                const QList<OperationLog> recovered =
                    recoveredMoves(batch, *snapshot, result->reconciledLogs, overrides, language);
                if (recovered.isEmpty()) continue;
                ledger->appendAsynchronously(recovered);
                result->reconciledLogs.append(recovered);
            }
            ledger->waitForPendingAppends();
            for (const OperationBatchRecord &batch : std::as_const(running))
                result->candidates.append({batch, ledger->outcomeCounts(batch.id)});
            // Marking interrupted happens per batch on the store's thread, once it is known which ones
            // this run opened meanwhile.
            if (batchLedger) (void)batchLedger->prune(maximumOperationBatchCount);
        });
    continueIn(this, m_ledgerReconciliationWork, [this, result] { finishLedgerReconciliation(std::move(*result)); });
}

void ZavikStore::finishLedgerReconciliation(LedgerReconciliation result)
{
    verifyStoreThread("finishLedgerReconciliation");
    // The overrides as they are now: redo cut since launch must stay cut.
    mergeRecoveredLogs(result.reconciledLogs, m_logStateOverrides);
    // A batch this run opened is running for real, whatever the ledger read before it said.
    QList<InterruptedBatchCandidate> candidates;
    std::ranges::copy_if(result.candidates, std::back_inserter(candidates), [this](const auto &candidate) {
        return !m_operationBatchIDsOpenedThisRun.contains(candidate.batch.id);
    });
    if (!candidates.isEmpty()) markBatchesInterrupted(candidates);
}

void ZavikStore::markBatchesInterrupted(const QList<InterruptedBatchCandidate> &candidates)
{
    const QDateTime now = m_dependencies.now();
    const QString message =
        ZavikLocalizer::phrase(QStringLiteral("Zavik 上次在执行期间退出，本批次已标记为中断。"), m_appLanguage);
    QList<OperationBatchRecord> batches = m_operationBatches;
    for (const auto &[candidate, counts] : candidates) {
        const qint64 skipped = counts.skipped + counts.interrupted;
        auto interrupt = [&](OperationBatchRecord &batch) {
            batch.status = OperationBatchStatus::interrupted;
            batch.updatedAt = now;
            batch.completedCount = counts.completed;
            batch.failedCount = counts.failed;
            batch.skippedCount = skipped;
            batch.errorMessage = message;
        };
        const auto found = std::ranges::find(batches, candidate.id, &OperationBatchRecord::id);
        if (found != batches.end()) {
            interrupt(*found);
        } else {
            OperationBatchRecord batch = candidate;
            interrupt(batch);
            batches.prepend(batch);
        }
        if (m_operationBatchLedgerStore)
            (void)m_operationBatchLedgerStore->updateStatus(candidate.id, OperationBatchStatus::interrupted,
                                                            counts.completed, counts.failed, skipped, now);
    }
    if (batches.size() > maximumOperationBatchCount) batches.resize(maximumOperationBatchCount);
    setOperationBatches(std::move(batches));
    saveState();
    // Said as the run's own end would have said it; the launch scan's report does not take its place.
    qlonglong organized = 0;
    for (const InterruptedBatchCandidate &candidate : candidates)
        organized += organizedItemsOfBatch(candidate.batch.id);
    setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("已恢复上次退出时中断的执行 · 已完成 %d 个文件"),
                                            m_appLanguage, {organized}));
}

void ZavikStore::applyLogStateOverridesToKnownLogs()
{
    if (m_logs.isEmpty() || m_logStateOverrides.isEmpty()) return;
    QList<OperationLog> logs = m_logs;
    bool changed = false;
    for (OperationLog &log : logs)
        if (const auto found = m_logStateOverrides.constFind(log.id); found != m_logStateOverrides.cend()) {
            found->applyTo(log);
            changed = true;
        }
    if (changed) setLogs(std::move(logs));
}

void ZavikStore::mergeRecoveredLogs(const QList<OperationLog> &recovered,
                                    const QMap<QUuid, OperationLogStateOverride> &overrides)
{
    verifyStoreThread("mergeRecoveredLogs");
    QSet<QUuid> known;
    for (const OperationLog &log : m_logs)
        known.insert(log.id);
    QList<OperationLog> merged;
    for (const OperationLog &log : recovered) {
        if (known.contains(log.id)) continue;
        OperationLog added = log;
        if (const auto found = overrides.constFind(log.id); found != overrides.cend()) found->applyTo(added);
        merged.append(std::move(added));
    }
    if (merged.isEmpty()) return;
    merged.append(m_logs);
    std::ranges::stable_sort(merged, std::greater<>(), &OperationLog::createdAt);
    // Capped by class only: cut by time first, the newest logs that never ran would push completed ones out.
    trimToCapacity(merged);
    setLogs(std::move(merged));
    scheduleOperationStateSave();
}

// Applying a state file runs this once per file; starting automation must not, or it would undo the
// user's own switch on low-risk rules, which would then move files unattended.
bool ZavikStore::repairBackgroundRulePermissionsIfNeeded()
{
    verifyStoreThread("repairBackgroundRulePermissionsIfNeeded");
    if (!m_isBackgroundAutomationRunning || m_rules.isEmpty()) return false;
    const bool changed = migrateRules(*this, [](OrganizationRule &rule) {
        if (!rule.isEnabled || rule.allowsBackgroundExecution) return false;
        if (std::ranges::any_of(rule.allActionKinds(), isHighRisk)) return false;
        rule.allowsBackgroundExecution = true;
        return true;
    });
    if (changed)
        setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("已恢复低风险规则的后台执行权限"), m_appLanguage));
    return changed;
}

bool ZavikStore::migrateLegacyScreenshotPipelineFinderTagIfNeeded()
{
    verifyStoreThread("migrateLegacyScreenshotPipelineFinderTagIfNeeded");
    if (m_rules.isEmpty()) return false;
    const QSet<QString> names = everyRendering(QStringLiteral("截图 App 流水线"));
    const QSet<QString> tags = everyRendering(QStringLiteral("截图"));
    return migrateRules(*this, [&](OrganizationRule &rule) {
        const auto pipeline = screenshotPipeline(rule, names, tags);
        if (!pipeline) return false;
        bool changed = false;
        if (pipeline->isOldShape) {
            // Rename first, move second and tag last; a local tag of older versions becomes a file tag.
            RuleActionStep tagStep;
            tagStep.kind = RuleActionKind::assignFinderTag;
            tagStep.value = pipeline->tag;
            rule.actionKind = RuleActionKind::renameWithTemplate;
            rule.actionValue = screenshotRenameTemplate;
            rule.actionSteps = {rule.actionSteps[1], tagStep};
            changed = true;
        }
        // Without these the rule would pick up its own output again.
        changed = ensureNegatedCondition(rule, RuleConditionKind::finderTag, pipeline->tag) || changed;
        changed = ensureNegatedCondition(rule, RuleConditionKind::folderPathContains, pipeline->destination) || changed;
        return changed;
    });
}

bool ZavikStore::migrateLegacyScreenshotArchiveKeywordsIfNeeded()
{
    verifyStoreThread("migrateLegacyScreenshotArchiveKeywordsIfNeeded");
    if (m_rules.isEmpty()) return false;
    const QSet<QString> names = everyRendering(QStringLiteral("截图归档"));
    return migrateRules(*this, [&](OrganizationRule &rule) {
        if (!names.contains(rule.name) || rule.conditionKind != RuleConditionKind::nameContains ||
            rule.conditionValue.trimmed() != QStringLiteral("截屏") || !rule.additionalConditions.isEmpty() ||
            !rule.conditionGroups.isEmpty() || !rule.actionSteps.isEmpty() ||
            rule.actionKind != RuleActionKind::moveToFolder)
            return false;
        rule.conditionValue = BuiltInRuleDefaults::screenshotFileNameKeywords();
        return true;
    });
}

#include "store/zavik_store.h"

#include "engine/held_pipeline_steps.h"
#include "execution/organization_batch.h"
#include "execution/plan_landing.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "persistence/operation_ledger_feed.h"
#include "platform/directory_listing.h"
#include "platform/exact_path_bytes.h"
#include "store/continue_in.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrent>

#include <algorithm>
#include <mutex>

using namespace zavik;

namespace {

constexpr double executionAutomationTimeout = 30.0;
constexpr int executionAutomationOutputLimit = 4000;
constexpr int transferCrossVolumeConcurrency = 4;

ZavikStore::ExecutionResult executionResult(OrganizationResult<QList<OperationLog>> result)
{
    if (!result) return std::unexpected(ExecutionFailure(std::move(result).error()));
    return std::move(*result);
}

} // namespace

// The history behind `room` placeholder logs, to be taken by a run's logs once they are known: copying
// thousands of logs into fresh memory is the slow part, and it can happen while the run's files move.
struct ZavikStore::HistoryWithRoom {
    QList<OperationLog> source; // the history itself
    QList<OperationLog> logs;
    qsizetype room = 0;

    HistoryWithRoom() = default;
    HistoryWithRoom(const QList<OperationLog> &history, qsizetype room) : source(history), room(room)
    {
        logs.reserve(room + history.size());
        logs.fill(OperationLog(), room);
        logs.append(history);
    }

    // The run's `logs` (oldest first) ahead of the history, newest first, trimmed as trimToCapacity trims.
    QList<OperationLog> prepended(const QList<OperationLog> &runLogs) &&
    {
        const qsizetype count = runLogs.size();
        if (count > room) *this = HistoryWithRoom(source, count);
        QList<OperationLog> result = std::move(logs);
        for (qsizetype i = 0; i < count; ++i)
            result[i] = runLogs.at(count - 1 - i);
        result.remove(count, room - count);
        trimToCapacity(result);
        return result;
    }
};

namespace {

// The paths a plan touches, as suppression registers them: its source, then its destination.
QList<QUrl> planPaths(const OrganizationPlan &plan)
{
    return {plan.sourceURL, plan.destinationURL};
}

} // namespace

// What the ledger said about one hand-over, waiting for the GUI thread to take it in.
struct ZavikStore::LedgerOutcomeInbox {
    struct Outcome {
        QList<OperationLog> handedOver;
        QSet<QUuid> reported; // refusals of these set lastError
        QList<QUuid> written;
        QString errorDescription;
    };
    std::mutex lock;
    QList<Outcome> outcomes;
};

struct ZavikStore::PreparedRecording {
    OperationExecutionOrigin origin = OperationExecutionOrigin::manual;
    QList<OperationLog> logs; // with their origin and batch
    QList<OperationLog> historyBefore;
    QList<OperationLog> history;
    QSet<QUuid> alreadyInLedger; // written as their operations completed
};

// One run of `applyPreparedPlansSequentially`, carried from one plan's file work to the next.
struct ZavikStore::SequentialExecutionRun {
    QList<OrganizationPlan> plans;
    qsizetype next = 0;
    std::optional<QUuid> snapshotID;
    std::optional<QUuid> executionBatchID;
    OperationExecutionOrigin origin = OperationExecutionOrigin::manual;
    QList<OperationLog> logs;
    PlanLanding landing;
    QPromise<ExecutionResult> promise;
};

OrganizationService ZavikStore::executionService() const
{
    OrganizationService service;
    // Only a quit that has waited its time gives a copy up.
    service.fileManager =
        FileManager(m_dependencies.fileFaults)
            .abandoningCopiesWhen([abandoned = m_copiesAbandonedForQuit] { return abandoned.isCancelled(); })
            .notingPartialFilesIn(m_partialFileNotes);
    service.automationTimeout = executionAutomationTimeout;
    service.maximumAutomationOutputCharacters = executionAutomationOutputLimit;
    service.language = m_appLanguage;
    service.stepsUnderWay = m_fileStepsUnderWay;
    return service;
}

QFuture<PreparedExecutionPlans> ZavikStore::prepareExecutionPlans(const QList<OrganizationPlan> &plans,
                                                                  PlanConflictDetector::Strategy strategy)
{
    verifyStoreThread("prepareExecutionPlans");
    const OrganizationService service = executionService();
    execution::ExecutionPreparationContext context;
    context.language = m_appLanguage;
    context.now = m_dependencies.now();
    context.sourceDirectoryCreatedAt = m_dependencies.sourceDirectoryCreatedAt;
    context.pathExists = [fileManager = service.fileManager](const QString &path) {
        return fileManager.fileExists(path);
    };
    context.folderNames = [](const QString &folderPath, qsizetype lookups) -> std::optional<QSet<QByteArray>> {
        const std::optional<QByteArray> bytes = exactPathBytes(folderPath);
        return bytes ? directoryNamesIfCheaper(*bytes, lookups) : std::nullopt;
    };
    context.volumeURL = [service](const QUrl &url) { return service.volumeURL(url); };
    // Thousands of attribute reads and existence tests: none of them on the GUI thread.
    return QtConcurrent::run(&m_executionPool, [plans, strategy, context = std::move(context)] {
        return execution::prepareExecutionPlans(plans, strategy, context);
    });
}

QFuture<Persisted<OperationSnapshot>> ZavikStore::createSnapshotInBackground(const QList<OrganizationPlan> &plans)
{
    return QtConcurrent::run(&m_executionPool,
                             [snapshots = m_snapshotStore.get(), plans] { return snapshots->createSnapshot(plans); });
}

ZavikStore::ExecutionResult ZavikStore::applyExecutionPlan(const OrganizationPlan &plan,
                                                           std::optional<QUuid> snapshotID,
                                                           std::optional<QUuid> executionBatchID)
{
    verifyStoreThread("applyExecutionPlan");
    if (auto refused = execution::checkProjectProtection(plan, m_appLanguage); !refused)
        return std::unexpected(ExecutionFailure(refused.error()));
    if (plan.actionKind == RuleActionKind::assignLocalTag) return applyTagPlans({plan}, snapshotID, executionBatchID);
    // The service was made at start; its texts follow the language chosen since.
    OrganizationService organizer = m_organizer;
    organizer.language = m_appLanguage;
    return executionResult(organizer.apply(QList<OrganizationPlan>{plan}, snapshotID, executionBatchID));
}

QFuture<ZavikStore::ExecutionResult> ZavikStore::applyExecutionPlanInBackground(const OrganizationPlan &plan,
                                                                                std::optional<QUuid> snapshotID,
                                                                                std::optional<QUuid> executionBatchID)
{
    verifyStoreThread("applyExecutionPlanInBackground");
    if (auto refused = execution::checkProjectProtection(plan, m_appLanguage); !refused)
        return QtFuture::makeReadyFuture(ExecutionResult(std::unexpected(ExecutionFailure(refused.error()))));
    // Local tags live in the store, so they are applied here.
    if (plan.actionKind == RuleActionKind::assignLocalTag)
        return QtFuture::makeReadyFuture(ExecutionResult(applyTagPlans({plan}, snapshotID, executionBatchID)));
    return QtConcurrent::run(&m_executionPool, [service = executionService(), plan, snapshotID, executionBatchID] {
        return executionResult(service.apply(QList<OrganizationPlan>{plan}, snapshotID, executionBatchID));
    });
}

QFuture<ZavikStore::ExecutionResult> ZavikStore::applyPreparedPlansSequentially(
    const QList<OrganizationPlan> &plans, std::optional<QUuid> snapshotID, std::optional<QUuid> executionBatchID,
    OperationExecutionOrigin origin)
{
    verifyStoreThread("applyPreparedPlansSequentially");
    auto run = std::make_shared<SequentialExecutionRun>();
    run->plans = plans;
    run->snapshotID = snapshotID;
    run->executionBatchID = executionBatchID;
    run->origin = origin;
    QFuture<ExecutionResult> future = run->promise.future();
    run->promise.start();
    applyNextSequentialPlan(std::move(run));
    return future;
}

// Runs plans until one needs the file system, which continues here once its work is done off the GUI
// thread. Suppression is ended for every plan, also a failed one.
void ZavikStore::applyNextSequentialPlan(std::shared_ptr<SequentialExecutionRun> run)
{
    while (run->next < run->plans.size()) {
        // Each plan waits until the logs before it are in the ledger: once it has refused one, what follows
        // could not be undone from it, so the run stops there.
        if (!m_lastLedgerWrite.isFinished()) {
            continueIn(this, ledgerWritesSettled(), [this, run] { applyNextSequentialPlan(run); });
            return;
        }
        if (ledgerRefusedLogOfSequentialRun(*run)) return stopSequentialRun(*run, BatchStopCause::ledger);
        if (isQuitting()) return stopSequentialRun(*run, BatchStopCause::quit);
        const OrganizationPlan &planned = run->plans[run->next];
        if (run->landing.followsUnmadeStep(planned)) {
            const QList<OperationLog> held{execution::nothingDoneLog(
                planned, QString::fromUtf16(engine::earlierStepHoldPhrase), run->executionBatchID, m_appLanguage)};
            recordOperationLogs(held, run->origin, run->executionBatchID);
            run->logs.append(held);
            ++run->next;
            continue;
        }
        const OrganizationPlan plan = run->landing.follow(planned);
        run->landing.begin(plan);
        beginSuppressingSelfGeneratedEvents(plan);

        const auto finish = [this, run, plan, planned](ExecutionResult result) {
            if (!result && result.error().isAbandoned()) {
                // Given up as the program quits: the file is where it was, and so are those after it.
                endSuppressingSelfGeneratedEvents(planPaths(plan), {plan.sourceURL});
                stopSequentialRun(*run, BatchStopCause::quit);
                return false;
            }
            if (!result) {
                endSuppressingSelfGeneratedEvents(planPaths(plan), {plan.destinationURL});
                QList<OperationLog> unapplied{execution::failedOperationLog(
                    plan, result.error().localizedDescription(m_appLanguage), run->executionBatchID)};
                // Every plan of the batch gets its log, so its counts add up and history shows them all.
                for (qsizetype later = run->next + 1; later < run->plans.size(); ++later)
                    unapplied.append(execution::batchSkippedLog(run->plans[later], run->executionBatchID, m_appLanguage));
                recordOperationLogs(unapplied, run->origin, run->executionBatchID);
                run->promise.addResult(std::move(result));
                run->promise.finish();
                run->next = run->plans.size();
                return false;
            }
            recordOperationLogs(*result, run->origin, run->executionBatchID);
            run->landing.note(planned, *result);
            const QUrl landed = result->isEmpty() ? plan.destinationURL : result->last().destinationURL;
            endSuppressingSelfGeneratedEvents(planPaths(plan), {landed});
            run->logs.append(*result);
            ++run->next;
            return true;
        };

        if (auto refused = execution::checkProjectProtection(plan, m_appLanguage); !refused) {
            finish(std::unexpected(ExecutionFailure(refused.error())));
            return;
        }
        if (plan.actionKind == RuleActionKind::assignLocalTag) {
            finish(applyTagPlans({plan}, run->snapshotID, run->executionBatchID));
            continue;
        }
        continueIn(this,
                   QtConcurrent::run(&m_executionPool,
                                     [service = executionService(), plan, snapshotID = run->snapshotID,
                                      executionBatchID = run->executionBatchID] {
                                         return executionResult(service.apply(QList<OrganizationPlan>{plan}, snapshotID,
                                                                              executionBatchID));
                                     }),
                   [this, run, finish](ExecutionResult result) {
                       if (finish(std::move(result))) applyNextSequentialPlan(run);
                   });
        return;
    }
    run->promise.addResult(ExecutionResult(run->logs));
    run->promise.finish();
}

bool ZavikStore::ledgerRefusedLogOfSequentialRun(const SequentialExecutionRun &run)
{
    if (run.executionBatchID) return ledgerRefusedLogOfBatch(*run.executionBatchID);
    if (takeLedgerOutcomes()) scheduleOperationStateSave();
    return std::ranges::any_of(m_pendingLedgerLogs, [&run](const OperationLog &pending) {
        return std::ranges::find(run.logs, pending.id, &OperationLog::id) != run.logs.cend();
    });
}

// The plans not run get a log saying why; the result holds every log, so callers count them all. The batch
// is closed as stopped whatever a later hand-over of the refused log does.
void ZavikStore::stopSequentialRun(SequentialExecutionRun &run, BatchStopCause cause)
{
    const QList<OperationLog> stopped =
        recordBatchStopped(run.plans.mid(run.next), cause, run.executionBatchID, run.origin);
    run.next = run.plans.size();
    run.promise.addResult(ExecutionResult(run.logs + stopped));
    run.promise.finish();
}

QFuture<ZavikStore::ExecutionResult> ZavikStore::applyTransfers(const QList<OrganizationPlan> &plans,
                                                                std::optional<QUuid> snapshotID,
                                                                std::optional<QUuid> executionBatchID,
                                                                OperationExecutionOrigin origin)
{
    verifyStoreThread("applyTransfers");
    struct Transferred {
        OrganizationBatchApplyResult result;
        // Shared with the future's own copy of this result, which the continuation cannot move from: the
        // continuation takes the histories out of it, so that the future does not hold the history this
        // recording replaces and free it later on the GUI thread.
        std::shared_ptr<PreparedRecording> recording;
        QStringList begunPaths;
        QStringList landedPaths;
        std::optional<BatchStopCause> stoppedFor; // what ended the batch before its end
    };
    // What follows the file work is put together on the worker as well: thousands of logs copied into
    // the history on the GUI thread would stall it. So are the suppression keys, held before the work.
    return continueIn(
        this,
        QtConcurrent::run(&m_executionPool,
                          [service = executionService(), plans, snapshotID, executionBatchID, origin, history = m_logs,
                           ledger = m_operationLedgerStore.get(), ledgerStop = batchStop(BatchStopCause::ledger),
                           quitStop = batchStop(BatchStopCause::quit), quitting = m_quitting,
                           store = QPointer<ZavikStore>(this), storeThread = thread()]() mutable {
                              Transferred done;
                              // Each move's log goes to the ledger as the move completes: a process killed
                              // half-way through the batch loses at most the logs of the moves under way.
                              OperationLedgerFeed feed(*ledger);
                              service.logCompleted = [&feed, origin](const OperationLog &log) {
                                  OperationLog recorded = log;
                                  recorded.executionOrigin = origin;
                                  feed.add(std::move(recorded));
                              };
                              // Files moved while the ledger refuses their logs could not be undone from
                              // it: the batch stops once it has refused one. Quitting stops it too, once
                              // the files under way are done.
                              std::mutex stopLock;
                              service.stopBefore = [&]() -> std::optional<OrganizationBatchStop> {
                                  const std::lock_guard guard(stopLock);
                                  if (!done.stoppedFor && feed.hasRefused()) done.stoppedFor = BatchStopCause::ledger;
                                  if (!done.stoppedFor && quitting.isCancelled()) done.stoppedFor = BatchStopCause::quit;
                                  if (!done.stoppedFor) return std::nullopt;
                                  return *done.stoppedFor == BatchStopCause::ledger ? ledgerStop : quitStop;
                              };
                              // One log per plan at most.
                              QFuture<HistoryWithRoom> copied = QtConcurrent::run(
                                  [history, room = plans.size()] { return HistoryWithRoom(history, room); });
                              done.begunPaths = selfGeneratedPlanPaths(plans);
                              holdSelfGeneratedEventPathsFromWorker(store, storeThread, done.begunPaths);
                              done.result = service.applyWithVolumeStrategy(plans, snapshotID, executionBatchID,
                                                                            transferCrossVolumeConcurrency);
                              HistoryWithRoom spaced = copied.takeResult();
                              done.recording = std::make_shared<PreparedRecording>(
                                  prepareRecording(done.result.logs, origin, executionBatchID, &spaced));
                              done.recording->alreadyInLedger = feed.finish();
                              // Transfer plans have distinct sources, so one landing per source.
                              QHash<QString, QUrl> landedBySource;
                              for (const OperationLog &log : std::as_const(done.result.logs))
                                  if (log.outcome == OperationLogOutcome::completed)
                                      landedBySource.insert(selfGeneratedOperationPath(log.sourceURL),
                                                            log.destinationURL);
                              done.landedPaths = landedSelfGeneratedPlanPaths(plans, landedBySource);
                              return done;
                          }),
        [this, executionBatchID](Transferred done) -> ExecutionResult {
            recordPreparedOperationLogs(std::move(*done.recording));
            if (done.stoppedFor && executionBatchID) noteBatchStopped(*executionBatchID, *done.stoppedFor);
            endSuppressingSelfGeneratedEventPaths(done.begunPaths, done.landedPaths);
            if (done.result.error) return std::unexpected(ExecutionFailure(*done.result.error));
            return done.result.logs;
        });
}

void ZavikStore::recordOperationLogs(const QList<OperationLog> &logs, OperationExecutionOrigin origin,
                                     std::optional<QUuid> executionBatchID)
{
    verifyStoreThread("recordOperationLogs");
    if (logs.isEmpty()) return;
    recordPreparedOperationLogs(prepareRecording(logs, origin, executionBatchID, nullptr));
}

ZavikStore::PreparedRecording ZavikStore::prepareRecording(const QList<OperationLog> &logs,
                                                           OperationExecutionOrigin origin,
                                                           std::optional<QUuid> executionBatchID,
                                                           HistoryWithRoom *history)
{
    PreparedRecording recording;
    recording.origin = origin;
    recording.logs = logs;
    for (OperationLog &log : recording.logs) {
        log.executionOrigin = origin;
        if (!log.executionBatchID) log.executionBatchID = executionBatchID;
    }
    if (!history) return recording; // put together where it is recorded
    recording.historyBefore = history->source;
    recording.history = std::move(*history).prepended(recording.logs);
    return recording;
}

void ZavikStore::recordPreparedOperationLogs(PreparedRecording recording)
{
    verifyStoreThread("recordPreparedOperationLogs");
    if (recording.logs.isEmpty()) return;
    // Put together from another history (or none at all): once more from the current one.
    if (recording.historyBefore.isEmpty() || !m_logs.isSharedWith(recording.historyBefore))
        recording.history = HistoryWithRoom(m_logs, recording.logs.size()).prepended(recording.logs);
    recording.historyBefore = {};
    tallyBatchLogOutcomes(recording.logs);
    setLogsRecordedOnTop(std::move(recording.history), recording.logs.size());

    const QList<OperationLog> completed = completedLogs(recording.logs);
    reportLostTags(completed);
    reconcileLocalTagAssignments(completed);
    reconcileMonitoredFilesAfterOperationLogs(completed);
    // After the files are asked for again: the list waits for them, while the ledger has time.
    if (recording.alreadyInLedger.isEmpty()) {
        writeToLedger(recording.logs, true);
    } else {
        QList<OperationLog> unwritten = recording.logs;
        unwritten.removeIf([&](const OperationLog &log) { return recording.alreadyInLedger.contains(log.id); });
        writeToLedger(unwritten, true);
    }
    scheduleOperationStateSave();
    if (recording.origin == OperationExecutionOrigin::background && !completed.isEmpty())
        Q_EMIT backgroundLogsRecorded(completed);
}

void ZavikStore::reportLostTags(const QList<OperationLog> &logs)
{
    qsizetype count = 0;
    QUuid batch;
    for (const OperationLog &log : logs)
        if (log.lostTags) {
            ++count;
            batch = log.executionBatchID.value_or(QUuid());
        }
    if (count == 0) return;
    // One message per batch, its count growing as a run's files are recorded one by one.
    qsizetype &total = m_lostTagFileCounts[batch];
    total += count;
    setLastError(ZavikLocalizer::phrase(QStringLiteral("%d 个文件的标签未能随文件保留：目标位置无法存放标签"),
                                        m_appLanguage, {qlonglong(total)}));
}

std::expected<void, ExecutionVerificationError> ZavikStore::verifyExecutionOutcome(const OrganizationPlan &plan,
                                                                                   const QList<OperationLog> &logs) const
{
    verifyStoreThread("verifyExecutionOutcome");
    return execution::verifyExecutionOutcome(plan, logs, m_tags, m_fileTagAssignments, m_organizer.fileManager,
                                             m_appLanguage);
}

void ZavikStore::amendOperationLogs(const QList<OperationLog> &logs)
{
    verifyStoreThread("amendOperationLogs");
    if (logs.isEmpty()) return;
    QHash<QUuid, OperationLog> amended;
    for (const OperationLog &log : logs)
        amended.insert(log.id, log);
    QList<OperationLog> history = m_logs;
    for (OperationLog &log : history) {
        if (const auto found = amended.constFind(log.id); found != amended.cend()) {
            log = *found;
            amended.erase(found); // only the first entry of an identifier is replaced
        }
    }
    tallyBatchLogOutcomes(logs);
    setLogs(std::move(history));
    // Queued behind the first write of the same logs, so the amended row replaces it.
    writeToLedger(logs, true);
    m_historicalMetricsCache.reset();
    scheduleOperationStateSave();
}

void ZavikStore::writeToLedger(const QList<OperationLog> &logs, bool reportFailures)
{
    QHash<QUuid, qsizetype> handedOverIDs; // by position in `logs`
    for (qsizetype i = 0; i < logs.size(); ++i)
        handedOverIDs.insert(logs.at(i).id, i);
    // A newer version of a waiting log takes its place at once, so that a hand-over made before this one's
    // outcome is known carries the newer version too.
    for (OperationLog &pending : m_pendingLedgerLogs)
        if (const auto newer = handedOverIDs.constFind(pending.id); newer != handedOverIDs.cend())
            pending = logs.at(*newer);
    // Logs still waiting for the ledger go along with every hand-over; a newer version of a log wins.
    QList<OperationLog> handedOver;
    for (const OperationLog &pending : std::as_const(m_pendingLedgerLogs))
        if (!handedOverIDs.contains(pending.id)) handedOver.append(pending);
    handedOver.append(logs);
    if (handedOver.isEmpty()) return;
    if (!m_ledgerOutcomes) m_ledgerOutcomes = std::make_shared<LedgerOutcomeInbox>();
    QSet<QUuid> reported;
    if (reportFailures)
        for (const OperationLog &log : logs)
            reported.insert(log.id);
    // Hand-overs are written in order, so the newest one's end says every earlier one has ended too.
    auto settled = std::make_shared<QPromise<void>>();
    settled->start();
    m_lastLedgerWrite = settled->future();
    // Sealing costs about a tenth of a millisecond per log: thousands of logs would stall the GUI thread.
    m_ledgerHandOff.start([ledger = m_operationLedgerStore.get(), handedOver, reported, inbox = m_ledgerOutcomes,
                           store = QPointer<ZavikStore>(this), settled] {
        auto errorDescription = std::make_shared<QString>();
        auto errorLock = std::make_shared<std::mutex>();
        ledger->appendAsynchronously(
            handedOver,
            [errorDescription, errorLock](const PersistenceError &error) {
                const std::lock_guard guard(*errorLock);
                *errorDescription = error.description();
            },
            [handedOver, reported, inbox, store, errorDescription, errorLock, settled](const QList<QUuid> &written) {
                {
                    const std::lock_guard guard(*errorLock);
                    const std::lock_guard inboxGuard(inbox->lock);
                    inbox->outcomes.append({handedOver, reported, written, *errorDescription});
                }
                settled->finish();
                // The store is only looked at on its own thread.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [store] {
                        if (store && store->takeLedgerOutcomes()) store->scheduleOperationStateSave();
                    },
                    Qt::QueuedConnection);
            });
    });
}

QString ZavikStore::ledgerStoppedReason() const
{
    return ZavikLocalizer::phrase(QStringLiteral("操作日志账本无法记录，已停止执行"), m_appLanguage);
}

QString ZavikStore::quitStoppedReason() const
{
    return ZavikLocalizer::phrase(QStringLiteral("Zavik 退出时中断了本批次。"), m_appLanguage);
}

// A file the ledger refused leaves the plans after it skipped; quitting leaves them interrupted, as a
// cancelled run does.
OrganizationBatchStop ZavikStore::batchStop(BatchStopCause cause) const
{
    if (cause == BatchStopCause::ledger) return {OperationLogOutcome::skipped, ledgerStoppedReason()};
    return {OperationLogOutcome::interrupted,
            ZavikLocalizer::phrase(QStringLiteral("已中断，未开始执行"), m_appLanguage)};
}

QList<OperationLog> ZavikStore::recordBatchStopped(const QList<OrganizationPlan> &notBegun, BatchStopCause cause,
                                                  std::optional<QUuid> executionBatchID,
                                                  OperationExecutionOrigin origin)
{
    const OrganizationBatchStop stop = batchStop(cause);
    QList<OperationLog> stopped;
    stopped.reserve(notBegun.size());
    for (const OrganizationPlan &plan : notBegun)
        stopped.append(execution::batchStoppedLog(plan, stop, executionBatchID, m_appLanguage));
    recordOperationLogs(stopped, origin, executionBatchID);
    if (executionBatchID) noteBatchStopped(*executionBatchID, cause);
    return stopped;
}

void ZavikStore::noteBatchStopped(const QUuid &executionBatchID, BatchStopCause cause)
{
    (cause == BatchStopCause::ledger ? m_batchesStoppedForLedger : m_batchesStoppedForQuit).insert(executionBatchID);
}

bool ZavikStore::ledgerRefusedLogOfBatch(const QUuid &executionBatchID)
{
    verifyStoreThread("ledgerRefusedLogOfBatch");
    // The outcomes may still wait in the inbox for their turn on this thread.
    if (takeLedgerOutcomes()) scheduleOperationStateSave();
    if (m_batchesStoppedForLedger.contains(executionBatchID)) return true;
    return std::ranges::any_of(m_pendingLedgerLogs, [&executionBatchID](const OperationLog &log) {
        return log.executionBatchID == executionBatchID;
    });
}

bool ZavikStore::takeLedgerOutcomes()
{
    verifyStoreThread("takeLedgerOutcomes");
    if (!m_ledgerOutcomes) return false;
    QList<LedgerOutcomeInbox::Outcome> outcomes;
    {
        const std::lock_guard guard(m_ledgerOutcomes->lock);
        outcomes.swap(m_ledgerOutcomes->outcomes);
    }
    bool changed = false;
    for (const auto &outcome : std::as_const(outcomes)) {
        const QSet<QUuid> written(outcome.written.cbegin(), outcome.written.cend());
        for (const OperationLog &log : outcome.handedOver) {
            const auto pending = std::ranges::find(m_pendingLedgerLogs, log.id, &OperationLog::id);
            if (written.contains(log.id)) {
                if (pending == m_pendingLedgerLogs.end()) continue;
                m_pendingLedgerLogs.erase(pending);
                changed = true;
                continue;
            }
            if (pending == m_pendingLedgerLogs.end()) {
                m_pendingLedgerLogs.append(log);
                changed = true;
            } else if (!(*pending == log)) {
                *pending = log;
                changed = true;
            }
            if (outcome.reported.contains(log.id))
                setLastError(ZavikLocalizer::phrase(QStringLiteral("无法保存操作日志账本：%@"), m_appLanguage,
                                                    {outcome.errorDescription}));
        }
    }
    return changed;
}

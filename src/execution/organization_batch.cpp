/*
 * Applies lists of plans and turns every outcome into a log, in plan order.
 * applyWithVolumeStrategy either walks the list one by one or, for two or more file transfers that
 * pass the path check, hands it to applyPartitionedByVolume, which runs cross-volume plans beside
 * one in-order worker for the rest. Both begin no further plan once a failure or a stop is known,
 * and log the ones not begun as skipped or stopped. The workers share one
 * OrganizationBatchApplyState, whose result is taken only after the pool has finished.
 */
#include "execution/organization_batch.h"

#include "execution/organization_service.h"
#include "model/canonical_text.h"
#include "model/hashed_path.h"
#include "model/standardized_path.h"
#include "platform/file_metadata.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QThreadPool>

#include <algorithm>

namespace zavik::execution {

// Kinds not listed, such as permanent deletion, tags and scripts, give false, and a single one of
// them keeps applyWithVolumeStrategy on its one-by-one path.
bool isFileTransfer(RuleActionKind kind)
{
    switch (kind) {
    case RuleActionKind::moveToFolder:
    case RuleActionKind::copyToFolder:
    case RuleActionKind::archiveToFolder:
    case RuleActionKind::renameWithDate:
    case RuleActionKind::renameWithTemplate:
    case RuleActionKind::compressToArchive:
    case RuleActionKind::moveToTrash:
        return true;
    default:
        return false;
    }
}

bool isTagAction(RuleActionKind kind)
{
    return kind == RuleActionKind::assignLocalTag || kind == RuleActionKind::assignFinderTag;
}

bool hasNonTransferActions(const QList<OrganizationPlan> &plans)
{
    return std::any_of(plans.cbegin(), plans.cend(),
                       [](const OrganizationPlan &plan) { return !isFileTransfer(plan.actionKind); });
}

// Compares each plan with those before it and gives false for a repeated source, a repeated
// destination, or a source that is an earlier destination. With a→b followed by b→c, the second
// source b is already among the destinations, so the result is false. An empty list gives true.
bool pathsAreIndependent(const QList<OrganizationPlan> &plans)
{
    // Each path is hashed once for its three lookups and two insertions.
    QSet<HashedPath> sources;
    QSet<HashedPath> destinations;
    sources.reserve(plans.size());
    destinations.reserve(plans.size());
    for (const OrganizationPlan &plan : plans) {
        const HashedPath source(canonicalText(standardizedPath(plan.sourceURL)));
        const HashedPath destination(canonicalText(standardizedPath(plan.destinationURL)));
        if (sources.contains(source) || destinations.contains(source) || destinations.contains(destination))
            return false;
        // Inserted only after the lookups, so a plan whose destination equals its own source does
        // not clash with itself.
        sources.insert(source);
        destinations.insert(destination);
    }
    return true;
}

// Sorts plans into transfers and tags, keeping the input order within each list. A clash of paths,
// a kind that is neither, or tags alone returns a default route, dropping whatever was sorted so
// far. One move and one tag on an unrelated file give transfersThenTags; a move a→b followed by a
// tag on b is turned down by the path check. An empty list gives the transfers kind with no plans.
OrganizationExecutionRoute executionRoute(const QList<OrganizationPlan> &plans)
{
    using Kind = OrganizationExecutionRoute::Kind;
    if (!pathsAreIndependent(plans)) return {};
    OrganizationExecutionRoute route;
    for (const OrganizationPlan &plan : plans) {
        if (isTagAction(plan.actionKind))
            route.tagPlans.append(plan);
        else if (isFileTransfer(plan.actionKind))
            route.transferPlans.append(plan);
        else
            return {};
    }
    if (route.tagPlans.isEmpty()) route.kind = Kind::transfers;
    else if (!route.transferPlans.isEmpty()) route.kind = Kind::transfersThenTags;
    else return {};
    return route;
}

// The common base of a log: a new id, the current time in UTC, the planned paths, and neither undo
// nor redo. It starts out as completed, so a caller logging anything else must overwrite the
// outcome.
OperationLog planOperationLog(const OrganizationPlan &plan, std::optional<QUuid> executionBatchID)
{
    OperationLog log;
    log.id = QUuid::createUuid();
    log.createdAt = QDateTime::currentDateTimeUtc();
    log.sourceURL = plan.sourceURL;
    log.destinationURL = plan.destinationURL;
    log.canUndo = false;
    log.canRedo = false;
    log.executionBatchID = executionBatchID;
    if (plan.rule) {
        log.ruleID = plan.rule->id;
        log.ruleName = plan.rule->name;
    }
    log.actionKind = plan.actionKind;
    // The plan's own value wins, then its rule's, else none. The rule's value is wrapped so that
    // both branches of the inner choice share a type with std::nullopt.
    log.actionValue = plan.actionValue ? plan.actionValue
                      : plan.rule      ? std::optional<QString>(plan.rule->actionValue)
                                       : std::nullopt;
    log.executionOrigin = OperationExecutionOrigin::manual;
    log.byteSize = plan.file.byteSize;
    log.outcome = OperationLogOutcome::completed;
    return log;
}

// Undo and redo stay false from the base log, since there is no applied change to reverse. The
// destination is the planned one, not a place the file has reached.
OperationLog unappliedOperationLog(const OrganizationPlan &plan, OperationLogOutcome outcome, const QString &summary,
                                   const QString &errorMessage, std::optional<QUuid> executionBatchID)
{
    OperationLog log = planOperationLog(plan, executionBatchID);
    log.summary = summary;
    log.outcome = outcome;
    log.errorMessage = errorMessage;
    return log;
}

OperationLog batchFailedLog(const OrganizationPlan &plan, const OrganizationFailure &error,
                            std::optional<QUuid> executionBatchID, ZavikLanguage language)
{
    return unappliedOperationLog(plan, OperationLogOutcome::failed,
                                 OrganizationService::summary(plan, plan.destinationURL, language),
                                 error.localizedDescription(language), executionBatchID);
}

OperationLog batchSkippedLog(const OrganizationPlan &plan, std::optional<QUuid> executionBatchID,
                             ZavikLanguage language)
{
    return unappliedOperationLog(
        plan, OperationLogOutcome::skipped, OrganizationService::summary(plan, plan.destinationURL, language),
        OrganizationService::localizedFormat(QStringLiteral("同批次中较早的文件失败，已停止执行"), {}, language),
        executionBatchID);
}

OperationLog batchStoppedLog(const OrganizationPlan &plan, const OrganizationBatchStop &stop,
                             std::optional<QUuid> executionBatchID, ZavikLanguage language)
{
    // The stop's reason goes in as it stands, so it must already be in the wanted language;
    // nothingDoneLog, in contrast, translates its phrase.
    return unappliedOperationLog(plan, stop.outcome,
                                 OrganizationService::summary(plan, plan.destinationURL, language), stop.reason,
                                 executionBatchID);
}

OperationLog nothingDoneLog(const OrganizationPlan &plan, const QString &reasonPhrase,
                            std::optional<QUuid> executionBatchID, ZavikLanguage language)
{
    return unappliedOperationLog(plan, OperationLogOutcome::skipped,
                                 OrganizationService::summary(plan, plan.destinationURL, language),
                                 OrganizationService::localizedFormat(reasonPhrase, {}, language), executionBatchID);
}

} // namespace zavik::execution

namespace {

using zavik::execution::batchFailedLog;
using zavik::execution::batchSkippedLog;
using zavik::execution::batchStoppedLog;

// The slots and errors of one split run, shared by its workers. The lock is never held while a file
// operation runs.
class OrganizationBatchApplyState {
public:
    // `count` must be the number of plans, since every later position indexes this list. All slots
    // start empty.
    explicit OrganizationBatchApplyState(qsizetype count) : m_logs(count) {}

    // True after a failure or a stop. The answer holds only for that moment: plans already running
    // on other threads go on and still record their own result.
    bool hasFailed() const
    {
        QMutexLocker locker(&m_lock);
        return m_firstError.has_value() || m_stop.has_value();
    }
    void stop(const OrganizationBatchStop &stop)
    {
        QMutexLocker locker(&m_lock);
        // Several workers may each meet a stop; the first is kept, so all the stopped plans share
        // one outcome and reason.
        if (!m_stop) m_stop = stop;
    }
    void record(OperationLog log, qsizetype at)
    {
        QMutexLocker locker(&m_lock);
        m_logs[at] = std::move(log);
    }
    void record(const OrganizationFailure &error, qsizetype at)
    {
        QMutexLocker locker(&m_lock);
        m_errors.insert(at, error);
        // Plans running side by side can each fail, and each keeps its own error by position. The
        // batch's error is the first one recorded, not the one lowest in the list: if plan 5 fails
        // before plan 2, it is plan 5's.
        if (!m_firstError) m_firstError = error;
    }

    // Every plan's log by position: its own, a failed one for an error, else skipped after a failure. The
    // logs are moved out: thousands of them are not copied once more.
    OrganizationBatchApplyResult takeResult(const QList<OrganizationPlan> &plans, std::optional<QUuid> executionBatchID,
                                            ZavikLanguage language)
    {
        QMutexLocker locker(&m_lock);
        OrganizationBatchApplyResult result;
        result.logs.reserve(plans.size());
        for (qsizetype index = 0; index < plans.size(); ++index) {
            // The order of these tests matters. With plan 0 done, plan 1 failed and plans 2 and 3
            // not begun, the logs are completed, failed, skipped, skipped. A failure outranks a
            // stop for plans without a result. A worker leaves a slot without log or error only
            // after a failure or stop was recorded, so every plan gets a log. Call this once, as
            // the slots are emptied.
            if (m_logs[index]) result.logs.append(std::move(*m_logs[index]));
            else if (auto error = m_errors.constFind(index); error != m_errors.cend())
                result.logs.append(batchFailedLog(plans[index], *error, executionBatchID, language));
            else if (m_firstError) result.logs.append(batchSkippedLog(plans[index], executionBatchID, language));
            else if (m_stop) result.logs.append(batchStoppedLog(plans[index], *m_stop, executionBatchID, language));
        }
        // Stays empty when the batch was only stopped.
        result.error = m_firstError;
        return result;
    }

private:
    // Guards all the members below; mutable so that the const hasFailed() can lock it.
    mutable QMutex m_lock;
    QList<std::optional<OperationLog>> m_logs;
    QHash<qsizetype, OrganizationFailure> m_errors;
    std::optional<OrganizationFailure> m_firstError;
    std::optional<OrganizationBatchStop> m_stop;
};

} // namespace

// Ends at the first error and returns only that, without the logs of plans already applied.
// Callers that need a log for every plan use applyWithVolumeStrategy.
OrganizationResult<QList<OperationLog>> OrganizationService::apply(const QList<OrganizationPlan> &plans,
                                                                   std::optional<QUuid> snapshotID,
                                                                   std::optional<QUuid> executionBatchID) const
{
    QList<OperationLog> logs;
    logs.reserve(plans.size());
    for (const OrganizationPlan &plan : plans) {
        auto log = apply(plan, snapshotID, executionBatchID);
        if (!log) return std::unexpected(log.error());
        logs.append(std::move(*log));
    }
    return logs;
}

// A file whose copy was given up as the batch stops is where it was: it is logged as one the batch stopped
// before, not as a failure.
std::optional<OrganizationBatchStop> OrganizationService::abandonedStop(const OrganizationFailure &error) const
{
    // Asks stopBefore again to learn the stop's outcome and reason. With no stop given, the caller
    // treats the error as an ordinary failure.
    if (!error.isAbandoned() || !stopBefore) return std::nullopt;
    return stopBefore();
}

OrganizationBatchApplyResult OrganizationService::applyWithVolumeStrategy(const QList<OrganizationPlan> &plans,
                                                                          std::optional<QUuid> snapshotID,
                                                                          std::optional<QUuid> executionBatchID,
                                                                          int crossVolumeConcurrency) const
{
    if (plans.size() >= 2 && !zavik::execution::hasNonTransferActions(plans) &&
        zavik::execution::pathsAreIndependent(plans))
        return applyPartitionedByVolume(plans, snapshotID, executionBatchID, crossVolumeConcurrency);

    // One by one: each pass of the loop appends exactly one log, so logs and plans match by
    // position.
    OrganizationBatchApplyResult result;
    result.logs.reserve(plans.size());
    std::optional<OrganizationBatchStop> stop;
    for (const OrganizationPlan &plan : plans) {
        if (result.error) {
            result.logs.append(batchSkippedLog(plan, executionBatchID, language));
            continue;
        }
        // Asked before each plan until it gives a stop, which is then kept for all the remaining
        // plans.
        if (!stop && stopBefore) stop = stopBefore();
        if (stop) {
            result.logs.append(batchStoppedLog(plan, *stop, executionBatchID, language));
            continue;
        }
        auto log = apply(plan, snapshotID, executionBatchID);
        if (log) {
            // Must precede the move in the next line, which leaves the log's contents unspecified.
            if (logCompleted) logCompleted(*log);
            result.logs.append(std::move(*log));
        } else if ((stop = abandonedStop(log.error()))) {
            // The condition above has also set `stop`, so the following plans are logged as
            // stopped and none of them is applied.
            result.logs.append(batchStoppedLog(plan, *stop, executionBatchID, language));
        } else {
            result.logs.append(batchFailedLog(plan, log.error(), executionBatchID, language));
            result.error = log.error();
        }
    }
    return result;
}

OrganizationBatchApplyResult OrganizationService::applyPartitionedByVolume(const QList<OrganizationPlan> &plans,
                                                                           std::optional<QUuid> snapshotID,
                                                                           std::optional<QUuid> executionBatchID,
                                                                           int crossVolumeConcurrency) const
{
    // Positions are kept instead of plans, so results return to input order. Plans 0 and 2 on the
    // same volume and plan 1 across volumes give [0, 2] and [1]. Any relationship other than
    // crossVolume goes to the in-order worker.
    QList<qsizetype> sameVolume;
    QList<qsizetype> crossVolume;
    for (qsizetype index = 0; index < plans.size(); ++index)
        (plans[index].volumeRelationship == OrganizationPlanVolumeRelationship::crossVolume ? crossVolume
                                                                                            : sameVolume)
            .append(index);

    OrganizationBatchApplyState state(plans.size());
    // At least one slot: with a limit of 0, each cross-volume task would wait for a slot for ever
    // and waitForDone would not return.
    const int crossLimit = std::max(crossVolumeConcurrency, 1);
    QSemaphore crossSlots(crossLimit);
    // Runs one plan unless a failure was recorded first; false when this plan failed.
    const auto run = [&](qsizetype index) {
        if (state.hasFailed()) return false;
        // Runs on pool threads without the state's lock. stopBefore, logCompleted and
        // batchFailureRecorded can therefore be called by several workers at once and must cope
        // with that.
        if (const std::optional<OrganizationBatchStop> stop = stopBefore ? stopBefore() : std::nullopt) {
            state.stop(*stop);
            return false;
        }
        auto log = apply(plans[index], snapshotID, executionBatchID);
        if (log) {
            if (logCompleted) logCompleted(*log);
            state.record(std::move(*log), index);
            return true;
        }
        if (const std::optional<OrganizationBatchStop> stop = abandonedStop(log.error())) {
            state.stop(*stop);
            return false;
        }
        state.record(log.error(), index);
        // Called after the error is recorded, so by then no worker that checks hasFailed() begins
        // another plan.
        if (batchFailureRecorded) batchFailureRecorded(index);
        return false;
    };

    // A pool of its own, so that waitForDone waits for this batch's tasks and no others.
    QThreadPool pool;
    // One thread for the in-order worker beside the cross-volume ones; the semaphore keeps the latter to
    // their limit even once the in-order worker's thread is free.
    pool.setMaxThreadCount(crossLimit + (sameVolume.isEmpty() ? 0 : 1));
    if (!sameVolume.isEmpty())
        pool.start([&] {
            // Ends at the first plan that fails or is not begun; the positions left over are
            // filled in by takeResult.
            for (qsizetype index : std::as_const(sameVolume))
                if (!run(index)) return;
        });
    // One task for each plan, with `index` captured by value because the loop variable changes
    // while tasks wait. After a failure or stop the queued tasks still run, but return without
    // applying their plan.
    for (qsizetype index : std::as_const(crossVolume))
        pool.start([&, index] {
            crossSlots.acquire();
            run(index);
            crossSlots.release();
        });
    // Needed before the result is taken: the tasks use this function's locals by reference and are
    // still filling the slots.
    pool.waitForDone();
    return state.takeResult(plans, executionBatchID, language);
}

// Climbs from the path to its nearest existing ancestor, so a destination not yet created can be
// placed too. For /Volumes/Disk/new/a.txt with only /Volumes/Disk present, two steps up reach the
// folder whose volume is returned.
std::optional<QUrl> OrganizationService::volumeURL(const QUrl &forExistingAncestorOf) const
{
    QString path = zavik::standardizedPath(forExistingAncestorOf);
    for (;;) {
        if (fileManager.fileExists(path)) {
            const std::optional<QString> volume = zavik::mountedVolume(path);
            if (!volume) return std::nullopt;
            return QUrl::fromLocalFile(*volume);
        }
        const QString parent = QDir::cleanPath(path + QStringLiteral("/.."));
        // Going up no longer changes the path at the root, which ends the loop with no volume.
        if (parent == path) return std::nullopt;
        path = parent;
    }
}

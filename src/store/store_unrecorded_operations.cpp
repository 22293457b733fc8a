#include "store/zavik_store.h"

#include "engine/action_kind_groups.h"
#include "execution/execution_verification.h"
#include "model/zavik_localizer.h"
#include "store/continue_in.h"

#include <QtConcurrent/QtConcurrent>

using namespace zavik;

namespace {

// An operation that left a file somewhere else, or a new one, and that undo knows how to take back.
bool placesFile(const OperationLog &log)
{
    return log.outcome == OperationLogOutcome::completed && log.canUndo &&
           (engine::isRelocating(log.actionKind) || engine::isFilePlacing(log.actionKind));
}

// Where each file went back to, in order; a failure where one could not.
QList<OrganizationResult<QUrl>> undoEach(const OrganizationService &service, const QList<OperationLog> &logs)
{
    QList<OrganizationResult<QUrl>> results;
    for (const OperationLog &log : logs)
        results.append(service.undo(log));
    return results;
}

// The move from where the file had gone to where it is again, as the file list takes it in.
OperationLog wayBack(OperationLog log, const QUrl &restored)
{
    log.actionKind = RuleActionKind::moveToFolder;
    log.sourceURL = log.destinationURL;
    log.destinationURL = restored;
    return log;
}

} // namespace

// Nothing stays moved without a record that outlives the process: a file whose log only waits in memory
// (and in a state file a full disk may not take either) would, after a crash or a restart, lie where it
// went with nothing to undo it by. So it goes back where it was, and its log says so.
QFuture<QList<OperationLog>> ZavikStore::putBackUnrecordedOperations(const QUuid &executionBatchID)
{
    verifyStoreThread("putBackUnrecordedOperations");
    if (takeLedgerOutcomes()) scheduleOperationStateSave();
    QList<OperationLog> unrecorded;
    for (const OperationLog &pending : std::as_const(m_pendingLedgerLogs))
        if (pending.executionBatchID == executionBatchID && placesFile(pending)) unrecorded.append(pending);
    if (unrecorded.isEmpty()) return QtFuture::makeReadyFuture(QList<OperationLog>());
    // The batch stays stopped for the ledger even if the ledger takes the amended logs after all.
    m_batchesStoppedForLedger.insert(executionBatchID);

    QList<QUrl> touched;
    for (const OperationLog &log : std::as_const(unrecorded))
        touched << log.sourceURL << log.destinationURL;
    beginSuppressingSelfGeneratedEvents(touched);
    const auto undone = QtConcurrent::run(
        &m_executionPool, [service = executionService(), unrecorded] { return undoEach(service, unrecorded); });
    return continueIn(this, undone, [this, unrecorded, touched](const QList<OrganizationResult<QUrl>> &results) {
        const QString reason =
            ZavikLocalizer::phrase(QStringLiteral("操作日志账本无法记录此文件，已将其放回原处"), m_appLanguage);
        QList<OperationLog> wentBack;
        QList<OperationLog> movedBack;
        QList<QUrl> restored;
        for (qsizetype i = 0; i < unrecorded.size(); ++i) {
            // One that cannot go back stays where it went, its log still waiting for the ledger.
            if (!results.at(i)) continue;
            const OperationLog &log = unrecorded.at(i);
            movedBack.append(wayBack(log, *results.at(i)));
            restored.append(*results.at(i));
            if (engine::isRelocating(log.actionKind)) migrateLocalTagAssignments(log.destinationURL, *results.at(i));
            // Its old name may have been taken meanwhile: the log names where the file is now, as an undo's does.
            wentBack.append(log);
            wentBack.last().sourceURL = *results.at(i);
        }
        const QList<OperationLog> putBack = execution::amendedOperationLogs(std::move(wentBack), reason);
        endSuppressingSelfGeneratedEvents(touched, restored);
        amendOperationLogs(putBack);
        // The file list follows each file back as it followed it there.
        reconcileMonitoredFilesAfterOperationLogs(movedBack);
        return putBack;
    });
}

// The logs of a run with those put back in place of the originals.
QList<OperationLog> ZavikStore::withPutBackLogs(QList<OperationLog> logs, const QList<OperationLog> &putBack)
{
    for (const OperationLog &amended : putBack)
        if (const auto found = std::ranges::find(logs, amended.id, &OperationLog::id); found != logs.end())
            *found = amended;
    return logs;
}

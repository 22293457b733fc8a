/*
 * Moves the chosen leftover support files of applications to the Trash as one manual batch that
 * can be undone. cleanAppSweepItems turns the selection into plans, has them prepared, takes a
 * snapshot and hands over to runCleanupBatch, which opens the batch and starts the work;
 * finishAppSweepCleanup then closes it and reports. One shared promise travels through these
 * callbacks and is settled by the path that ends the run. The flag m_isApplyingPlans is raised
 * before the first background step, and an ending path has to lower it again before it settles the
 * promise.
 */
#include "store/zavik_store.h"

#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "platform/directory_listing.h"
#include "platform/freedesktop_trash.h"
#include "store/when_finished.h"

#include <QFile>

using namespace zavik;

namespace {

const QString busyPhrase = QStringLiteral("正在执行整理，请稍后。");
const QString failedPhrase = QStringLiteral("应用清扫失败：%@");

} // namespace

// Builds one plan per item, in the order of the items; a record without items gives an empty list.
// The path is standardized once, and the name, parent folder, source and destination are all
// derived from that form, so that they agree with each other.
QList<OrganizationPlan> ZavikStore::appResidualCleanupPlans(const AppResidualRecord &record) const
{
    QList<OrganizationPlan> plans;
    plans.reserve(record.items.size());
    const QString trashFiles = FreedesktopTrash::defaultHomeTrash() + QStringLiteral("/files/");
    const QString note =
        ZavikLocalizer::phrase(QStringLiteral("应用残留清理 · %@"), m_appLanguage, {record.bundleIdentifier});
    for (const AppResidualItem &item : record.items) {
        const QUrl location = standardizedFileURL(item.url);
        const QString path = urlPath(location);

        FileRecord file;
        file.url = location;
        file.name = lastPathComponent(path);
        file.fileExtension = pathExtension(path);
        file.category = FileCategory::other;
        file.byteSize = item.byteSize;
        // An item without a known date counts as very old instead of as changed just now.
        file.modifiedAt = item.modifiedAt.value_or(FileRecord::distantPast());
        file.folderURL = QUrl::fromLocalFile(parentPath(path));
        file.sourceApplication = record.displayName;

        OrganizationPlan plan;
        plan.file = std::move(file);
        plan.sourceURL = location;
        // Where the home Trash would keep it; the Trash picks the real name when the item arrives.
        plan.destinationURL = QUrl::fromLocalFile(trashFiles + lastPathComponent(path));
        plan.actionKind = RuleActionKind::moveToTrash;
        plan.note = note;
        plan.origin = OrganizationPlanOrigin::manual;
        // Nothing here compares the volume of the source with that of the Trash, so the
        // relationship is left open.
        plan.volumeRelationship = OrganizationPlanVolumeRelationship::unresolved;
        plans.append(std::move(plan));
    }
    return plans;
}

// The future gives false when another run holds the guard, nothing usable is selected, preparation
// leaves no executable plan, the snapshot fails, or the batch fails or is stopped. A batch with
// some failures still gives true as soon as one item has moved.
QFuture<bool> ZavikStore::cleanAppSweepItems(const QList<AppResidualRecord> &records,
                                             const QSet<QString> &selectedItemIDs)
{
    verifyStoreThread("cleanAppSweepItems");
    if (m_isApplyingPlans) {
        setStatusMessage(ZavikLocalizer::phrase(busyPhrase, m_appLanguage));
        return QtFuture::makeReadyFuture(false);
    }
    QList<OrganizationPlan> plans;
    for (const AppResidualRecord &record : records) {
        // The copy keeps the display name and bundle identifier, which the plans need for their
        // source application and note; only its items are replaced by the selected ones.
        AppResidualRecord chosen = record;
        chosen.items.clear();
        // The item's id is both the selection key and the path that is looked up. An item whose
        // status cannot be read, for example because it was deleted after it was listed, is left
        // out instead of becoming a plan that must fail.
        for (const AppResidualItem &item : record.items)
            if (selectedItemIDs.contains(item.id()) && itemStatus(QFile::encodeName(item.id()), false))
                chosen.items.append(item);
        plans.append(appResidualCleanupPlans(chosen));
    }
    if (plans.isEmpty()) {
        setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("没有选择需要清理的应用支持文件。"), m_appLanguage));
        return QtFuture::makeReadyFuture(false);
    }

    const QUuid batchID = QUuid::createUuid();
    // The review this clean-up answers; a newer one shown meanwhile is not the clean-up's to clear.
    const std::optional<QUuid> reviewID =
        m_appSweepReview ? std::optional(m_appSweepReview->id) : std::optional<QUuid>();
    // Preparation and the snapshot run off the GUI thread: the guard is held from here so that no other
    // execution starts while they do.
    setIsApplyingPlans(true);
    // The promise is shared because the nested callbacks outlive this call, and whichever of them
    // ends the run must settle it.
    const auto done = startedPromise<bool>();
    whenFinished(this, prepareExecutionPlans(plans, PlanConflictDetector::Strategy::autoRename),
                 [this, batchID, reviewID, done](const PreparedExecutionPlans &prepared) {
                     // The run ends before runCleanupBatch could take over, so the guard has to be
                     // lowered here, or later executions would be refused as busy.
                     if (prepared.executable.isEmpty()) {
                         setIsApplyingPlans(false);
                         setStatusMessage(nothingToCleanStatus(prepared.skipped,
                                                               QStringLiteral("%d 个应用支持文件未移到废纸篓：%@"),
                                                               QStringLiteral("没有可执行的应用支持文件清理项。")));
                         done->addResult(false);
                         return done->finish();
                     }
                     // The snapshot comes before any file is touched, and covers the executable
                     // plans only; the skipped ones are merely recorded with the batch.
                     whenFinished(
                         this, createSnapshotInBackground(prepared.executable),
                         [this, batchID, reviewID, prepared, done](const Persisted<OperationSnapshot> &snapshot) {
                             runCleanupBatch(batchID, prepared, snapshot, failedPhrase, done,
                                             [this, batchID, reviewID, done](const QUuid &snapshotID,
                                                                             const ExecutionResult &result) {
                                                 finishAppSweepCleanup(batchID, snapshotID, reviewID, result, done);
                                             });
                         });
                 });
    return done->future();
}

// Expects the caller to hold the guard. If the snapshot failed, this method lowers the guard and
// settles the promise itself and never calls finish; otherwise both duties pass to finish, which
// gets the result once the plans have been applied.
void ZavikStore::runCleanupBatch(const QUuid &batchID, const PreparedExecutionPlans &prepared,
                                 const Persisted<OperationSnapshot> &snapshot, const QString &failurePhrase,
                                 const std::shared_ptr<QPromise<bool>> &done,
                                 std::function<void(const QUuid &snapshotID, const ExecutionResult &result)> finish)
{
    if (!snapshot) {
        setIsApplyingPlans(false);
        setLastError(ZavikLocalizer::phrase(failurePhrase, m_appLanguage, {snapshot.error().description()}));
        done->addResult(false);
        return done->finish();
    }
    const QUuid snapshotID = snapshot->id;
    // The batch is opened before the plans run under its id, since the closing steps look up its
    // logs and update it by that same id.
    beginOperationBatch(batchID, snapshotID, OperationExecutionOrigin::manual, prepared.executable.size(),
                        prepared.skipped);
    // This comes after the snapshot check, so a clean-up that never starts leaves the redo history
    // as it was.
    invalidateRedoHistory();
    whenFinished(
        this, applyPlansByExecutionRoute(prepared.executable, snapshotID, batchID, OperationExecutionOrigin::manual),
        [snapshotID, finish = std::move(finish)](const ExecutionResult &result) { finish(snapshotID, result); });
}

// Last step of the sweep: lowers the guard, closes the batch and settles the promise on both
// paths.
void ZavikStore::finishAppSweepCleanup(const QUuid &batchID, const QUuid &snapshotID,
                                       const std::optional<QUuid> &reviewID, const ExecutionResult &result,
                                       const std::shared_ptr<QPromise<bool>> &done)
{
    setIsApplyingPlans(false);
    const std::optional<ClosedCleanupBatch> closed = closeCleanupBatch(batchID, result, failedPhrase);
    // With 0 moved and 2 failed the sweep counts as failed; with 1 moved and 2 failed it goes on
    // to the undo toast, while the error set by closeCleanupBatch stays shown.
    if (!closed || (closed->hasFailure && closed->completed == 0)) {
        // Nothing moved: the review stays for another try.
        done->addResult(false);
        return done->finish();
    }
    const qint64 completed = closed->completed;
    setStatusMessage(ZavikLocalizer::phrase(QString::fromUtf16(appLeftoversTrashedPhrase), m_appLanguage,
                                            {qlonglong(completed)}));
    showUndoToast(completed, snapshotID, OperationExecutionOrigin::manual, UndoToastKind::appLeftoversTrashed);
    // If no review was open at the start, reviewID is empty and matches nothing, so a review
    // opened during the run is kept.
    if (m_appSweepReview && reviewID == m_appSweepReview->id) setAppSweepReview(std::nullopt);
    refreshAppResidualRecords();
    done->addResult(true);
    done->finish();
}

// Returns nothing when the run failed as a whole or was stopped, and the batch is already closed
// by then. Otherwise it returns the number of moved items and whether any log of the batch failed,
// leaving it to the caller to judge a mixed outcome.
std::optional<ZavikStore::ClosedCleanupBatch>
ZavikStore::closeCleanupBatch(const QUuid &batchID, const ExecutionResult &result, const QString &failurePhrase)
{
    if (!result) {
        setLastError(ZavikLocalizer::phrase(failurePhrase, m_appLanguage, {closeFailedBatch(batchID, result.error(), 1)}));
        return std::nullopt;
    }
    // Stopped for the ledger (its own error stays shown) or for quitting.
    if (closeStoppedBatch(batchID)) return std::nullopt;
    const OperationLogOutcomeCounts counts = operationLogCounts(batchID);

    // The road may record failures without failing as a whole: they close the batch and are reported.
    const std::optional<QString> firstFailure = firstFailureOfBatch(batchID, counts);
    // The completed count comes from the logs returned by the run, while the failed count comes
    // from the logs recorded for the batch.
    const qint64 completed = completedLogs(*result).size();
    updateOperationBatch(batchID, closedBatchStatus(counts), completed, counts.failed, std::nullopt, firstFailure);
    // A batch without failures also clears an older error, which would otherwise stay beside the
    // success message.
    if (firstFailure)
        setLastError(ZavikLocalizer::phrase(failurePhrase, m_appLanguage, {*firstFailure}));
    else
        setLastError(std::nullopt);
    return ClosedCleanupBatch{completed, firstFailure.has_value()};
}

// Explains why no plan could run. Three skipped plans with the reasons A, A and none are reported
// as 3 files with the single reason A.
QString ZavikStore::nothingToCleanStatus(const QList<OrganizationPlan> &skipped, const QString &heldPhrase,
                                         const QString &nothingPhrase) const
{
    if (skipped.isEmpty()) return ZavikLocalizer::phrase(nothingPhrase, m_appLanguage);
    QStringList reasons;
    for (const OrganizationPlan &plan : skipped) {
        const QString reason = plan.executionBlockReason.value_or(QString());
        // Equal reasons are listed once, in the order they first appear, and empty ones are
        // dropped; the number shown still counts every skipped plan.
        if (!reason.isEmpty() && !reasons.contains(reason)) reasons.append(reason);
    }
    return ZavikLocalizer::phrase(heldPhrase, m_appLanguage,
                                  {qlonglong(skipped.size()), reasons.join(QStringLiteral("; "))});
}

// No failure means completed, even if nothing was moved. With 2 failures, 1 completed item makes
// the batch partly failed and 0 make it failed.
OperationBatchStatus ZavikStore::closedBatchStatus(const OperationLogOutcomeCounts &counts) const
{
    if (counts.failed == 0) return OperationBatchStatus::completed;
    return counts.completed > 0 ? OperationBatchStatus::partialFailed : OperationBatchStatus::failed;
}

// Walks m_logs from its end towards its front and takes the first failed entry of this batch that
// it meets, falling back to the summary if the entry has no error message. A failed count of zero
// skips the walk altogether.
std::optional<QString> ZavikStore::firstFailureOfBatch(const QUuid &batchID,
                                                       const OperationLogOutcomeCounts &counts) const
{
    for (auto log = m_logs.crbegin(); log != m_logs.crend() && counts.failed > 0; ++log)
        if (log->executionBatchID == batchID && log->outcome == OperationLogOutcome::failed)
            return log->errorMessage.value_or(log->summary);
    return std::nullopt;
}

/*
 * Moves folders found empty to the Trash through the plans, snapshot and batch steps that other
 * executions use. Each record becomes a moveToTrash plan; the plans are prepared, checked again
 * for content on a worker, put in a snapshot and run as one batch, each stage starting when the
 * one before has ended. The applying guard is taken before the first stage and given back when
 * nothing is left to move or the batch has finished. The returned future then says whether the
 * cleanup was carried through.
 */
#include "store/zavik_store.h"

#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "platform/freedesktop_trash.h"
#include "store/when_finished.h"

#include <QtConcurrent/QtConcurrent>

using namespace zavik;

namespace {

const QString busyPhrase = QStringLiteral("正在执行整理，请稍后。");
const QString nothingToCleanPhrase = QStringLiteral("没有可清理的空文件夹。");
const QString heldPhrase = QStringLiteral("%d 个空文件夹未移到废纸篓：%@");
const QString failedPhrase = QStringLiteral("空文件夹清理失败：%@");
const QString refilledPhrase = QStringLiteral("已跳过 · 文件夹不再为空");

// A folder that gained content since the scan would go to the Trash with it: such plans are skipped.
// A folder that cannot be listed stays, so that its move reports what is wrong with it.
PreparedExecutionPlans withoutRefilledFolders(PreparedExecutionPlans prepared, const QString &reason)
{
    QList<OrganizationPlan> executable;
    for (OrganizationPlan &plan : prepared.executable) {
        // Negating the answer instead would also skip a folder that cannot be listed, whose answer
        // is neither true nor false.
        if (folderIsEmpty(urlPath(plan.sourceURL)) == false) {
            plan.executionBlockReason = reason;
            prepared.skipped.append(std::move(plan));
        } else {
            executable.append(std::move(plan));
        }
    }
    // The old list holds moved-from plans by now, so it is replaced before anyone reads it.
    prepared.executable = std::move(executable);
    return prepared;
}

} // namespace

// Describes the folder as a file record of size zero, so that it fits an ordinary plan. For
// /data/inbox/old/tmp found under the root /data/inbox, the name is tmp, the parent is
// /data/inbox/old and the note names inbox.
OrganizationPlan ZavikStore::emptyFolderCleanupPlan(const EmptyFolderRecord &record) const
{
    const QUrl folder = standardizedFileURL(record.url);
    const QString path = urlPath(folder);
    const QString name = lastPathComponent(path);

    FileRecord file;
    file.url = folder;
    file.name = name;
    file.category = FileCategory::other;
    file.byteSize = 0;
    file.modifiedAt = record.modifiedAt.value_or(FileRecord::distantPast());
    file.folderURL = QUrl::fromLocalFile(parentPath(path));

    OrganizationPlan plan;
    plan.file = std::move(file);
    plan.sourceURL = folder;
    // Where the home Trash would keep it; the Trash picks the real name when the folder arrives.
    plan.destinationURL = QUrl::fromLocalFile(FreedesktopTrash::defaultHomeTrash() + QStringLiteral("/files/") + name);
    plan.actionKind = RuleActionKind::moveToTrash;
    plan.note = ZavikLocalizer::phrase(QStringLiteral("空文件夹清理 · %@"), m_appLanguage,
                                       {lastPathComponent(urlPath(standardizedFileURL(record.rootURL)))});
    plan.origin = OrganizationPlanOrigin::manual;
    plan.volumeRelationship = OrganizationPlanVolumeRelationship::unresolved;
    return plan;
}

QFuture<bool> ZavikStore::cleanEmptyFolders(const QList<EmptyFolderRecord> &records)
{
    verifyStoreThread("cleanEmptyFolders");
    if (m_isApplyingPlans) {
        setStatusMessage(ZavikLocalizer::phrase(busyPhrase, m_appLanguage));
        return QtFuture::makeReadyFuture(false);
    }
    QList<OrganizationPlan> plans;
    plans.reserve(records.size());
    for (const EmptyFolderRecord &record : records)
        plans.append(emptyFolderCleanupPlan(record));
    // Tested before the guard is taken, so this return has nothing to release.
    if (plans.isEmpty()) return QtFuture::makeReadyFuture(false);

    const QUuid batchID = QUuid::createUuid();
    // Preparation and the emptiness check run off the GUI thread; the guard is held from here so that no
    // other execution starts while they do.
    setIsApplyingPlans(true);
    const auto done = startedPromise<bool>();
    // Localized here so that the worker gets a finished text and need not read m_appLanguage from
    // another thread.
    const QString refilled = ZavikLocalizer::phrase(refilledPhrase, m_appLanguage);
    // Folders of one name from different parents, such as /a/tmp and /b/tmp, are planned for the
    // same Trash path, so clashes are to be expected and autoRename is the strategy asked for.
    whenFinished(this, prepareExecutionPlans(plans, PlanConflictDetector::Strategy::autoRename),
                 [this, batchID, done, refilled](PreparedExecutionPlans prepared) {
                     QFuture<PreparedExecutionPlans> checked =
                         QtConcurrent::run(&m_executionPool, [prepared = std::move(prepared), refilled] {
                             return withoutRefilledFolders(prepared, refilled);
                         });
                     whenFinished(this, checked, [this, batchID, done](const PreparedExecutionPlans &prepared) {
                         // No batch follows, so finishEmptyFolderCleanup is not reached and both
                         // the guard and the promise have to be settled here. The status draws on
                         // all skipped plans, those that preparation had already set aside
                         // included.
                         if (prepared.executable.isEmpty()) {
                             setIsApplyingPlans(false);
                             setStatusMessage(nothingToCleanStatus(prepared.skipped, heldPhrase, nothingToCleanPhrase));
                             done->addResult(false);
                             return done->finish();
                         }
                         // The snapshot covers only the plans that are still to run, and it is
                         // made before the batch starts. Its outcome goes on to runCleanupBatch,
                         // whether or not it could be saved.
                         whenFinished(this, createSnapshotInBackground(prepared.executable),
                                      [this, batchID, prepared, done](const Persisted<OperationSnapshot> &snapshot) {
                                          runCleanupBatch(batchID, prepared, snapshot, failedPhrase, done,
                                                          [this, batchID, done](const QUuid &snapshotID,
                                                                                const ExecutionResult &result) {
                                                              finishEmptyFolderCleanup(batchID, snapshotID, result,
                                                                                       done);
                                                          });
                                      });
                     });
                 });
    return done->future();
}

void ZavikStore::finishEmptyFolderCleanup(const QUuid &batchID, const QUuid &snapshotID, const ExecutionResult &result,
                                          const std::shared_ptr<QPromise<bool>> &done)
{
    // Released before the promise finishes: a continuation that starts another cleanup would
    // otherwise be turned away as busy.
    setIsApplyingPlans(false);
    const std::optional<ClosedCleanupBatch> closed = closeCleanupBatch(batchID, result, failedPhrase);
    // Without a closed batch there is no count to show, so the caller gets false and no undo toast
    // appears.
    if (!closed) {
        done->addResult(false);
        done->finish();
        return;
    }
    const qint64 completed = closed->completed;
    setStatusMessage(ZavikLocalizer::phrase(QString::fromUtf16(emptyFoldersTrashedPhrase), m_appLanguage,
                                            {qlonglong(completed)}));
    showUndoToast(completed, snapshotID, OperationExecutionOrigin::manual, UndoToastKind::emptyFoldersTrashed);
    done->addResult(true);
    done->finish();
}

#include "store/zavik_store.h"

#include "execution/organization_batch.h"
#include "model/zavik_localizer.h"
#include "store/organized_item_count.h"

#include <algorithm>

using namespace zavik;

namespace {

// The log of a plan that preparation kept from running, recorded when its batch opens.
OperationLog preparationSkippedLog(const OrganizationPlan &plan, const QUuid &batchID, ZavikLanguage language)
{
    const auto &reason = plan.executionBlockReason;
    const QString summary = reason ? *reason : ZavikLocalizer::phrase(QStringLiteral("已跳过"), language);
    OperationLog log =
        execution::unappliedOperationLog(plan, OperationLogOutcome::skipped, summary, QString(), batchID);
    log.errorMessage = reason;
    return log;
}

} // namespace

void ZavikStore::beginOperationBatch(const QUuid &id, std::optional<QUuid> snapshotID, OperationExecutionOrigin origin,
                                     qint64 totalCount, const QList<OrganizationPlan> &skippedPlans)
{
    verifyStoreThread("beginOperationBatch");
    noteOperationBatchOpened(id);
    const QDateTime now = m_dependencies.now();
    OperationBatchRecord batch;
    batch.id = id;
    batch.createdAt = now;
    batch.updatedAt = now;
    batch.snapshotID = snapshotID;
    batch.origin = origin;
    batch.status = OperationBatchStatus::running;
    batch.totalCount = totalCount;
    QList<OperationBatchRecord> batches = m_operationBatches;
    batches.removeIf([&](const OperationBatchRecord &existing) { return existing.id == id; });
    batches.prepend(batch);
    if (batches.size() > maximumOperationBatchCount) batches.resize(maximumOperationBatchCount);
    // The outcomes of batches no longer listed are asked for no more.
    QSet<QUuid> listed;
    for (const OperationBatchRecord &kept : std::as_const(batches))
        listed.insert(kept.id);
    m_batchLogTallies.removeIf([&](const auto &entry) { return !listed.contains(entry.key()); });
    setOperationBatches(std::move(batches));

    if (!skippedPlans.isEmpty()) {
        QList<OperationLog> skipped;
        skipped.reserve(skippedPlans.size());
        for (const OrganizationPlan &plan : skippedPlans)
            skipped.append(preparationSkippedLog(plan, id, m_appLanguage));
        recordOperationLogs(skipped, origin, id);
    }

    const OperationLogOutcomeCounts counts = operationLogCounts(id);
    batches = m_operationBatches;
    const auto opened = std::ranges::find(batches, id, &OperationBatchRecord::id);
    opened->skippedCount = counts.skipped + counts.interrupted;
    // The state file keeps the batch when its ledger cannot.
    if (m_operationBatchLedgerStore) m_operationBatchLedgerStore->upsertLater(*opened);
    setOperationBatches(std::move(batches));
    saveState();
}

void ZavikStore::updateOperationBatch(const QUuid &id, OperationBatchStatus status,
                                      std::optional<qint64> completedCount, qint64 failedCount,
                                      std::optional<qint64> skippedCount, std::optional<QString> errorMessage)
{
    verifyStoreThread("updateOperationBatch");
    QList<OperationBatchRecord> batches = m_operationBatches;
    const auto batch = std::ranges::find(batches, id, &OperationBatchRecord::id);
    if (batch == batches.end()) return;
    const OperationLogOutcomeCounts counts = operationLogCounts(id);
    batch->status = status;
    batch->updatedAt = m_dependencies.now();
    batch->completedCount = completedCount.value_or(counts.completed);
    batch->failedCount = failedCount;
    batch->skippedCount = skippedCount.value_or(counts.skipped + counts.interrupted);
    batch->errorMessage = std::move(errorMessage);
    // Closed: its count of items is all that is asked of its logs from now on.
    if (status != OperationBatchStatus::running)
        if (const auto tally = m_batchLogTallies.find(id); tally != m_batchLogTallies.end()) tally->close();
    if (m_operationBatchLedgerStore)
        m_operationBatchLedgerStore->updateStatusLater(id, batch->status, batch->completedCount, batch->failedCount,
                                                       batch->skippedCount, batch->updatedAt);
    setOperationBatches(std::move(batches));
    saveState();
}

// A batch's record names the snapshot from which the next launch recovers moves that were made but not
// yet recorded when the process ended: none of its files moves before that record is written.
QFuture<void> ZavikStore::operationBatchRecorded()
{
    if (!m_operationBatchLedgerStore) return QtFuture::makeReadyFuture();
    return m_operationBatchLedgerStore->earlierWritesDone();
}

void ZavikStore::tallyBatchLogOutcomes(const QList<OperationLog> &logs)
{
    // A log recorded again (amended) counts once, with its newest outcome.
    for (const OperationLog &log : logs)
        if (log.executionBatchID) m_batchLogTallies[*log.executionBatchID].record(log);
}

OperationLogOutcomeCounts ZavikStore::operationLogCounts(const QUuid &executionBatchID) const
{
    verifyStoreThread("operationLogCounts");
    OperationLogOutcomeCounts counts;
    const auto count = [&counts](OperationLogOutcome outcome) {
        switch (outcome) {
        case OperationLogOutcome::completed: ++counts.completed; break;
        case OperationLogOutcome::failed: ++counts.failed; break;
        case OperationLogOutcome::skipped: ++counts.skipped; break;
        case OperationLogOutcome::interrupted: ++counts.interrupted; break;
        }
    };
    const auto tallied = m_batchLogTallies.constFind(executionBatchID);
    const bool isTallied = tallied != m_batchLogTallies.cend();
    if (isTallied)
        for (const OperationLogOutcome outcome : tallied->outcomes())
            count(outcome);
    // The history's own logs of the batch that this process did not record (an earlier process did).
    for (const OperationLog &log : m_logs)
        if (log.executionBatchID == executionBatchID && !(isTallied && tallied->contains(log.id))) count(log.outcome);
    return counts;
}

qsizetype ZavikStore::organizedItemsOfBatch(const QUuid &executionBatchID) const
{
    verifyStoreThread("organizedItemsOfBatch");
    const auto tallied = m_batchLogTallies.constFind(executionBatchID);
    if (tallied != m_batchLogTallies.cend()) return tallied->organizedItems();
    // A batch of an earlier process: what the history holds of it.
    return organizedItemCount(m_logs, executionBatchID).items;
}

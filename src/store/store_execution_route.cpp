/*
 * Applies a list of plans along the route chosen for it and delivers one result once the ledger
 * has settled. The outer method waits for the batch's record, lets the inner one run the plans as
 * transfers, as transfers followed by tags, or one after another, then waits for the ledger's
 * writes. With a batch ID it also asks for unrecorded operations to be put back before it answers.
 * The steps are chained as continuations, so the store's thread is not blocked between them.
 */
#include "store/zavik_store.h"

#include "execution/organization_batch.h"
#include "store/when_finished.h"

using namespace zavik;

QFuture<ZavikStore::ExecutionResult> ZavikStore::applyPlansByExecutionRoute(const QList<OrganizationPlan> &plans,
                                                                            std::optional<QUuid> snapshotID,
                                                                            std::optional<QUuid> executionBatchID,
                                                                            OperationExecutionOrigin origin)
{
    verifyStoreThread("applyPlansByExecutionRoute");
    // The continuations below hold copies of this handle, which keeps the promise alive after the
    // method has returned its future.
    const auto promise = startedPromise<ExecutionResult>();
    const auto deliver = [promise](ExecutionResult result) {
        promise->addResult(std::move(result));
        promise->finish();
    };
    // Runs after success and failure alike. Which logs the ledger refused is known only when its
    // writes have settled, so that wait comes before the putting back.
    const auto afterApplying = [this, deliver, executionBatchID](ExecutionResult result) {
        whenFinished(this, ledgerWritesSettled(), [this, deliver, executionBatchID, result] {
            // Putting back looks operations up by batch, so without a batch ID the result goes out
            // as it came.
            if (!executionBatchID) return deliver(result);
            // What the ledger refused to record does not stay done.
            whenFinished(this, putBackUnrecordedOperations(*executionBatchID),
                         [deliver, result](const QList<OperationLog> &putBack) {
                             // Put-back logs are merged into a successful result only; a failed
                             // one keeps its error.
                             deliver(result ? ExecutionResult(withPutBackLogs(*result, putBack)) : result);
                         });
        });
    };
    // No plan is applied before the batch's record is done. The capture copies the arguments,
    // since the caller's references may be gone by then.
    whenFinished(this, operationBatchRecorded(), [=, this] {
        whenFinished(this, applyPlansAlongRoute(plans, snapshotID, executionBatchID, origin), afterApplying);
    });
    return promise->future();
}

QFuture<ZavikStore::ExecutionResult> ZavikStore::applyPlansAlongRoute(const QList<OrganizationPlan> &plans,
                                                                      std::optional<QUuid> snapshotID,
                                                                      std::optional<QUuid> executionBatchID,
                                                                      OperationExecutionOrigin origin)
{
    const OrganizationExecutionRoute route = execution::executionRoute(plans);
    switch (route.kind) {
    case OrganizationExecutionRoute::Kind::transfers:
        return applyTransfers(route.transferPlans, snapshotID, executionBatchID, origin);
    case OrganizationExecutionRoute::Kind::transfersThenTags: {
        const auto promise = startedPromise<ExecutionResult>();
        // The tag plans are copied into the continuation because route is a local that ends with
        // this call.
        whenFinished(this, applyTransfers(route.transferPlans, snapshotID, executionBatchID, origin),
                     [this, promise, tagPlans = route.tagPlans, snapshotID, executionBatchID,
                      origin](ExecutionResult transferred) {
                         if (!transferred) {
                             // The tags never ran: each gets its skipped log, as after a failure on the other
                             // routes, so that the batch's counts add up and history shows every plan.
                             QList<OperationLog> skipped;
                             for (const OrganizationPlan &plan : tagPlans)
                                 skipped.append(execution::batchSkippedLog(plan, executionBatchID, m_appLanguage));
                             // Handed to the ledger before the promise finishes, so the outer
                             // method begins its wait for ledger writes after these logs are on
                             // their way.
                             recordOperationLogs(skipped, origin, executionBatchID);
                             promise->addResult(std::move(transferred));
                             return promise->finish();
                         }
                         whenFinished(this,
                                      applyPreparedPlansSequentially(tagPlans, snapshotID, executionBatchID, origin),
                                      [promise, logs = *transferred](ExecutionResult tagged) {
                                          // Transfer logs come first: three of them and two tag
                                          // logs give a list of five. A failed tag phase passes on
                                          // its error instead.
                                          promise->addResult(tagged ? ExecutionResult(logs + *tagged) : tagged);
                                          promise->finish();
                                      });
                     });
        return promise->future();
    }
    // This route takes the caller's whole list in its given order, not the lists split off in
    // route.
    case OrganizationExecutionRoute::Kind::sequential:
        break;
    }
    return applyPreparedPlansSequentially(plans, snapshotID, executionBatchID, origin);
}

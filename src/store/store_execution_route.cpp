#include "store/zavik_store.h"

#include "execution/organization_batch.h"
#include "store/continue_in.h"

using namespace zavik;

QFuture<ZavikStore::ExecutionResult> ZavikStore::applyPlansByExecutionRoute(const QList<OrganizationPlan> &plans,
                                                                            std::optional<QUuid> snapshotID,
                                                                            std::optional<QUuid> executionBatchID,
                                                                            OperationExecutionOrigin origin)
{
    verifyStoreThread("applyPlansByExecutionRoute");
    const OrganizationExecutionRoute route = execution::executionRoute(plans);
    switch (route.kind) {
    case OrganizationExecutionRoute::Kind::transfers:
        return applyTransfers(route.transferPlans, snapshotID, executionBatchID, origin);
    case OrganizationExecutionRoute::Kind::transfersThenTags:
        return continueIn(this, applyTransfers(route.transferPlans, snapshotID, executionBatchID, origin),
                          [this, tagPlans = route.tagPlans, snapshotID, executionBatchID,
                           origin](ExecutionResult transferred) -> QFuture<ExecutionResult> {
                              if (!transferred) return QtFuture::makeReadyFuture(transferred);
                              return applyPreparedPlansSequentially(tagPlans, snapshotID, executionBatchID, origin)
                                  .then([logs = *transferred](ExecutionResult tagged) -> ExecutionResult {
                                      if (!tagged) return tagged;
                                      return logs + *tagged;
                                  });
                          })
            .unwrap();
    case OrganizationExecutionRoute::Kind::sequential:
        break;
    }
    return applyPreparedPlansSequentially(plans, snapshotID, executionBatchID, origin);
}

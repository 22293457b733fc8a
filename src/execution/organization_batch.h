#pragma once

#include "execution/organization_service_error.h"
#include "model/operation_log.h"
#include "model/organization_plan.h"

#include <QList>
#include <QUuid>

#include <optional>

// One log per plan of a batch, in plan order, failed and skipped plans included, with the first failure.
struct OrganizationBatchApplyResult {
    QList<OperationLog> logs;
    std::optional<OrganizationFailure> error;
};

// Why a batch stops before its next plan: the plans not begun get logs of this outcome (skipped, or
// interrupted) that give the reason.
struct OrganizationBatchStop {
    OperationLogOutcome outcome = OperationLogOutcome::skipped;
    QString reason;

    auto fields() const { return std::tie(outcome, reason); }
};

// Which road a prepared list of plans takes through execution.
struct OrganizationExecutionRoute {
    enum class Kind { transfers, transfersThenTags, sequential };

    Kind kind = Kind::sequential;
    QList<OrganizationPlan> transferPlans; // transfers, transfersThenTags
    QList<OrganizationPlan> tagPlans;      // transfersThenTags

    auto fields() const { return std::tie(kind, transferPlans, tagPlans); }
};

namespace zavik::execution {

bool isFileTransfer(RuleActionKind kind);
bool isTagAction(RuleActionKind kind);

// A deletion, a tag or a script: anything the transfer workers may not run beside other plans.
bool hasNonTransferActions(const QList<OrganizationPlan> &plans);
// No plan reads or writes a path an earlier plan of the list reads from or writes to.
bool pathsAreIndependent(const QList<OrganizationPlan> &plans);
OrganizationExecutionRoute executionRoute(const QList<OrganizationPlan> &plans);

// A fresh completed log of the plan, its rule and its file, not undoable, with no snapshot.
OperationLog planOperationLog(const OrganizationPlan &plan, std::optional<QUuid> executionBatchID);
// The log of a plan that threw (`failed`, with the error's text) or was never run (`skipped`): it cannot
// be undone, has no snapshot and its origin is replaced when it is recorded.
OperationLog unappliedOperationLog(const OrganizationPlan &plan, OperationLogOutcome outcome,
                                   const QString &summary, const QString &errorMessage,
                                   std::optional<QUuid> executionBatchID);
// The batch layer's failed and skipped logs, with texts in the given language.
OperationLog batchFailedLog(const OrganizationPlan &plan, const OrganizationFailure &error,
                            std::optional<QUuid> executionBatchID, ZavikLanguage language);
OperationLog batchSkippedLog(const OrganizationPlan &plan, std::optional<QUuid> executionBatchID,
                             ZavikLanguage language);
// A plan the batch stopped before (the ledger could not record an earlier file, or the program quits).
OperationLog batchStoppedLog(const OrganizationPlan &plan, const OrganizationBatchStop &stop,
                             std::optional<QUuid> executionBatchID, ZavikLanguage language);
// A copy or archive found made already, by another run of its rule: skipped, for this reason.
inline constexpr char16_t madeAlreadyPhrase[] = u"目标位置已有相同的文件，已跳过";
// A plan found done already, or with nothing to do, when it came to run: skipped, with the source phrase
// of why.
OperationLog nothingDoneLog(const OrganizationPlan &plan, const QString &reasonPhrase,
                            std::optional<QUuid> executionBatchID, ZavikLanguage language);

} // namespace zavik::execution

#pragma once

#include "model/operation_log.h"
#include "model/organization_plan.h"
#include "model/zavik_language.h"
#include "model/zavik_tag.h"
#include "platform/file_manager.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

// An action reported as done whose result is not to be seen.
struct ExecutionVerificationError {
    static QString domain() { return QStringLiteral("ZavikExecutionVerification"); }
    static constexpr int code = 1;

    QString localizedDescription;

    auto fields() const { return std::tie(localizedDescription); }
};

namespace zavik::execution {

// `message` is a source phrase with its arguments; it is translated and filled first, then placed into
// the general description, both in `language`.
ExecutionVerificationError executionVerificationError(const QString &message, const QVariantList &arguments,
                                                      ZavikLanguage language);

// Whether the plan's result is seen, judged by the last of the logs its application returned: on disk,
// or for a local tag in the store's tags and assignments. Reports the first thing missing.
std::expected<void, ExecutionVerificationError>
verifyExecutionOutcome(const OrganizationPlan &plan, const QList<OperationLog> &operationLogs,
                       const QList<ZavikTag> &tags, const QList<FileTagAssignment> &fileTagAssignments,
                       const FileManager &fileManager, ZavikLanguage language);

// The log of a plan whose application threw: failed, with the error's text; its summary is the plan's
// block reason when it has one, else the file's name.
OperationLog failedOperationLog(const OrganizationPlan &plan, const QString &errorDescription,
                                std::optional<QUuid> executionBatchID);

// Recorded logs whose outcome was not seen, as they replace the first records: failed with the error's
// text, and neither undoable nor redoable, since the file may not be where the log says it went.
QList<OperationLog> amendedOperationLogs(QList<OperationLog> logs, const QString &errorDescription);

} // namespace zavik::execution

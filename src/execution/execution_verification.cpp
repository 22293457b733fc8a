/*
 * Checks, once an action has returned, whether its result can be seen, and builds the logs for
 * plans that failed or whose result was not seen. The check starts from the last log of the run,
 * and the plan's action kind decides which evidence counts: files on disk, the given tags and
 * assignments, or the file's Finder tags. Scripts and shortcuts pass once a log exists. Nothing is
 * written here: callers get back an error or log values.
 */
#include "execution/execution_verification.h"

#include "execution/organization_batch.h"
#include "model/canonical_text.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"

#include <QFileInfo>

#include <algorithm>

namespace zavik::execution {

namespace {

// Both names go through canonicalText before a comparison that ignores case, so "Work" matches
// "work".
bool sameName(const QString &a, const QString &b)
{
    return canonicalText(a).compare(canonicalText(b), Qt::CaseInsensitive) == 0;
}

// Finds the tag by name first, then looks for an assignment with that tag's id on the same file.
// `sourcePath` must already be standardized, since only the assignment's side is converted here.
bool hasLocalTag(const QString &name, const QString &sourcePath, const QList<ZavikTag> &tags,
                 const QList<FileTagAssignment> &assignments)
{
    // Only the first tag of the name counts.
    const auto tag =
        std::find_if(tags.cbegin(), tags.cend(), [&](const ZavikTag &candidate) { return sameName(candidate.name, name); });
    if (tag == tags.cend()) return false;
    return std::any_of(assignments.cbegin(), assignments.cend(), [&](const FileTagAssignment &assignment) {
        return assignment.tagID == tag->id && standardizedPath(assignment.fileURL) == sourcePath;
    });
}

bool hasFinderTag(const QString &name, const QString &sourcePath, const FileManager &fileManager)
{
    // A plan without an action value arrives here with an empty name, which counts as not found
    // without reading the file's tags.
    if (name.isEmpty()) return false;
    const QStringList names = fileManager.tagNames(sourcePath).value_or(QStringList()); // unreadable: no tags
    return std::any_of(names.cbegin(), names.cend(), [&](const QString &tag) { return sameName(tag, name); });
}

} // namespace

ExecutionVerificationError executionVerificationError(const QString &message, const QVariantList &arguments,
                                                      ZavikLanguage language)
{
    const QString detail = ZavikLocalizer::phrase(message, language, arguments);
    return {ZavikLocalizer::phrase(QStringLiteral("动作返回成功，但文件结果校验失败：%@"), language, {detail})};
}

std::expected<void, ExecutionVerificationError>
verifyExecutionOutcome(const OrganizationPlan &plan, const QList<OperationLog> &operationLogs,
                       const QList<ZavikTag> &tags, const QList<FileTagAssignment> &fileTagAssignments,
                       const FileManager &fileManager, ZavikLanguage language)
{
    const auto failure = [language](const QString &message, const QVariantList &arguments = {}) {
        return std::unexpected(executionVerificationError(message, arguments, language));
    };
    // Must come before last(), which needs a non-empty list.
    if (operationLogs.isEmpty()) return failure(QStringLiteral("动作没有生成执行记录。"));
    const OperationLog &log = operationLogs.last();
    // Both paths are taken from the log, not the plan, so the check follows what was recorded as
    // done.
    const QString source = standardizedPath(log.sourceURL);
    const QString destination = standardizedPath(log.destinationURL);
    const bool sourceExists = fileManager.fileExists(source);
    const bool destinationExists = fileManager.fileExists(destination);
    const QString tagName = plan.actionValue.value_or(QString()).trimmed();
    const QString notFound = QStringLiteral("没有在预期位置检测到文件：%@");

    switch (plan.actionKind) {
    case RuleActionKind::moveToFolder:
    case RuleActionKind::archiveToFolder:
    case RuleActionKind::renameWithDate:
    case RuleActionKind::renameWithTemplate:
        // When source and destination are the same path, as in a rename that keeps the name, the
        // file still exists at its source; without the equality test that would count as a
        // failure.
        if (destinationExists && (source == destination || !sourceExists)) return {};
        return failure(notFound, {destination});
    case RuleActionKind::copyToFolder:
    case RuleActionKind::compressToArchive:
        // Unlike a move, a copy or an archive has to leave the original in place.
        if (sourceExists && destinationExists) return {};
        return failure(notFound, {destination});
    case RuleActionKind::moveToTrash:
    case RuleActionKind::deletePermanently:
        if (!sourceExists) return {};
        return failure(QStringLiteral("源文件仍然存在：%@"), {source});
    case RuleActionKind::assignLocalTag:
        if (hasLocalTag(tagName, source, tags, fileTagAssignments)) return {};
        return failure(QStringLiteral("没有检测到 Zavik 标签：%@"), {tagName});
    case RuleActionKind::assignFinderTag:
        if (hasFinderTag(tagName, source, fileManager)) return {};
        return failure(QStringLiteral("没有检测到 Finder 标签：%@"), {tagName});
    // These kinds have no known effect to look for, so the log required above is the only
    // condition.
    case RuleActionKind::runShellScript:
    case RuleActionKind::runAppleScript:
    case RuleActionKind::runJavaScriptAutomation:
    case RuleActionKind::runShortcut:
        return {};
    }
    // Reached only by a kind without a case above, which then counts as verified; a new kind that
    // leaves a trace needs its own case.
    return {};
}

OperationLog failedOperationLog(const OrganizationPlan &plan, const QString &errorDescription,
                                std::optional<QUuid> executionBatchID)
{
    const QString summary = plan.executionBlockReason
                                ? *plan.executionBlockReason
                                : QFileInfo(standardizedPath(plan.sourceURL)).fileName();
    return unappliedOperationLog(plan, OperationLogOutcome::failed, summary, errorDescription, executionBatchID);
}

QList<OperationLog> amendedOperationLogs(QList<OperationLog> logs, const QString &errorDescription)
{
    // `logs` is the function's own copy. Ids, paths and summaries stay as they were, so each
    // amended log can still be matched to its first record.
    for (OperationLog &log : logs) {
        log.outcome = OperationLogOutcome::failed;
        log.errorMessage = errorDescription;
        log.canUndo = false;
        log.canRedo = false;
    }
    return logs;
}

} // namespace zavik::execution

#include "execution/undo_redo_executor.h"

#include <algorithm>

namespace {

bool hasKind(const OrganizationFailure &failure, OrganizationServiceError::Kind kind)
{
    const OrganizationServiceError *error = failure.serviceError();
    return error && error->kind == kind;
}

// A step that found its file gone: retrying cannot help, so the walk records it and goes on.
bool isFileGone(const OrganizationFailure &failure, bool isUndo)
{
    return hasKind(failure, isUndo ? OrganizationServiceError::Kind::organizedFileMissing
                                   : OrganizationServiceError::Kind::sourceFileMissing);
}

// A step that found another file in its file's place: that one is the user's, and the walk goes on.
bool isFileChanged(const OrganizationFailure &failure, bool isUndo)
{
    return hasKind(failure, isUndo ? OrganizationServiceError::Kind::organizedFileChanged
                                   : OrganizationServiceError::Kind::sourceFileChanged);
}

void append(UndoRedoBatchOutcome &whole, const UndoRedoBatchOutcome &slice)
{
    whole.results.append(slice.results);
    whole.missingLogIDs.append(slice.missingLogIDs);
    whole.changedLogIDs.append(slice.changedLogIDs);
    whole.keptLogIDs.append(slice.keptLogIDs);
    whole.firstError = slice.firstError;
    whole.failedLogID = slice.failedLogID;
}

UndoRedoBatchOutcome walk(const QList<OperationLog> &logs, const OrganizationService &organizer,
                          const UndoRedoExecutor::Slicing &slicing, bool isUndo)
{
    UndoRedoBatchOutcome whole;
    UndoRedoBatchOutcome slice;
    qsizetype sliceLogs = 0;
    auto sliceStart = slicing.now();
    const auto handOver = [&] {
        append(whole, slice);
        if (slicing.deliver) slicing.deliver(slice);
        slice = {};
        sliceLogs = 0;
        sliceStart = slicing.now();
    };

    // The folders the undone operations made. Each undo takes its own away once its file has left them,
    // but a file of the same run still in them keeps them: which one leaves last depends on the order the
    // logs come in (after a restart, logs of one second come in any order).
    QStringList madeFolders;
    // Copies and archives whose original was not in its place. The undo of a later step of the same file
    // (a move, the Trash) may still bring it back, and that log may come after theirs, so they are tried
    // again once every other log has been.
    QList<const OperationLog *> awaitingOriginal;
    // One log's step; false ends the walk there.
    const auto take = [&](const OperationLog &log, bool isLastTry) {
        if (log.actionKind == RuleActionKind::assignLocalTag) {
            slice.results.append(UndoRedoFileResult{log.id, isUndo ? log.sourceURL : log.destinationURL});
        } else {
            const OrganizationResult<QUrl> step = isUndo ? organizer.undo(log) : organizer.redo(log);
            if (step) {
                slice.results.append(UndoRedoFileResult{log.id, *step});
                if (isUndo && log.createdFolders) madeFolders.append(*log.createdFolders);
            } else if (isFileGone(step.error(), isUndo)) {
                slice.missingLogIDs.append(log.id);
            } else if (isFileChanged(step.error(), isUndo)) {
                slice.changedLogIDs.append(log.id);
            } else if (hasKind(step.error(), OrganizationServiceError::Kind::originalGone)) {
                if (!isLastTry) {
                    awaitingOriginal.append(&log);
                    return true;
                }
                slice.keptLogIDs.append(log.id);
            } else if (step.error().isAbandoned()) {
                return false; // given up as asked: the file is where it was, and so are those after it
            } else {
                slice.firstError = step.error();
                slice.failedLogID = log.id;
                return false;
            }
        }
        ++sliceLogs;
        if (sliceLogs >= slicing.maximumLogs || slicing.now() - sliceStart >= slicing.maximumDuration) handOver();
        return true;
    };
    bool isWalkEnded = false;
    for (const OperationLog &log : logs) {
        isWalkEnded = (slicing.stopBefore && slicing.stopBefore()) || !take(log, false);
        if (isWalkEnded) break;
    }
    for (qsizetype next = 0; !isWalkEnded && next < awaitingOriginal.size(); ++next)
        isWalkEnded = (slicing.stopBefore && slicing.stopBefore()) || !take(*awaitingOriginal.at(next), true);
    // Once every file has gone back, what the run made and left empty goes, deepest first; a folder that
    // holds anything stays.
    std::ranges::sort(madeFolders, [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &folder : std::as_const(madeFolders))
        (void)organizer.fileManager.removeEmptyDirectory(folder);
    // The last slice is always handed over, empty or not: it tells the walk has ended.
    handOver();
    return whole;
}

} // namespace

namespace UndoRedoExecutor {

UndoRedoBatchOutcome performFileSystemUndo(const QList<OperationLog> &logs, const OrganizationService &organizer,
                                           const Slicing &slicing)
{
    return walk(logs, organizer, slicing, true);
}

UndoRedoBatchOutcome performFileSystemRedo(const QList<OperationLog> &logs, const OrganizationService &organizer,
                                           const Slicing &slicing)
{
    return walk(logs, organizer, slicing, false);
}

} // namespace UndoRedoExecutor

#pragma once

#include "execution/organization_service.h"
#include "model/operation_log.h"

#include <QList>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

// One log whose step succeeded, and where its file stands afterwards.
struct UndoRedoFileResult {
    QUuid logID;
    QUrl restoredURL;

    auto fields() const { return std::tie(logID, restoredURL); }
};

// What a walk over a transaction's logs did, in processing order.
struct UndoRedoBatchOutcome {
    QList<UndoRedoFileResult> results;
    // Logs whose file was gone: nothing can be done for them any more, and the walk went on.
    QList<QUuid> missingLogIDs;
    // Logs whose place holds another file than the one organised (replaced, edited): left alone, and the
    // walk went on.
    QList<QUuid> changedLogIDs;
    // Undo: logs whose copy or archive is all that is left of a file gone from its place: kept, and the
    // walk went on.
    QList<QUuid> keptLogIDs;
    // The error that stopped the walk; the failing log and those after it were not attempted.
    std::optional<OrganizationFailure> firstError;
    std::optional<QUuid> failedLogID; // the log whose step raised `firstError`

    bool isEmpty() const
    {
        return results.isEmpty() && missingLogIDs.isEmpty() && changedLogIDs.isEmpty() && keptLogIDs.isEmpty() &&
               !firstError;
    }
};

// Walks the logs of a transaction through the file-operation service, one at a time on the calling
// thread. Long walks are handed over in slices, so that what is done is recorded while the rest runs.
namespace UndoRedoExecutor {

struct Slicing {
    qsizetype maximumLogs = 100;
    std::chrono::milliseconds maximumDuration{250};
    // Told each slice once it is full or overdue, and the last one; every slice but the last holds no error.
    std::function<void(const UndoRedoBatchOutcome &slice)> deliver;
    std::function<std::chrono::steady_clock::time_point()> now = &std::chrono::steady_clock::now;
    // Asked before each log; true ends the walk there, the logs after it not attempted and no error given.
    std::function<bool()> stopBefore;
};

// Local-tag logs never reach the disk: their pair is the log's source (undo) or destination (redo).
UndoRedoBatchOutcome performFileSystemUndo(const QList<OperationLog> &logs, const OrganizationService &organizer,
                                           const Slicing &slicing = {});
UndoRedoBatchOutcome performFileSystemRedo(const QList<OperationLog> &logs, const OrganizationService &organizer,
                                           const Slicing &slicing = {});

} // namespace UndoRedoExecutor

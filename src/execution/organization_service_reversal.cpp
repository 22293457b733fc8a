#include "execution/organization_service.h"

#include "engine/action_kind_groups.h"
#include "engine/plan_paths.h"
#include "model/path_components.h"
#include "model/standardized_path.h"

#include <cerrno>

using zavik::urlPath;
using zavik::engine::standardizedParentPath;

namespace {

// Between the check for a free name and the move, another program may take it; a few more tries then.
constexpr int freeNameAttempts = 8;

OrganizationResult<QUrl> missing(OrganizationServiceError error)
{
    return std::unexpected(OrganizationFailure(std::move(error)));
}

// Whether the item at `url` is another than the one the log left there: replaced, edited, or swapped for
// a folder. Logs from before identities were recorded cannot tell, and act as they always did.
bool isOtherFile(const zavik::FileManager &fileManager, const OperationLog &log, const QUrl &url)
{
    if (!log.organizedFile) return false;
    const std::optional<FileIdentity> now = fileManager.identity(urlPath(url));
    return now && !log.organizedFile->isSameFile(*now);
}

} // namespace

OrganizationResult<QUrl>
OrganizationService::placeAtFreeName(const QUrl &wanted,
                                     const std::function<OrganizationResult<void>(const QUrl &)> &place) const
{
    for (int attempt = 1;; ++attempt) {
        const QUrl target = uniqueDestination(wanted, {});
        OrganizationResult<void> placed = place(target);
        if (placed) return target;
        const PlatformError *system = placed.error().platformError();
        if (!system || system->code != EEXIST || attempt == freeNameAttempts) return std::unexpected(placed.error());
    }
}

OrganizationResult<QUrl> OrganizationService::undo(const OperationLog &log) const
{
    const zavik::StepsUnderWay::Step underWay = stepsUnderWay.begin();
    OrganizationResult<QUrl> undone = undoFileStep(log);
    // The folders made for the file go once it has left them, deepest first, but only while empty: one the
    // user has put anything into stays, and so do the folders holding it.
    if (undone && log.createdFolders)
        for (auto folder = log.createdFolders->crbegin(); folder != log.createdFolders->crend(); ++folder)
            if (!fileManager.removeEmptyDirectory(*folder)) break;
    return undone;
}

OrganizationResult<QUrl> OrganizationService::undoFileStep(const OperationLog &log) const
{
    if (zavik::engine::isRelocating(log.actionKind)) {
        // Out of the Trash too this is a move: the item's .trashinfo goes with it. Mostly the organised
        // file is there and its old place is free: the move finds out, and only a refusal of that kind
        // pays for the folder, the file and the name checks below.
        if (isOtherFile(fileManager, log, log.destinationURL))
            return missing(OrganizationServiceError::fileChanged(log.destinationURL, true));
        if (auto moved = movedWithoutChecks(log.destinationURL, log.sourceURL)) return *moved;
        if (auto created = fileManager.createDirectory(standardizedParentPath(log.sourceURL)); !created)
            return std::unexpected(OrganizationFailure(created.error()));
        if (!fileManager.fileExists(urlPath(log.destinationURL)))
            return missing(OrganizationServiceError::organizedFileMissing(log.destinationURL));
        return placeAtFreeName(log.sourceURL, [this, &log](const QUrl &to) {
            return passOn(fileManager.moveItem(urlPath(log.destinationURL), urlPath(to)));
        });
    }
    switch (log.actionKind) {
    case RuleActionKind::copyToFolder:
    case RuleActionKind::compressToArchive:
        if (!fileManager.fileExists(urlPath(log.destinationURL)))
            return missing(OrganizationServiceError::organizedFileMissing(log.destinationURL));
        // With its original gone (deleted for good by a later step, or by anyone) the copy or archive is
        // all that is left of the file: taking it back would take the file.
        if (!fileManager.fileExists(urlPath(log.sourceURL)))
            return missing(OrganizationServiceError::originalGone(log.destinationURL));
        // An edited copy is the user's work now, not ours to put in the Trash.
        if (isOtherFile(fileManager, log, log.destinationURL))
            return missing(OrganizationServiceError::fileChanged(log.destinationURL, true));
        // The source may go the moment after it was seen, so a Trash that refuses the copy fails the step
        // rather than having it deleted for good.
        if (auto trashed = fileManager.trashItem(urlPath(log.destinationURL)); !trashed)
            return std::unexpected(OrganizationFailure(trashed.error()));
        return log.sourceURL;
    case RuleActionKind::assignFinderTag:
        if (!fileManager.fileExists(urlPath(log.sourceURL)))
            return missing(OrganizationServiceError::organizedFileMissing(log.sourceURL));
        if (auto untagged = updateFinderTag(log.actionValue, log.sourceURL, false); !untagged)
            return std::unexpected(untagged.error());
        return log.sourceURL;
    default: // deletion, local tags, scripts and Shortcuts leave nothing on disk to reverse
        return log.sourceURL;
    }
}

OrganizationResult<QUrl> OrganizationService::redo(const OperationLog &log) const
{
    const zavik::StepsUnderWay::Step underWay = stepsUnderWay.begin();
    switch (log.actionKind) {
    case RuleActionKind::moveToTrash: {
        // Through the Trash again, not a bare move into it: only an item with its .trashinfo can be
        // restored by the desktop's Trash.
        if (!fileManager.fileExists(urlPath(log.sourceURL)))
            return missing(OrganizationServiceError::sourceFileMissing(log.sourceURL));
        if (isOtherFile(fileManager, log, log.sourceURL))
            return missing(OrganizationServiceError::fileChanged(log.sourceURL, false));
        auto trashed = fileManager.trashItem(urlPath(log.sourceURL));
        if (!trashed) return std::unexpected(OrganizationFailure(trashed.error()));
        return QUrl::fromLocalFile(*trashed);
    }
    case RuleActionKind::moveToFolder:
    case RuleActionKind::archiveToFolder:
    case RuleActionKind::renameWithDate:
    case RuleActionKind::renameWithTemplate:
        // As in undo: the move first, the checks only for a refusal they explain.
        if (isOtherFile(fileManager, log, log.sourceURL))
            return missing(OrganizationServiceError::fileChanged(log.sourceURL, false));
        if (auto moved = movedWithoutChecks(log.sourceURL, log.destinationURL)) return *moved;
        if (auto created = fileManager.createDirectory(standardizedParentPath(log.destinationURL)); !created)
            return std::unexpected(OrganizationFailure(created.error()));
        if (!fileManager.fileExists(urlPath(log.sourceURL)))
            return missing(OrganizationServiceError::sourceFileMissing(log.sourceURL));
        return placeAtFreeName(log.destinationURL, [this, &log](const QUrl &to) {
            return passOn(fileManager.moveItem(urlPath(log.sourceURL), urlPath(to)));
        });
    case RuleActionKind::copyToFolder:
    case RuleActionKind::compressToArchive: {
        if (!fileManager.fileExists(urlPath(log.sourceURL)))
            return missing(OrganizationServiceError::sourceFileMissing(log.sourceURL));
        if (auto created = fileManager.createDirectory(standardizedParentPath(log.destinationURL)); !created)
            return std::unexpected(OrganizationFailure(created.error()));
        if (log.actionKind == RuleActionKind::compressToArchive)
            return placeAtFreeName(log.destinationURL,
                                   [this, &log](const QUrl &to) { return createZipArchive(log.sourceURL, to); });
        return placeAtFreeName(log.destinationURL, [this, &log](const QUrl &to) {
            return passOn(fileManager.copyItem(urlPath(log.sourceURL), urlPath(to)));
        });
    }
    case RuleActionKind::assignFinderTag:
        if (!fileManager.fileExists(urlPath(log.sourceURL)))
            return missing(OrganizationServiceError::sourceFileMissing(log.sourceURL));
        if (auto tagged = updateFinderTag(log.actionValue, log.sourceURL, true); !tagged)
            return std::unexpected(tagged.error());
        return log.sourceURL;
    default:
        return log.sourceURL;
    }
}

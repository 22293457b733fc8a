#include "execution/organization_service.h"

#include "engine/action_kind_groups.h"
#include "engine/plan_conflict_detector.h"
#include "engine/plan_paths.h"
#include "engine/plan_satisfaction.h"
#include "engine/rule_engine.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "platform/exact_path_bytes.h"
#include "platform/zip_archive.h"

#include <QDir>

#include <cerrno>

using zavik::standardizedPath;
using zavik::urlPath;
using zavik::engine::standardizedParentPath;

namespace {

QString lastComponent(const QUrl &url)
{
    return zavik::displayedName(standardizedPath(url));
}

bool isMoveKind(RuleActionKind kind)
{
    return kind == RuleActionKind::moveToFolder || kind == RuleActionKind::archiveToFolder ||
           kind == RuleActionKind::renameWithDate || kind == RuleActionKind::renameWithTemplate;
}

// The same entry of the same folder, however the folder was spelt (a link to it included).
bool isSameLocation(const zavik::FileManager &fileManager, const QUrl &a, const QUrl &b)
{
    const QString first = standardizedPath(a);
    const QString second = standardizedPath(b);
    if (first == second) return true;
    if (zavik::lastPathComponent(first) != zavik::lastPathComponent(second)) return false;
    return fileManager.isSameFolder(zavik::parentPath(first), zavik::parentPath(second));
}

// The same item on disk: one device and inode, whatever the two paths say.
bool isSameItem(const zavik::FileManager &fileManager, const QUrl &a, const QUrl &b)
{
    const std::optional<FileIdentity> first = fileManager.identity(urlPath(a));
    const std::optional<FileIdentity> second = first ? fileManager.identity(urlPath(b)) : std::nullopt;
    return second && first->device == second->device && first->inode == second->inode;
}

// A step that takes the file away after a copy or archive of it runs only while that copy still holds the
// file's bytes: one found made may be a while old, and a file edited in place since (its date kept, on a
// card whose file system records no change time) would be lost; one made moments ago may have been read
// from a file still being written.
OrganizationResult<void> checkMadeResults(const OrganizationPlan &plan)
{
    if (const std::optional<MadeResult> changed = PlanSatisfaction::madeResultNoLongerHeld(plan))
        return std::unexpected(OrganizationFailure(
            OrganizationServiceError::madeResultChanged(changed->destinationURL, changed->isMadeInRun)));
    return {};
}

const QString alreadyInPlacePhrase = QStringLiteral("文件已在目标位置，已跳过");

// A path whose bytes would name another item than its text does, or stop short at U+0000, is refused.
OrganizationResult<void> exactPath(const QUrl &url)
{
    if (zavik::exactPathBytes(urlPath(url))) return {};
    return std::unexpected(OrganizationFailure(OrganizationServiceError::inexactPath(url)));
}

} // namespace

QUrl OrganizationService::uniqueDestination(const QUrl &url, const QSet<QString> &reservedPaths) const
{
    const QString path = urlPath(url);
    if (!fileManager.fileExists(path) && !reservedPaths.contains(standardizedPath(url))) return url;
    return PlanConflictDetector::firstAvailableDestination(
        url, reservedPaths, [this](const QString &candidate) { return fileManager.fileExists(candidate); });
}

OrganizationResult<void> OrganizationService::confineDestination(const OrganizationPlan &plan, const QString &sourcePath,
                                                                 const QString &destinationPath) const
{
    const QString sourceFolder = zavik::parentPath(sourcePath);
    const QString plannedFolder = zavik::parentPath(destinationPath);
    const auto isWithin = [](const QString &folder, const QString &source) {
        return RuleEngine::destinationConfinement(folder, QUrl::fromLocalFile(source)) ==
               DestinationConfinement::withinSourceFolder;
    };
    // A folder named outside on purpose is left to execution preparation, which knows the run's origin.
    if (!isWithin(plannedFolder, sourceFolder)) return {};
    const std::optional<QString> realFolder = fileManager.realLocation(plannedFolder);
    const std::optional<QString> realSource = fileManager.realLocation(sourceFolder);
    if (realFolder && realSource && isWithin(*realFolder, *realSource)) return {};
    return std::unexpected(
        OrganizationFailure(OrganizationServiceError::destinationEscapesFolder(plan.destinationURL)));
}

std::optional<OrganizationResult<QUrl>>
OrganizationService::movedWithoutChecks(const QUrl &from, const QUrl &to, bool *taken, QStringList *lostTags) const
{
    return movedWithoutChecks(urlPath(from), to, urlPath(to), taken, lostTags);
}

std::optional<OrganizationResult<QUrl>> OrganizationService::movedWithoutChecks(const QString &fromPath, const QUrl &to,
                                                                              const QString &toPath, bool *taken,
                                                                              QStringList *lostTags) const
{
    auto moved = fileManager.moveItem(fromPath, toPath, lostTags);
    if (moved) return OrganizationResult<QUrl>(to);
    const int code = moved.error().code;
    if (code != EEXIST && code != ENOENT && code != ENOTDIR)
        return OrganizationResult<QUrl>(std::unexpected(OrganizationFailure(moved.error())));
    if (taken) *taken = code == EEXIST;
    return std::nullopt;
}

OrganizationResult<QUrl> OrganizationService::transfer(const OrganizationPlan &plan, QStringList *lostTags,
                                                       QStringList *createdFolders, QString *nothingDone) const
{
    // Each path is read off its URL once: thousands of files pay for every reading.
    const QString source = urlPath(plan.sourceURL);
    const QString planned = urlPath(plan.destinationURL);
    if (!zavik::exactPathBytes(planned))
        return std::unexpected(OrganizationFailure(OrganizationServiceError::inexactPath(plan.destinationURL)));
    if (auto confined = confineDestination(plan, source, planned); !confined) return std::unexpected(confined.error());
    // Most moves land under a free name in a folder that is there: the move itself finds out, and only a
    // refused one pays for the folder and the name checks. A name that is taken proves its folder is there.
    bool taken = false;
    if (isMoveKind(plan.actionKind)) {
        if (auto moved = movedWithoutChecks(source, plan.destinationURL, planned, &taken, lostTags)) return *moved;
    }
    if (!taken) {
        if (auto created = fileManager.createDirectory(standardizedParentPath(plan.destinationURL), createdFolders); !created)
            return std::unexpected(OrganizationFailure(created.error()));
        // A move onto its own place is already done; a numbered search would rename the file instead. Only a
        // name that is taken can be the file's own (a missing file fails its move below).
        taken = fileManager.fileExists(planned);
    }
    // What holds the name may be the file itself, reached by another path: numbering would have it collide
    // with itself, renamed by a move or copied beside itself.
    if (taken && isMoveKind(plan.actionKind) &&
        (isSameLocation(fileManager, plan.sourceURL, plan.destinationURL) ||
         isSameItem(fileManager, plan.sourceURL, plan.destinationURL))) {
        *nothingDone = alreadyInPlacePhrase;
        return plan.sourceURL;
    }
    if (taken && plan.actionKind == RuleActionKind::copyToFolder &&
        isSameItem(fileManager, plan.sourceURL, plan.destinationURL)) {
        *nothingDone = RuleEngine::copyOntoItselfReason();
        return plan.sourceURL;
    }
    // Another run of the same rule may have made this very copy or archive moments ago, before the check or
    // between the check and the write: a numbered second one would only duplicate it.
    const auto isMadeAlready = [&] {
        if (!PlanSatisfaction::holdsResultOfCurrentSource(plan)) return false;
        *nothingDone = QString::fromUtf16(zavik::execution::madeAlreadyPhrase);
        return true;
    };
    if (taken && isMadeAlready()) return plan.destinationURL;

    const QUrl destination = taken ? uniqueDestination(plan.destinationURL, {}) : plan.destinationURL;
    const QString target = taken ? urlPath(destination) : planned;
    OrganizationResult<void> done;
    if (plan.actionKind == RuleActionKind::copyToFolder)
        done = passOn(fileManager.copyItem(source, target, lostTags));
    else if (plan.actionKind == RuleActionKind::compressToArchive)
        done = createZipArchive(plan.sourceURL, destination);
    else
        done = passOn(fileManager.moveItem(source, target, lostTags));
    if (!done) {
        const PlatformError *system = done.error().platformError();
        if (!taken && system && system->code == EEXIST && isMadeAlready()) return plan.destinationURL;
        return std::unexpected(done.error());
    }
    return destination;
}

OrganizationResult<OperationLog> OrganizationService::apply(const OrganizationPlan &plan,
                                                            std::optional<QUuid> snapshotID,
                                                            std::optional<QUuid> executionBatchID) const
{
    const zavik::StepsUnderWay::Step underWay = stepsUnderWay.begin();
    QUrl destination;
    bool canUndo = true;
    std::optional<AutomationExecutionMetadata> metadata;
    QStringList lostTags;
    QStringList createdFolders;
    QString nothingDone;
    // Every kind but the local tag hands the path to the system or to a program.
    if (plan.actionKind != RuleActionKind::assignLocalTag) {
        if (auto exact = exactPath(plan.sourceURL); !exact) return std::unexpected(exact.error());
    }

    switch (plan.actionKind) {
    case RuleActionKind::moveToFolder:
    case RuleActionKind::archiveToFolder:
    case RuleActionKind::renameWithDate:
    case RuleActionKind::renameWithTemplate:
    case RuleActionKind::copyToFolder:
    case RuleActionKind::compressToArchive: {
        auto moved = transfer(plan, &lostTags, &createdFolders, &nothingDone);
        if (!moved) return std::unexpected(moved.error());
        if (!nothingDone.isEmpty())
            return zavik::execution::nothingDoneLog(plan, nothingDone, executionBatchID, language);
        destination = *moved;
        break;
    }
    case RuleActionKind::moveToTrash: {
        if (auto resting = checkMadeResults(plan); !resting) return std::unexpected(resting.error());
        auto trashed = fileManager.trashItem(urlPath(plan.sourceURL));
        if (!trashed) return std::unexpected(OrganizationFailure(trashed.error()));
        destination = trashed->isEmpty() ? plan.destinationURL : QUrl::fromLocalFile(*trashed);
        break;
    }
    case RuleActionKind::deletePermanently:
        if (auto resting = checkMadeResults(plan); !resting) return std::unexpected(resting.error());
        if (auto removed = fileManager.removeItem(urlPath(plan.sourceURL)); !removed)
            return std::unexpected(OrganizationFailure(removed.error()));
        destination = plan.sourceURL;
        canUndo = false;
        break;
    case RuleActionKind::assignLocalTag:
        destination = plan.destinationURL; // the tag lives in the store, not on disk
        break;
    case RuleActionKind::assignFinderTag:
        if (auto tagged = updateFinderTag(plan.actionValue, plan.sourceURL, true); !tagged)
            return std::unexpected(tagged.error());
        destination = plan.sourceURL;
        break;
    case RuleActionKind::runShellScript:
    case RuleActionKind::runAppleScript:
    case RuleActionKind::runJavaScriptAutomation:
    case RuleActionKind::runShortcut: {
        const QString value = plan.actionValue.value_or(QString());
        auto run = plan.actionKind == RuleActionKind::runShortcut
                       ? runShortcut(value, plan.sourceURL)
                       : runAutomationScript(value, plan.actionKind, plan.sourceURL);
        if (!run) return std::unexpected(run.error());
        metadata = run->metadata;
        destination = plan.sourceURL;
        canUndo = false;
        break;
    }
    }

    OperationLog log = zavik::execution::planOperationLog(plan, executionBatchID);
    log.destinationURL = destination;
    log.summary = summary(plan, destination, language);
    log.canUndo = canUndo;
    log.snapshotID = snapshotID;
    log.automationMetadata = metadata;
    if (!lostTags.isEmpty()) log.lostTags = lostTags;
    if (!createdFolders.isEmpty()) log.createdFolders = createdFolders;
    // Undo and redo compare against this before they act. Folders change with their contents, so only a
    // plain file is recorded; a folder is marked as one, so that the history and the undo can name it so.
    if (zavik::engine::isRelocating(plan.actionKind) || zavik::engine::isFilePlacing(plan.actionKind)) {
        bool isRegularFile = false;
        bool isDirectory = false;
        const std::optional<FileIdentity> identity =
            fileManager.identity(urlPath(destination), &isRegularFile, &isDirectory);
        if (identity && isRegularFile) log.organizedFile = identity;
        log.isFolder = identity && isDirectory;
    }
    return log;
}

OrganizationResult<void> OrganizationService::trashItemIfPossible(const QUrl &url) const
{
    const QString path = urlPath(url);
    auto trashed = fileManager.trashItem(path);
    if (trashed) return {};
    if (trashed.error().isNoSuchFile()) return std::unexpected(OrganizationFailure(trashed.error()));
    return passOn(fileManager.removeItem(path));
}

OrganizationResult<void> OrganizationService::createZipArchive(const QUrl &sourceURL, const QUrl &destinationURL) const
{
    for (const QUrl &url : {sourceURL, destinationURL}) {
        if (auto exact = exactPath(url); !exact) return exact;
    }
    auto created = zavik::createZipArchive(urlPath(sourceURL), urlPath(destinationURL));
    if (!created)
        return std::unexpected(
            OrganizationFailure(OrganizationServiceError::archiveCreationFailed(destinationURL, created.error())));
    return {};
}

OrganizationResult<void> OrganizationService::updateFinderTag(const std::optional<QString> &tagName, const QUrl &url,
                                                              bool adding) const
{
    const QString name = tagName.value_or(QString()).trimmed();
    if (name.isEmpty()) return {};
    if (adding && name.contains(QLatin1Char(',')))
        return std::unexpected(OrganizationFailure(OrganizationServiceError::tagNameContainsComma(name)));
    const QString path = urlPath(url);
    // A list that could not be read is not an empty one: writing would wipe the file's other tags.
    auto read = fileManager.tagNames(path);
    if (!read) return std::unexpected(OrganizationFailure(read.error()));
    QStringList tags = *read;
    const auto sameTag = [&name](const QString &tag) {
        return zavik::canonicalText(tag).compare(zavik::canonicalText(name), Qt::CaseInsensitive) == 0;
    };
    if (adding) {
        if (std::any_of(tags.cbegin(), tags.cend(), sameTag)) return {};
        tags.append(name);
    } else if (tags.removeIf(sameTag) == 0) {
        return {};
    }
    return passOn(fileManager.setTagNames(path, tags));
}

QString OrganizationService::summary(const OrganizationPlan &plan, const QUrl &finalDestination, ZavikLanguage language)
{
    const QString name = lastComponent(plan.sourceURL);
    const QString folder = zavik::displayedName(standardizedParentPath(finalDestination));
    switch (plan.actionKind) {
    case RuleActionKind::moveToFolder:
    case RuleActionKind::archiveToFolder:
    case RuleActionKind::renameWithDate:
    case RuleActionKind::renameWithTemplate:
        return name + QStringLiteral(" -> ") + folder;
    case RuleActionKind::copyToFolder:
        return localizedFormat(QStringLiteral("复制 %@ -> %@"), {name, folder}, language);
    case RuleActionKind::compressToArchive:
        return localizedFormat(QStringLiteral("压缩 %@ -> %@"), {name, lastComponent(finalDestination)}, language);
    case RuleActionKind::moveToTrash:
        return localizedFormat(QStringLiteral("放入废纸篓 %@"), {name}, language);
    case RuleActionKind::deletePermanently:
        return localizedFormat(QStringLiteral("永久删除 %@"), {name}, language);
    case RuleActionKind::assignLocalTag:
        return localizedFormat(QStringLiteral("%@ 添加标签"), {name}, language);
    case RuleActionKind::assignFinderTag:
        return localizedFormat(QStringLiteral("%@ 添加 Finder 标签"), {name}, language);
    case RuleActionKind::runShellScript:
        return localizedFormat(QStringLiteral("%@ 运行 Shell 脚本"), {name}, language);
    case RuleActionKind::runAppleScript:
        return localizedFormat(QStringLiteral("%@ 运行 AppleScript"), {name}, language);
    case RuleActionKind::runJavaScriptAutomation:
        return localizedFormat(QStringLiteral("%@ 运行 JXA 脚本"), {name}, language);
    case RuleActionKind::runShortcut:
        return localizedFormat(QStringLiteral("%@ 运行快捷指令"), {name}, language);
    }
    return name;
}

QString OrganizationService::localizedFormat(const QString &phrase, const QVariantList &arguments,
                                             ZavikLanguage language)
{
    return ZavikLocalizer::phrase(phrase, language, arguments);
}

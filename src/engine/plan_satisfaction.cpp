#include "engine/plan_satisfaction.h"

#include "engine/action_kind_groups.h"
#include "engine/engine_text.h"
#include "engine/held_pipeline_steps.h"
#include "engine/local_tag_name.h"
#include "engine/plan_conflict_detector.h"
#include "engine/plan_paths.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "platform/file_manager.h"
#include "platform/file_name.h"
#include "platform/file_version.h"

#include <algorithm>

using zavik::engine::foldedText;

namespace PlanSatisfaction {

namespace {

MadeResultVerdicts &madeResultsOf(const PlanSatisfactionContext &context)
{
    return context.madeResults ? *context.madeResults : MadeResultVerdicts::forgetful();
}

// The version of a regular file at `path` that may be a copy of the plan's file: of its size and time.
std::optional<zavik::FileVersion> copyCandidate(const OrganizationPlan &plan, const QString &path)
{
    const auto copy = zavik::regularFileVersion(path);
    if (!copy || copy->byteSize != plan.file.byteSize ||
        copy->modifiedNanoseconds / 1'000'000 != plan.file.modifiedAt.toMSecsSinceEpoch())
        return std::nullopt;
    return copy;
}

// A copy made by the organiser keeps the source's size and modification time, and its bytes: another file
// of the same size and second is no copy, and taking it for one would let a later step remove the source.
// The bytes are read only where size and time agree, and only once for the two files as they are. The source
// itself, reached by whatever path, is no copy of itself.
bool holdsCopyAt(const OrganizationPlan &plan, const QString &copyPath, MadeResultVerdicts &madeResults,
                 const zavik::CancellationToken &cancellation)
{
    const auto copy = copyCandidate(plan, copyPath);
    if (!copy) return false;
    const QString sourcePath = zavik::urlPath(plan.sourceURL);
    const auto source = zavik::regularFileVersion(sourcePath);
    if (!source || (source->device == copy->device && source->inode == copy->inode)) return false;
    return madeResults.holdsSameData({sourcePath, *source}, {copyPath, *copy}, cancellation) == std::optional(true);
}

// Where a run puts a copy whose name is taken: the numbered names beside the destination, in the order a run
// tries them, up to the first that is free, for a run never passes a free one. `visit` answers whether to stop.
template <typename Visit> std::optional<QString> numberedNameWhere(const QUrl &destination, Visit visit)
{
    const QString path = zavik::urlPath(destination);
    if (!zavik::FileManager().fileExists(path)) return std::nullopt; // a free name: nothing was numbered
    const QString folder = zavik::parentPath(path);
    const QString name = zavik::lastPathComponent(path);
    for (int number = 1; number <= PlanConflictDetector::numberedNameLimit; ++number) {
        const QString candidate = folder + QLatin1Char('/') + zavik::numberedFileName(name, number);
        if (!zavik::FileManager().fileExists(candidate)) return std::nullopt;
        if (visit(candidate)) return candidate;
    }
    return std::nullopt;
}

// The copy a plan would make, found made: at its destination, or where a run of the rule put it when
// another file held that name, under a numbered name beside it ("report-1.pdf") that holds the file's size,
// time and bytes. Without it an identical file copied there before would have the file copied again at
// every run, one more numbered copy each time.
bool holdsCopy(const OrganizationPlan &plan, MadeResultVerdicts &madeResults,
               const zavik::CancellationToken &cancellation)
{
    if (holdsCopyAt(plan, zavik::urlPath(plan.destinationURL), madeResults, cancellation)) return true;
    const auto holdsItAt = [&](const QString &candidate) {
        return !cancellation.isCancelled() && holdsCopyAt(plan, candidate, madeResults, cancellation);
    };
    return numberedNameWhere(plan.destinationURL, holdsItAt).has_value();
}

// Where a copy found made lies: its destination, unless a numbered name beside it holds a file of its size and
// time while the destination does not. The bytes were compared when it was found made, and are again before
// a step removes the file.
QUrl madeCopyURL(const OrganizationPlan &plan)
{
    if (copyCandidate(plan, zavik::urlPath(plan.destinationURL))) return plan.destinationURL;
    const std::optional<QString> numbered = numberedNameWhere(
        plan.destinationURL, [&](const QString &candidate) { return copyCandidate(plan, candidate).has_value(); });
    return numbered ? QUrl::fromLocalFile(*numbered) : plan.destinationURL;
}

// An archive made by the organiser holds the source under its own name and nothing else, with the CRC-32
// of the source's bytes as they are now: a member of the same name and size may be a stranger's or the
// source before an edit of the same length.
bool holdsArchive(const OrganizationPlan &plan, MadeResultVerdicts &madeResults,
                  const zavik::CancellationToken &cancellation, const QString &memberName = {})
{
    const QString archivePath = zavik::urlPath(plan.destinationURL);
    const auto archive = zavik::regularFileVersion(archivePath);
    if (!archive) return false;
    const QString sourcePath = zavik::urlPath(plan.sourceURL);
    const auto source = zavik::regularFileVersion(sourcePath);
    if (!source || source->byteSize != plan.file.byteSize) return false;
    return madeResults.holdsOnly({sourcePath, *source}, {archivePath, *archive}, cancellation, memberName) ==
           std::optional(true);
}

bool carriesFinderTag(const OrganizationPlan &plan)
{
    const QString wanted = foldedText(plan.actionValue.value_or(QString()).trimmed());
    if (wanted.isEmpty()) return false;
    for (const QString &tag : plan.file.finderTags)
        if (foldedText(tag) == wanted) return true;
    return false;
}

bool carriesLocalTag(const OrganizationPlan &plan, const PlanSatisfactionContext &context)
{
    const auto tagID = context.tagIDsByName.constFind(foldedText(zavik::engine::localTagName(plan, context.language)));
    if (tagID == context.tagIDsByName.cend()) return false;
    return context.assignmentKeys.contains({zavik::standardizedPath(plan.file.url), *tagID});
}

// By row, the copies and archives made already that the Trash and delete steps after them in their pipeline
// rest on. A list without such steps, as a copy rule's thousands of copies are, costs one walk.
QHash<qsizetype, QList<MadeResult>> madeResultsRestedOn(const QList<OrganizationPlan> &plans,
                                                        const QList<qsizetype> &madeRows)
{
    QHash<qsizetype, QList<MadeResult>> resting;
    if (madeRows.isEmpty() || std::ranges::none_of(plans, [](const OrganizationPlan &plan) {
            return zavik::engine::takesFileAway(plan.actionKind);
        }))
        return resting;
    QHash<std::pair<QUuid, QUuid>, QList<MadeResult>> madeByPipeline;
    qsizetype next = 0;
    for (qsizetype row = 0; row < plans.size(); ++row) {
        const OrganizationPlan &plan = plans.at(row);
        const std::pair<QUuid, QUuid> pipeline = zavik::engine::pipelineOf(plan);
        if (next < madeRows.size() && madeRows.at(next) == row) {
            ++next;
            const QString memberName = zavik::lastPathComponent(zavik::urlPath(plan.sourceURL));
            if (plan.actionKind == RuleActionKind::copyToFolder)
                madeByPipeline[pipeline].append({plan.actionKind, madeCopyURL(plan), memberName});
            else if (zavik::engine::makesResultOfFile(plan.actionKind))
                madeByPipeline[pipeline].append({plan.actionKind, plan.destinationURL, memberName});
            continue;
        }
        if (madeByPipeline.isEmpty() || !zavik::engine::takesFileAway(plan.actionKind)) continue;
        if (const auto made = madeByPipeline.constFind(pipeline); made != madeByPipeline.cend())
            resting.insert(row, *made);
    }
    return resting;
}

// The plan as its source is on disk now rather than as it was scanned; none when it is no regular file.
std::optional<OrganizationPlan> withCurrentSource(const OrganizationPlan &plan)
{
    const auto source = zavik::regularFileVersion(zavik::urlPath(plan.sourceURL));
    if (!source) return std::nullopt;
    OrganizationPlan current = plan;
    current.file.byteSize = source->byteSize;
    current.file.modifiedAt = QDateTime::fromMSecsSinceEpoch(source->modifiedNanoseconds / 1'000'000, Qt::UTC);
    return current;
}

// A result made in this run from the file as it still is: nothing has touched the file since the step began
// to read it (its state was settled then), and the result is still there.
bool isMadeFromFileAsItIs(const OrganizationPlan &plan, const MadeResult &made)
{
    if (!made.sourceBefore) return false;
    const auto now = zavik::regularFileVersion(zavik::urlPath(plan.sourceURL));
    return now && asFileState(*now) == *made.sourceBefore &&
           zavik::regularFileVersion(zavik::urlPath(made.destinationURL));
}

void addMadeResults(OrganizationPlan &plan, const QList<MadeResult> &made)
{
    for (const MadeResult &result : made)
        if (!plan.restsOnMadeResults.contains(result)) plan.restsOnMadeResults.append(result);
}

} // namespace

PlanSatisfactionContext makeContext(const QList<ZavikTag> &tags, const QList<FileTagAssignment> &fileTagAssignments,
                                    ZavikLanguage language, std::shared_ptr<MadeResultVerdicts> madeResults)
{
    PlanSatisfactionContext context;
    context.language = language;
    context.madeResults = std::move(madeResults);
    for (const ZavikTag &tag : tags)
        if (const QString key = foldedText(tag.name); !context.tagIDsByName.contains(key)) context.tagIDsByName.insert(key, tag.id);
    context.assignmentKeys.reserve(fileTagAssignments.size());
    for (const FileTagAssignment &assignment : fileTagAssignments)
        context.assignmentKeys.insert({zavik::standardizedPath(assignment.fileURL), assignment.tagID});
    return context;
}

bool isSatisfied(const OrganizationPlan &plan, const PlanSatisfactionContext &context,
                 const zavik::CancellationToken &cancellation)
{
    // The file is already where the plan would put it.
    if (zavik::engine::isRelocating(plan.actionKind))
        return zavik::standardizedPath(plan.sourceURL) == zavik::standardizedPath(plan.destinationURL);
    switch (plan.actionKind) {
    case RuleActionKind::copyToFolder:
        return holdsCopy(plan, madeResultsOf(context), cancellation);
    case RuleActionKind::compressToArchive:
        return holdsArchive(plan, madeResultsOf(context), cancellation);
    case RuleActionKind::assignFinderTag:
        return carriesFinderTag(plan);
    case RuleActionKind::assignLocalTag:
        return carriesLocalTag(plan, context);
    default: // deletions and scripts never count as done
        return false;
    }
}

bool readsDisk(const OrganizationPlan &plan)
{
    return zavik::engine::makesResultOfFile(plan.actionKind);
}

bool holdsResultOfCurrentSource(const OrganizationPlan &plan)
{
    if (!zavik::engine::makesResultOfFile(plan.actionKind)) return false;
    const std::optional<OrganizationPlan> current = withCurrentSource(plan);
    return current && isSatisfied(*current, {});
}

FileState asFileState(const zavik::FileVersion &version)
{
    return {version.device, version.inode, version.byteSize, version.modifiedNanoseconds, version.changedNanoseconds};
}

void noteMadeResults(QList<OrganizationPlan> &plans, const QList<qsizetype> &madeRows)
{
    const QHash<qsizetype, QList<MadeResult>> resting = madeResultsRestedOn(plans, madeRows);
    for (auto step = resting.cbegin(); step != resting.cend(); ++step)
        addMadeResults(plans[step.key()], step.value());
}

std::optional<MadeResult> madeResultNoLongerHeld(const OrganizationPlan &plan)
{
    for (const MadeResult &made : plan.restsOnMadeResults) {
        if (isMadeFromFileAsItIs(plan, made)) continue;
        // The made step as it would be planned for the file about to go: compared with its bytes as they are,
        // an archive's member under the name it was archived by, which a rename since has not changed.
        OrganizationPlan step = plan;
        step.actionKind = made.actionKind;
        step.destinationURL = made.destinationURL;
        const std::optional<OrganizationPlan> current = withCurrentSource(step);
        MadeResultVerdicts &readAfresh = MadeResultVerdicts::forgetful();
        const bool holds = current && (made.actionKind == RuleActionKind::compressToArchive
                                           ? holdsArchive(*current, readAfresh, {}, made.memberName)
                                           : isSatisfied(*current, {}));
        if (!holds) return made;
    }
    return std::nullopt;
}

QList<OrganizationPlan> filterUnsatisfied(const QList<OrganizationPlan> &plans, const PlanSatisfactionContext &context,
                                          const zavik::CancellationToken &cancellation)
{
    // Decided first and copied only when something is done: a plan carries its whole rule, so a copy of
    // thousands of them costs more than the checks.
    QList<qsizetype> done;
    for (qsizetype row = 0; row < plans.size(); ++row) {
        if (cancellation.isCancelled()) return {};
        if (isSatisfied(plans.at(row), context, cancellation)) done.append(row);
    }
    if (cancellation.isCancelled()) return {}; // the last comparison may have been cut short
    // Nothing dropped: hand back the caller's list itself, which later comparisons recognise at once.
    if (done.isEmpty()) return plans;
    const QHash<qsizetype, QList<MadeResult>> resting = madeResultsRestedOn(plans, done);
    QList<OrganizationPlan> kept;
    kept.reserve(plans.size() - done.size());
    qsizetype next = 0;
    for (qsizetype row = 0; row < plans.size(); ++row) {
        if (next < done.size() && done.at(next) == row) {
            ++next;
            continue;
        }
        kept.append(plans.at(row));
        if (const auto made = resting.constFind(row); made != resting.cend()) addMadeResults(kept.last(), *made);
    }
    return kept;
}

} // namespace PlanSatisfaction

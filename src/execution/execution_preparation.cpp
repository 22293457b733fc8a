#include "execution/execution_preparation.h"

#include "engine/action_kind_groups.h"
#include "engine/held_pipeline_steps.h"
#include "engine/plan_paths.h"
#include "engine/plan_satisfaction.h"
#include "execution/organization_batch.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "platform/exact_path_bytes.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

QString ExecutionFailure::localizedDescription(ZavikLanguage language) const
{
    if (const auto *protection = std::get_if<ProjectProtectionError>(&error)) return protection->localizedDescription;
    return std::get<OrganizationFailure>(error).localizedDescription(language);
}

namespace zavik::execution {

namespace {

const QString insideProjectPhrase = QStringLiteral("已跳过 · 位于项目内");
const QString newFolderPhrase = QStringLiteral("已跳过 · 新目录，尚未确认");
const QString destinationTakenPhrase = QStringLiteral("目标已存在，已跳过");

// Answers per distinct key once per call: a folder's age, or the volume of a folder.
template <typename Value> class CallCache {
public:
    template <typename Lookup> Value value(const QString &key, Lookup lookup)
    {
        if (const auto found = m_values.constFind(key); found != m_values.cend()) return *found;
        return *m_values.insert(key, lookup());
    }

private:
    QHash<QString, Value> m_values;
};

// The standardized path of the folder holding the file.
QString folderOf(const QUrl &file)
{
    return standardizedPath(zavik::parentPath(urlPath(file)));
}

// `sourceFolder` is the plan's source folder, worked out already for the new-folder guard.
OrganizationPlanVolumeRelationship volumeRelationship(const OrganizationPlan &plan, const QString &sourceFolder,
                                                      const ExecutionPreparationContext &context,
                                                      CallCache<std::optional<QUrl>> &volumes)
{
    using Relationship = OrganizationPlanVolumeRelationship;
    if (!engine::isFilePlacing(plan.actionKind)) return Relationship::notFileTransfer;
    // A file lies on its folder's volume (bind-mounting a single file is the rare exception, and a wrong
    // guess only picks the worker: a move across volumes still copies), so siblings share one lookup. The
    // folder's URL is only made for a lookup: thousands of plans share a few folders.
    const auto volumeOfFolder = [&](const QString &folder) {
        return volumes.value(folder, [&] { return context.volumeURL(QUrl::fromLocalFile(folder)); });
    };
    const auto source = volumeOfFolder(sourceFolder);
    if (!source) return Relationship::unresolved;
    const auto destination = volumeOfFolder(folderOf(plan.destinationURL));
    if (!destination) return Relationship::unresolved;
    return *source == *destination ? Relationship::sameVolume : Relationship::crossVolume;
}

// Whether the planned destinations are taken. A folder that many of them share is read once, where that
// is cheaper than testing each name (an existence test costs several microseconds); the other names are
// tested on all cores at once, since thousands of tests one after another would hold up the run.
// Conflict resolution goes on asking the disk for anything else.
PlanConflictDetector::PathExists prefetchedDestinations(const QList<OrganizationPlan> &plans,
                                                        const ExecutionPreparationContext &context)
{
    constexpr qsizetype listedFrom = 16; // names in one folder
    QHash<QString, QStringList> byFolder;
    for (const OrganizationPlan &plan : plans)
        if (engine::isFilePlacing(plan.actionKind)) {
            const QString path = urlPath(plan.destinationURL);
            byFolder[zavik::parentPath(path)].append(path);
        }
    auto known = std::make_shared<QHash<QString, bool>>();
    QStringList tested;
    for (auto folder = byFolder.cbegin(); folder != byFolder.cend(); ++folder) {
        const std::optional<QSet<QByteArray>> names = folder->size() >= listedFrom && context.folderNames
                                                          ? context.folderNames(folder.key(), folder->size())
                                                          : std::nullopt;
        if (!names) {
            tested.append(*folder);
            continue;
        }
        for (const QString &path : *folder) {
            const std::optional<QByteArray> bytes = exactPathBytes(path);
            known->insert(path, bytes && names->contains(zavik::lastPathComponent(*bytes)));
        }
    }
    const QList<bool> taken = QtConcurrent::blockingMapped<QList<bool>>(tested, context.pathExists);
    for (qsizetype i = 0; i < tested.size(); ++i)
        known->insert(tested.at(i), taken.at(i));
    return [known, pathExists = context.pathExists](const QString &path) {
        const auto found = known->constFind(path);
        return found != known->cend() ? *found : pathExists(path);
    };
}

using FolderDates = CallCache<std::optional<QDateTime>>;

// The new-folder guard: a guarded kind, not released by the user, from a folder younger than a day. A date
// in the future counts as new: the folder's clock cannot be trusted to say otherwise. `folder` is the
// plan's source folder.
bool isHeldAsNewFolder(const OrganizationPlan &plan, const QString &folder, const ExecutionPreparationContext &context,
                       FolderDates &folderDates)
{
    if (!engine::isProjectGuarded(plan.actionKind) || plan.allowsProtectedExecution) return false;
    const auto created = folderDates.value(folder, [&] { return context.sourceDirectoryCreatedAt(plan.sourceURL); });
    return created && created->secsTo(context.now) < newDirectoryAgeLimitSeconds;
}

} // namespace

bool isProjectProtected(const OrganizationPlan &plan)
{
    const ProjectContext &project = plan.file.projectContext;
    return engine::isProjectGuarded(plan.actionKind) && project.isInProject && !project.isBuildArtifact &&
           !plan.allowsProtectedExecution && !(plan.rule && plan.rule->allowsProjectFiles);
}

std::expected<void, ProjectProtectionError> checkProjectProtection(const OrganizationPlan &plan, ZavikLanguage language)
{
    if (isProjectProtected(plan))
        return std::unexpected(ProjectProtectionError{ProjectProtectionError::Code::insideProject,
                                                      ZavikLocalizer::phrase(insideProjectPhrase, language)});
    if (plan.isBlocked())
        return std::unexpected(
            ProjectProtectionError{ProjectProtectionError::Code::blocked, *plan.executionBlockReason});
    return {};
}

PreparedExecutionPlans prepareExecutionPlans(const QList<OrganizationPlan> &plans,
                                             PlanConflictDetector::Strategy strategy,
                                             const ExecutionPreparationContext &context)
{
    PreparedExecutionPlans prepared;
    QList<OrganizationPlan> candidates;
    candidates.reserve(plans.size());
    QStringList sourceFolders; // by candidate
    sourceFolders.reserve(plans.size());
    FolderDates folderDates;
    // A step that does not run holds every later step of its pipeline: they are skipped with it, whichever
    // pass skips it.
    engine::HeldPipelineSteps held;
    const auto skip = [&prepared, &held](const OrganizationPlan &plan, const QString &reason,
                                         OrganizationPlanBlockKind kind = OrganizationPlanBlockKind::other) {
        prepared.skipped.append(plan);
        prepared.skipped.last().block(reason, kind);
        held.hold(plan);
    };
    const auto phrase = [&context](const QString &source) { return ZavikLocalizer::phrase(source, context.language); };
    for (const OrganizationPlan &plan : plans) {
        if (plan.isBlocked()) {
            prepared.skipped.append(plan);
            held.hold(plan);
            continue;
        }
        if (isProjectProtected(plan)) {
            skip(plan, phrase(insideProjectPhrase));
            continue;
        }
        QString folder = folderOf(plan.sourceURL);
        // A guard's own reason comes first, as staging gives it: the user releases it on the plan's row.
        if (isHeldAsNewFolder(plan, folder, context, folderDates)) {
            skip(plan, newFolderHoldReason(context.language), OrganizationPlanBlockKind::newFolder);
            continue;
        }
        if (held.followsHeldStep(plan)) {
            skip(plan, engine::earlierStepHoldReason(context.language), OrganizationPlanBlockKind::earlierStep);
            continue;
        }
        candidates.append(plan);
        sourceFolders.append(std::move(folder));
    }

    const PlanConflictDetector::PathExists destinationTaken = prefetchedDestinations(candidates, context);
    // A copy or archive that another run of the rule has made since the plans were built is done: renamed
    // out of the way it would only be made twice. Decided once a plan: the check reads the disk, and opens
    // an archive.
    QList<qsizetype> madeRows;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const OrganizationPlan &plan = candidates.at(i);
        if (destinationTaken(urlPath(plan.destinationURL)) && PlanSatisfaction::holdsResultOfCurrentSource(plan))
            madeRows.append(i);
    }
    if (!madeRows.isEmpty()) {
        // A Trash or delete step after one of them rests on it now, and is checked again before it runs.
        PlanSatisfaction::noteMadeResults(candidates, madeRows);
        QList<OrganizationPlan> kept;
        QStringList keptFolders;
        qsizetype next = 0;
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            if (next < madeRows.size() && madeRows.at(next) == i) {
                ++next;
                // Done: the rule's later steps find the file where it was, and rest on the copy noted above.
                prepared.skipped.append(std::move(candidates[i]));
                prepared.skipped.last().block(phrase(QString::fromUtf16(madeAlreadyPhrase)));
                continue;
            }
            kept.append(std::move(candidates[i]));
            keptFolders.append(std::move(sourceFolders[i]));
        }
        candidates = std::move(kept);
        sourceFolders = std::move(keptFolders);
    }

    CallCache<std::optional<QUrl>> volumes;
    const QList<PlanConflictDetector::Resolution> resolutions =
        PlanConflictDetector::resolveInPlace(candidates, strategy, destinationTaken);
    // The plans are annotated where they are, and the list becomes the executable one unless some were
    // skipped: thousands of plans are not copied again.
    bool anySkipped = false;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        OrganizationPlan &plan = candidates[i];
        const PlanConflictDetector::Resolution &resolution = resolutions.at(i);
        if (resolution.conflict)
            plan.preparationReviewNotes.append(conflictNote(*resolution.conflict, strategy, context.language));
        if (resolution.isSkipped) {
            anySkipped = true;
            // Without a conflict of its own, the plan was skipped with an earlier step of its pipeline.
            if (resolution.conflict)
                plan.block(phrase(destinationTakenPhrase));
            else
                plan.block(engine::earlierStepHoldReason(context.language), OrganizationPlanBlockKind::earlierStep);
            prepared.skipped.append(std::move(plan));
            continue;
        }
        plan.volumeRelationship = volumeRelationship(plan, sourceFolders.at(i), context, volumes);
    }
    if (!anySkipped) {
        prepared.executable = std::move(candidates);
        return prepared;
    }
    prepared.executable.reserve(candidates.size());
    for (qsizetype i = 0; i < candidates.size(); ++i)
        if (!resolutions.at(i).isSkipped) prepared.executable.append(std::move(candidates[i]));
    return prepared;
}

void blockPlansInNewFolders(QList<OrganizationPlan> &plans, const ExecutionPreparationContext &context)
{
    FolderDates folderDates;
    std::optional<QString> reason; // looked up once: a new tree holds thousands of plans
    // By position, so that a list with nothing to block is never copied.
    for (qsizetype i = 0; i < plans.size(); ++i) {
        const OrganizationPlan &plan = plans.at(i);
        // The kind first: a copy or a tag, of thousands, costs no path work.
        if (plan.isBlocked() || !engine::isProjectGuarded(plan.actionKind) ||
            !isHeldAsNewFolder(plan, folderOf(plan.sourceURL), context, folderDates))
            continue;
        if (!reason) reason = newFolderHoldReason(context.language);
        plans[i].block(*reason, OrganizationPlanBlockKind::newFolder);
    }
}

QString newFolderHoldReason(ZavikLanguage language)
{
    return ZavikLocalizer::phrase(newFolderPhrase, language);
}

OrganizationPlanReviewNote conflictNote(const PlanConflictDetector::Conflict &conflict,
                                        PlanConflictDetector::Strategy strategy, ZavikLanguage language)
{
    return {ZavikLocalizer::phrase(QStringLiteral("目标冲突"), language), conflict.localizedDetail(strategy, language),
            QStringLiteral("arrow.triangle.branch"), OrganizationPlanReviewSeverity::warning};
}

} // namespace zavik::execution

#include "engine/plan_satisfaction.h"

#include "engine/action_kind_groups.h"
#include "engine/engine_text.h"
#include "engine/local_tag_name.h"
#include "engine/plan_paths.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "platform/data_file.h"
#include "platform/directory_listing.h"
#include "platform/zip_package.h"

#include <QFile>

using zavik::engine::foldedText;

namespace PlanSatisfaction {

namespace {

std::optional<zavik::ItemStatus> regularFileAt(const QUrl &url)
{
    auto status = zavik::itemStatus(QFile::encodeName(zavik::urlPath(url)));
    if (!status || status->type != zavik::ItemStatus::Type::regularFile) return std::nullopt;
    return status;
}

// A copy made by the organiser keeps the source's size and modification time, and its bytes: another file
// of the same size and second is no copy, and taking it for one would let a later step remove the source.
// The bytes are read only where size and time agree. The source itself, reached by whatever path, is no
// copy of itself.
bool holdsCopy(const OrganizationPlan &plan, const zavik::CancellationToken &cancellation)
{
    const auto status = regularFileAt(plan.destinationURL);
    if (!status || status->byteSize != plan.file.byteSize ||
        status->modifiedNanoseconds / 1'000'000 != plan.file.modifiedAt.toMSecsSinceEpoch())
        return false;
    if (const auto source = regularFileAt(plan.sourceURL);
        source && source->device == status->device && source->inode == status->inode)
        return false;
    return zavik::haveSameData(zavik::urlPath(plan.sourceURL), zavik::urlPath(plan.destinationURL), cancellation) ==
           std::optional(true);
}

// An archive made by the organiser holds the source under its own name and nothing else, with the CRC-32
// of the source's bytes as they are now: a member of the same name and size may be a stranger's or the
// source before an edit of the same length. The source is read only where name and size agree.
bool holdsArchive(const OrganizationPlan &plan, const zavik::CancellationToken &cancellation)
{
    if (!regularFileAt(plan.destinationURL)) return false;
    const auto package = zavik::ZipPackage::open(zavik::urlPath(plan.destinationURL));
    if (!package) return false;
    const QList<zavik::ZipMemberEntry> members = package->members();
    if (members.size() != 1) return false;
    const zavik::ZipMemberEntry &member = members.first();
    if (member.name != zavik::lastPathComponent(zavik::urlPath(plan.sourceURL)) ||
        member.byteSize != plan.file.byteSize || !member.crc32)
        return false;
    const std::optional<zavik::DataChecksum> source = zavik::dataChecksum(zavik::urlPath(plan.sourceURL), cancellation);
    return source && source->byteSize == member.byteSize && source->crc32 == *member.crc32;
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

} // namespace

PlanSatisfactionContext makeContext(const QList<ZavikTag> &tags, const QList<FileTagAssignment> &fileTagAssignments,
                                    ZavikLanguage language)
{
    PlanSatisfactionContext context;
    context.language = language;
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
        return holdsCopy(plan, cancellation);
    case RuleActionKind::compressToArchive:
        return holdsArchive(plan, cancellation);
    case RuleActionKind::assignFinderTag:
        return carriesFinderTag(plan);
    case RuleActionKind::assignLocalTag:
        return carriesLocalTag(plan, context);
    default: // deletions and scripts never count as done
        return false;
    }
}

bool holdsResultOfCurrentSource(const OrganizationPlan &plan)
{
    if (plan.actionKind != RuleActionKind::copyToFolder && plan.actionKind != RuleActionKind::compressToArchive)
        return false;
    const auto source = regularFileAt(plan.sourceURL);
    if (!source) return false;
    OrganizationPlan current = plan;
    current.file.byteSize = source->byteSize;
    current.file.modifiedAt = QDateTime::fromMSecsSinceEpoch(source->modifiedNanoseconds / 1'000'000, Qt::UTC);
    return isSatisfied(current, {});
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
    QList<OrganizationPlan> kept;
    kept.reserve(plans.size() - done.size());
    qsizetype next = 0;
    for (qsizetype row = 0; row < plans.size(); ++row) {
        if (next < done.size() && done.at(next) == row) {
            ++next;
            continue;
        }
        kept.append(plans.at(row));
    }
    return kept;
}

} // namespace PlanSatisfaction

/*
 * Keeps the store's local tags and the assignments that tie a tag's ID to a file's URL. Tagging
 * plans add assignments, while moves, renames and permanent deletions carry them along or drop
 * them, so that tags follow a file by its location. Edits are made on a copy of the list, which
 * then goes back through its setter. Locations are compared by their standardized key, never by
 * the raw URL.
 */
#include "store/zavik_store.h"

#include "engine/local_tag_name.h"
#include "execution/organization_batch.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"

#include <algorithm>

using namespace zavik;

namespace {

// Assignments are matched by the standardized file URL, whatever form they were stored in.
QString assignmentKey(const QUrl &url)
{
    return standardizedFileURL(url).toString();
}

// "Work" and "work" count as one tag.
bool sameTagName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// A missing value, an empty one and one of blanks alone all lead to the fallback name, while "
// Bills " becomes "Bills". The fallback itself is not trimmed.
ZavikTag ZavikStore::tagForRuleValue(const std::optional<QString> &value, const QString &fallbackName)
{
    verifyStoreThread("tagForRuleValue");
    const QString trimmed = value.value_or(QString()).trimmed();
    return tagNamed(trimmed.isEmpty() ? fallbackName : trimmed);
}

// A lookup that can change the store: an unknown name is added as a teal tag. A known tag comes
// back with its own spelling and colour, whatever case was asked for.
ZavikTag ZavikStore::tagNamed(const QString &name)
{
    const auto found =
        std::ranges::find_if(m_tags, [&](const ZavikTag &tag) { return sameTagName(tag.name, name); });
    if (found != m_tags.cend()) return *found;
    ZavikTag created;
    created.name = name;
    created.color = ZavikTagColor::teal;
    QList<ZavikTag> tags = m_tags;
    tags.append(created);
    setTags(std::move(tags));
    return created;
}

// Returns one log per plan, in the order of the plans, even where the file already had the tag.
// Three plans that put the same tag on one file give one new assignment and three logs.
QList<OperationLog> ZavikStore::applyTagPlans(const QList<OrganizationPlan> &plans, std::optional<QUuid> snapshotID,
                                              std::optional<QUuid> executionBatchID)
{
    verifyStoreThread("applyTagPlans");
    QList<FileTagAssignment> assignments = m_fileTagAssignments;
    // Tags already on each file, so thousands of plans cost one pass over the assignments.
    QHash<QString, QSet<QUuid>> tagsByFile;
    for (const FileTagAssignment &assignment : std::as_const(assignments))
        tagsByFile[assignmentKey(assignment.fileURL)].insert(assignment.tagID);

    QList<OperationLog> logs;
    logs.reserve(plans.size());
    for (const OrganizationPlan &plan : plans) {
        const ZavikTag tag = tagNamed(engine::localTagName(plan, m_appLanguage));
        const QUrl file = standardizedFileURL(plan.file.url);
        // An untagged file gets an empty set here. The reference holds only until the hash next
        // grows, so nothing may be inserted into tagsByFile during the rest of the turn.
        QSet<QUuid> &fileTags = tagsByFile[assignmentKey(file)];
        if (!fileTags.contains(tag.id)) {
            FileTagAssignment assignment;
            assignment.fileURL = file;
            assignment.tagID = tag.id;
            assignments.append(assignment);
            fileTags.insert(tag.id);
        }
        OperationLog log = execution::planOperationLog(plan, executionBatchID);
        log.createdAt = m_dependencies.now();
        log.summary = ZavikLocalizer::phrase(QStringLiteral("%@ 添加标签“%@”"), m_appLanguage, {plan.file.name, tag.name});
        log.canUndo = true;
        log.snapshotID = snapshotID;
        log.actionKind = RuleActionKind::assignLocalTag;
        // The name of the tag actually used, which can differ in case from the one the plan led
        // to.
        log.actionValue = tag.name;
        logs.append(std::move(log));
    }
    // Set once after the loop, so a large run replaces the list a single time.
    setFileTagAssignments(std::move(assignments));
    return logs;
}

// Merges the source's tags into the destination's. If the source has tags A and B and the
// destination has B, the destination ends with one A and one B, and the source with none.
void ZavikStore::migrateLocalTagAssignments(const QUrl &from, const QUrl &to)
{
    verifyStoreThread("migrateLocalTagAssignments");
    if (m_fileTagAssignments.isEmpty()) return; // an undo asks for each of its thousands of files
    const QUrl source = standardizedFileURL(from);
    const QUrl destination = standardizedFileURL(to);
    const QString sourceKey = assignmentKey(source);
    const QString destinationKey = assignmentKey(destination);
    // Two spellings of one location: going on would only rewrite its entries and push them to the
    // end of the list.
    if (sourceKey == destinationKey) return;
    QList<FileTagAssignment> moved;
    QList<FileTagAssignment> kept;
    for (const FileTagAssignment &assignment : m_fileTagAssignments)
        (assignmentKey(assignment.fileURL) == sourceKey ? moved : kept).append(assignment);
    if (moved.isEmpty()) return;
    QSet<QUuid> destinationTags;
    for (const FileTagAssignment &assignment : std::as_const(kept))
        if (assignmentKey(assignment.fileURL) == destinationKey) destinationTags.insert(assignment.tagID);
    for (FileTagAssignment assignment : std::as_const(moved)) {
        if (destinationTags.contains(assignment.tagID)) continue;
        assignment.fileURL = destination;
        destinationTags.insert(assignment.tagID);
        kept.append(assignment);
    }
    setFileTagAssignments(std::move(kept));
}

// Logs are taken in order, so a file moved twice in one run keeps its tags through both steps.
void ZavikStore::reconcileLocalTagAssignments(const QList<OperationLog> &logs)
{
    verifyStoreThread("reconcileLocalTagAssignments");
    // Most moved files carry no local tag: those are passed over without a walk through the assignments.
    if (m_fileTagAssignments.isEmpty()) return;
    QSet<QString> tagged;
    for (const FileTagAssignment &assignment : m_fileTagAssignments)
        tagged.insert(assignmentKey(assignment.fileURL));
    for (const OperationLog &log : logs) {
        if (!tagged.contains(assignmentKey(log.sourceURL))) continue;
        switch (log.actionKind) {
        case RuleActionKind::moveToFolder:
        case RuleActionKind::archiveToFolder:
        case RuleActionKind::renameWithDate:
        case RuleActionKind::renameWithTemplate:
        case RuleActionKind::moveToTrash:
            migrateLocalTagAssignments(log.sourceURL, log.destinationURL);
            // After a move from A to B, a later log from B to C must not be skipped. A stays in
            // the set as well, which is harmless: migrating from it again finds nothing to move.
            tagged.insert(assignmentKey(log.destinationURL));
            break;
        case RuleActionKind::deletePermanently: {
            const QString deleted = assignmentKey(log.sourceURL);
            QList<FileTagAssignment> assignments = m_fileTagAssignments;
            if (assignments.removeIf([&](const FileTagAssignment &a) { return assignmentKey(a.fileURL) == deleted; }))
                setFileTagAssignments(std::move(assignments));
            break;
        }
        // The other actions leave the assignments alone, so a copied file does not receive its
        // source's tags.
        default:
            break;
        }
    }
}

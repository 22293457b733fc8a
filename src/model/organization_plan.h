#pragma once

#include "model/file_record.h"
#include "model/organization_rule.h"
#include "model/rule_match_explanation.h"
#include "model/zavik_language.h"

// Who may execute a plan: a foreground-only plan never runs from background automation.
enum class OrganizationPlanOrigin { manual, foregroundOnly };

// In order of rising risk.
enum class OrganizationPlanReviewSeverity { info, warning, danger };

// What holds a plan back, where that decides something: the reason beside it is the user's to read, in the
// language it was worded in, and is never compared. `newFolder`: the new-folder guard, which the user may
// release; `earlierStep`: an earlier step of the file's pipeline does not run, and this one was planned
// where that step would have put the file. `other`: any other reason.
enum class OrganizationPlanBlockKind { other, newFolder, earlierStep };

// How a plan's source and destination relate across volumes; set while the plan is prepared.
enum class OrganizationPlanVolumeRelationship { sameVolume, crossVolume, unresolved, notFileTransfer };

template <> struct zavik::CaseTable<OrganizationPlanVolumeRelationship> {
    static constexpr const char *typeName = "OrganizationPlanVolumeRelationship";
    static constexpr std::array rawValues{"sameVolume", "crossVolume", "unresolved", "notFileTransfer"};
};

struct OrganizationPlanReviewNote {
    QString title;
    QString detail;
    QString systemImage; // a symbol image name
    OrganizationPlanReviewSeverity severity = OrganizationPlanReviewSeverity::info;

    auto fields() const { return std::tie(title, detail, systemImage, severity); }
    // Title and detail run together, so "ab"+"c" and "a"+"bc" share an identity.
    QString id() const { return title + detail; }
};

// A file as the file system describes it, no byte read: equal again later, nothing has touched it since (a
// write, a truncation, a restored date or a rename all move the change time).
struct FileState {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 byteSize = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedNanoseconds = 0;

    auto fields() const { return std::tie(device, inode, byteSize, modifiedNanoseconds, changedNanoseconds); }
};

// A copy or an archive of the file that an earlier step of its pipeline made in this run, or found made
// already and so did not make again: a later step that takes the file away rests on it.
struct MadeResult {
    RuleActionKind actionKind = RuleActionKind::copyToFolder; // copyToFolder or compressToArchive
    QUrl destinationURL;
    QString memberName; // an archive's: the file's name when it was archived, which a later rename leaves
    bool isMadeInRun = false;
    std::optional<FileState> sourceBefore; // made in this run: the file just before the step read it, if settled

    auto fields() const { return std::tie(actionKind, destinationURL, memberName, isMadeInRun, sourceBefore); }
};

// One planned operation on one file; in memory only.
struct OrganizationPlan {
    QUuid id = QUuid::createUuid();
    FileRecord file;
    std::optional<OrganizationRule> rule; // none for a smart suggestion
    QUrl sourceURL;
    QUrl destinationURL;
    RuleActionKind actionKind = RuleActionKind::moveToFolder;
    std::optional<QString> actionValue;
    QString note;
    OrganizationPlanOrigin origin = OrganizationPlanOrigin::manual;
    std::optional<QString> executionBlockReason; // present and not empty: the plan does not run
    OrganizationPlanBlockKind executionBlockKind = OrganizationPlanBlockKind::other; // read while blocked
    bool allowsProtectedExecution = false;
    QList<OrganizationPlanReviewNote> preparationReviewNotes;
    OrganizationPlanVolumeRelationship volumeRelationship = OrganizationPlanVolumeRelationship::unresolved;
    std::optional<RuleMatchExplanation> matchExplanation;
    // A Trash or delete step's: the copies and archives its pipeline found made, checked again before it runs.
    QList<MadeResult> restsOnMadeResults;

    auto fields() const
    {
        return std::tie(id, file, rule, sourceURL, destinationURL, actionKind, actionValue, note, origin,
                        executionBlockReason, executionBlockKind, allowsProtectedExecution, preparationReviewNotes,
                        volumeRelationship, matchExplanation, restsOnMadeResults);
    }

    // A reason not to run that is not empty.
    bool isBlocked() const { return executionBlockReason && !executionBlockReason->isEmpty(); }
    // Blocked, and for that kind of reason.
    bool isHeldBy(OrganizationPlanBlockKind kind) const { return isBlocked() && executionBlockKind == kind; }
    // Blocked for a reason of its own, which the user may release; a step held with an earlier one follows
    // that step instead.
    bool isHeldByOwnReason() const
    {
        return isBlocked() && executionBlockKind != OrganizationPlanBlockKind::earlierStep;
    }
    // Let run by the user's choice: no longer held, and allowed past the protection that held it.
    void release()
    {
        unblock();
        allowsProtectedExecution = true;
    }
    void block(QString reason, OrganizationPlanBlockKind kind = OrganizationPlanBlockKind::other)
    {
        executionBlockReason = std::move(reason);
        executionBlockKind = kind;
    }
    void unblock()
    {
        executionBlockReason.reset();
        executionBlockKind = OrganizationPlanBlockKind::other;
    }

    // Preparation notes, then the block, manual-only and action-kind notes; texts are source phrases.
    QList<OrganizationPlanReviewNote> reviewNotes() const;
    // The same notes with title and detail translated; everything else unchanged.
    QList<OrganizationPlanReviewNote> localizedReviewNotes(ZavikLanguage language) const;
};

// Qt values and optionals of them only (see FileRecord): a list of plans grows and inserts by moving bytes.
Q_DECLARE_TYPEINFO(OrganizationPlan, Q_RELOCATABLE_TYPE);

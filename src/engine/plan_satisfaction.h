#pragma once

// Whether the effect of a plan already holds, so that nobody is offered (or runs again) work that is done.

#include "engine/made_result_verdicts.h"
#include "model/cancellation_token.h"
#include "model/canonical_text.h"
#include "model/organization_plan.h"
#include "model/zavik_language.h"
#include "model/zavik_tag.h"
#include "platform/file_version.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

// One local tag on one file, the file by its standardized path.
struct FileTagAssignmentKey {
    QString path;
    QUuid tagID;

    auto fields() const { return std::tie(path, tagID); }
};

// What the tag tests need, made once per plan list.
struct PlanSatisfactionContext {
    QHash<QString, QUuid> tagIDsByName; // by folded name; the first tag of a name wins
    QSet<FileTagAssignmentKey> assignmentKeys;
    ZavikLanguage language = ZavikLanguage::system; // names the tag of a plan without a value or rule
    // What earlier builds read of copies and archives; none reads every one again.
    std::shared_ptr<MadeResultVerdicts> madeResults;
};

namespace PlanSatisfaction {

PlanSatisfactionContext makeContext(const QList<ZavikTag> &tags, const QList<FileTagAssignment> &fileTagAssignments,
                                    ZavikLanguage language, std::shared_ptr<MadeResultVerdicts> madeResults = {});

// Moves and renames: the file is already at its destination. A copy: a regular file of the source's size,
// modification time and bytes is there. An archive: a ZIP whose only entry is the source, by name, size and
// the CRC-32 of the source's bytes. Tags: the file carries the tag already. Deletions and scripts never count
// as done. Anything else found at a copy's or archive's destination is left to conflict resolution. Bytes
// are read only where everything else agrees, and not again while the context's verdicts know both files
// unchanged; once `cancellation` is set, nothing more is read and the answer is false.
bool isSatisfied(const OrganizationPlan &plan, const PlanSatisfactionContext &context,
                 const zavik::CancellationToken &cancellation = {});

// Whether isSatisfied reads the disk for `plan`: for a copy or an archive. Any other answer follows from the
// plan and the context alone, and holds for as long as both do.
bool readsDisk(const OrganizationPlan &plan);

// A copy or an archive whose destination already holds what the plan would make of its source as the source
// is on disk now (not as it was scanned): another run of the rule made it moments ago. Any other kind: false.
bool holdsResultOfCurrentSource(const OrganizationPlan &plan);

// The Trash and delete steps among `plans` that follow, in their pipeline (the same file and rule), a copy
// or archive at one of the ascending `madeRows` found made already: each notes those it rests on, beside any
// noted before. Nothing else changes.
void noteMadeResults(QList<OrganizationPlan> &plans, const QList<qsizetype> &madeRows);

// The first copy or archive a Trash or delete step rests on that no longer holds its file as the file is on
// disk now; none when all still do. One made in this run from the file as it still is (its state unchanged
// since the step began to read it) is taken as it is; any other is read afresh, not taken from any verdict
// kept, an archive's member looked for under the name it was archived by.
std::optional<MadeResult> madeResultNoLongerHeld(const OrganizationPlan &plan);

// The state a version of a file names.
FileState asFileState(const zavik::FileVersion &version);

// The plans not yet done, in order, each Trash or delete step noting the copies and archives it rests on
// that were dropped as made; empty once `cancellation` is set (never a partial list).
QList<OrganizationPlan> filterUnsatisfied(const QList<OrganizationPlan> &plans, const PlanSatisfactionContext &context,
                                          const zavik::CancellationToken &cancellation = {});

} // namespace PlanSatisfaction

/*
 * Turns one stored plan into the texts, symbol and hold state that its Dry Run row shows.
 * PlanRowPresentation::make works from the plan, the user's skip choice and whether an earlier
 * step is held now, and takes titles and symbols from the free functions above it. displayPlan
 * answers a separate question: which form of the plan would run after that choice. No state is
 * kept here, so a caller has to ask again once a choice or the language changes.
 */
#include "ui/dryrun/plan_row_presentation.h"

#include "engine/held_pipeline_steps.h"
#include "model/byte_count_text.h"
#include "model/single_line_text.h"
#include "model/zavik_localizer.h"
#include "ui/history/review_plan_row_values.h"

using namespace Qt::StringLiterals;

// The switch has no default, so a compiler can warn when a severity is added without a colour. The
// return after it only serves values outside the enumerators.
QString noteColorRole(OrganizationPlanReviewSeverity severity)
{
    switch (severity) {
    case OrganizationPlanReviewSeverity::info:
        return u"zavikSubtleText"_s;
    case OrganizationPlanReviewSeverity::warning:
        return u"zavikWarning"_s;
    case OrganizationPlanReviewSeverity::danger:
        return u"zavikDanger"_s;
    }
    return u"zavikSubtleText"_s;
}

QString actionSymbol(RuleActionKind kind)
{
    switch (kind) {
    case RuleActionKind::moveToFolder:
        return u"folder"_s;
    case RuleActionKind::copyToFolder:
        return u"doc.on.doc"_s;
    case RuleActionKind::archiveToFolder:
        return u"archivebox"_s;
    case RuleActionKind::renameWithDate:
        return u"textformat"_s;
    case RuleActionKind::renameWithTemplate:
        return u"textformat.abc"_s;
    case RuleActionKind::compressToArchive:
        return u"doc.zipper"_s;
    case RuleActionKind::moveToTrash:
        return u"trash"_s;
    case RuleActionKind::deletePermanently:
        return u"xmark.bin"_s;
    case RuleActionKind::assignLocalTag:
        return u"tag"_s;
    case RuleActionKind::assignFinderTag:
        return u"tag.fill"_s;
    case RuleActionKind::runShellScript:
    case RuleActionKind::runAppleScript:
    case RuleActionKind::runJavaScriptAutomation:
        return u"terminal"_s;
    case RuleActionKind::runShortcut:
        return u"sparkles"_s;
    }
    return u"folder"_s;
}

// The stored name doubles as the lookup key, so changing a raw value also changes which
// translation is found.
QString actionTitle(RuleActionKind kind, ZavikLanguage language)
{
    return ZavikLocalizer::phrase(zavik::rawValue(kind), language);
}

QString actionSummary(const OrganizationPlan &plan, ZavikLanguage language)
{
    const QString label = actionTitle(plan.actionKind, language);
    switch (plan.actionKind) {
    case RuleActionKind::moveToFolder:
    case RuleActionKind::copyToFolder:
    case RuleActionKind::archiveToFolder:
    case RuleActionKind::renameWithDate:
    case RuleActionKind::renameWithTemplate:
    case RuleActionKind::compressToArchive:
        return label + u" → "_s + planURLPath(plan.destinationURL);
    case RuleActionKind::assignLocalTag:
    case RuleActionKind::assignFinderTag: {
        // Trimming comes before the emptiness test: an absent value and a tag of spaces both give
        // the label alone, and " work " is shown as "work".
        const QString tag = plan.actionValue.value_or(QString()).trimmed();
        return tag.isEmpty() ? label : label + u" · "_s + tag;
    }
    case RuleActionKind::moveToTrash:
    case RuleActionKind::deletePermanently:
    case RuleActionKind::runShellScript:
    case RuleActionKind::runAppleScript:
    case RuleActionKind::runJavaScriptAutomation:
    case RuleActionKind::runShortcut:
        return label;
    }
    return label;
}

QString holdStateName(PlanRowHold hold)
{
    return zavik::rawValue(hold);
}

// Works on a copy, so the caller's plan stays blocked and the choice can be taken back. An absent
// choice releases nothing.
OrganizationPlan PlanRowPresentation::displayPlan(const OrganizationPlan &plan, std::optional<bool> isSkipSelected)
{
    if (!plan.isBlocked() || !isSkipSelected || *isSkipSelected) return plan;
    OrganizationPlan released = plan;
    released.release();
    return released;
}

// The two kinds of hold are applied in order, the plan's own first. A released plan behind a held
// step therefore ends as heldWithEarlierStep, with holdText saying it is confirmed and waitText
// saying why it still waits.
PlanRowPresentation PlanRowPresentation::make(const OrganizationPlan &plan, std::optional<bool> isSkipSelected,
                                              ZavikLanguage language, bool isHeldWithEarlierStep)
{
    PlanRowPresentation row;
    row.fileName = zavik::singleLineText(plan.file.name);
    row.sourceFolder = containingFolder(plan.sourceURL);
    row.actionText = actionTitle(plan.actionKind, language);
    // The leading :: is needed: inside this member function the plain name finds the QString
    // field, not the free function.
    row.actionSymbol = ::actionSymbol(plan.actionKind);
    row.destinationPath = planURLPath(plan.destinationURL);
    // In the unit the size conditions count in: a file shown as over 1.5 MB is over a rule's 1.5 MB.
    row.sizeText = formatRuleSizeByteCount(plan.file.byteSize, language);
    // A hold of the plan's own is the user's to release, whatever an earlier step does: its box says how it
    // stands, and a wait for an earlier step comes under it.
    if (plan.isHeldByOwnReason()) {
        // A held plan without a recorded choice counts as kept skipped; only an explicit false
        // releases it.
        row.hold = isSkipSelected.value_or(true) ? PlanRowHold::held : PlanRowHold::released;
        if (row.hold == PlanRowHold::held)
            row.holdText = ZavikLocalizer::phrase(*plan.executionBlockReason, language);
        else
            row.holdText = ZavikLocalizer::phrase(plan.isHeldBy(OrganizationPlanBlockKind::newFolder)
                                                      ? u"新目录 · 已确认"_s
                                                      : u"已确认 · 将执行"_s,
                                                  language);
    }
    if (isHeldWithEarlierStep) {
        row.hold = PlanRowHold::heldWithEarlierStep;
        // A plan blocked by an earlier step when it was planned has its own stored reason. One
        // that waits only because of a choice made now has none of that kind, so the engine's
        // general wording is used.
        row.waitText = plan.isHeldBy(OrganizationPlanBlockKind::earlierStep)
                           ? ZavikLocalizer::phrase(*plan.executionBlockReason, language)
                           : zavik::engine::earlierStepHoldReason(language);
        // Fills the hold line only when the plan has no hold of its own; otherwise that hold's
        // text would be lost.
        if (row.holdText.isEmpty()) row.holdText = row.waitText;
    }
    // The hold line says why the plan is held; the note line says what else there is to know. A plan carries
    // its whole rule: it is copied only when there is a hold to leave out.
    QList<OrganizationPlanReviewNote> notes;
    if (plan.isBlocked()) {
        OrganizationPlan noted = plan;
        noted.unblock();
        notes = noted.localizedReviewNotes(language);
    } else {
        notes = plan.localizedReviewNotes(language);
    }
    if (!notes.isEmpty()) row.note = notes.first();
    return row;
}

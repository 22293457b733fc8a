#pragma once

// What one row of a rule's Dry Run shows of a plan: the file, the action, the destination, the size and
// the most important review note, all in the interface language.

#include "model/case_set.h"
#include "model/organization_plan.h"

#include <array>

#include <optional>

// The design-kit colour a note line takes, by the note's severity.
QString noteColorRole(OrganizationPlanReviewSeverity severity);

// The symbol the Dry Run shows beside an action kind.
QString actionSymbol(RuleActionKind kind);

// The action kind's title in the language; a kind without a translation shows its stored name.
QString actionTitle(RuleActionKind kind, ZavikLanguage language);

// "label → destination" for actions that place a file, "label · tag" for tag actions (a blank tag gives
// the label alone), the label alone for the rest.
QString actionSummary(const OrganizationPlan &plan, ZavikLanguage language);

// How a row stands to the holds: a plan blocked for a reason of its own is kept skipped (`held`) or let
// through (`released`) by the box on its row; a step planned after a held step of its pipeline is held
// with it (`heldWithEarlierStep`), and follows it, without a box of its own.
enum class PlanRowHold { none, held, released, heldWithEarlierStep };

template <> struct zavik::CaseTable<PlanRowHold> {
    static constexpr const char *typeName = "PlanRowHold";
    static constexpr std::array rawValues{"", "held", "released", "heldWithEarlierStep"};
};

// The hold's raw value, as the row takes it: "held", "released", "heldWithEarlierStep" or empty.
QString holdStateName(PlanRowHold hold);

struct PlanRowPresentation {
    QString fileName;
    QString sourceFolder;
    QString actionText;
    QString actionSymbol;
    QString destinationPath;
    QString sizeText;
    PlanRowHold hold = PlanRowHold::none;
    // On the row's hold line: the reason while the plan is held, what the release means once released; for a
    // step held with an earlier one and no hold of its own, why it waits.
    QString holdText;
    // Why the step waits while an earlier step of its pipeline is held; shown under the box of a plan the
    // user let through, which runs once that step does.
    QString waitText;
    // The first review note of the plan as it will run, besides the hold's reason, which the hold line
    // shows; none when the plan has no other note.
    std::optional<OrganizationPlanReviewNote> note;

    bool operator==(const PlanRowPresentation &) const = default;

    // A protected plan the user let through (`isSkipSelected` false) runs as an unblocked plan that may
    // touch protected files; every other plan is shown as handed over. An empty block reason blocks nothing.
    static OrganizationPlan displayPlan(const OrganizationPlan &plan, std::optional<bool> isSkipSelected);
    // `isHeldWithEarlierStep`: whether an earlier step of the plan's pipeline is held now; a plan held that
    // way when it was planned runs once its earlier steps do.
    static PlanRowPresentation make(const OrganizationPlan &plan, std::optional<bool> isSkipSelected,
                                    ZavikLanguage language, bool isHeldWithEarlierStep = false);
};

#pragma once

// The state of one shown Dry Run panel: which protected plans stay skipped, the conflict strategy, the
// result of the last destination check and the chosen filter, with what follows from them (counts, the
// shown list, the plans handed to the run). Derived values are worked out once per change, never per
// read: a list of 20,000 plans is read row by row by the view.

#include "engine/plan_conflict_detector.h"
#include "store/store_timer.h"
#include "ui/dryrun/rule_dry_run_presentation.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class DryRunPanelState : public QObject {
    Q_OBJECT

public:
    using Strategy = PlanConflictDetector::Strategy;
    using Conflict = PlanConflictDetector::Conflict;
    using ConflictCheck = std::function<QFuture<QList<Conflict>>(const QList<OrganizationPlan> &, Strategy)>;
    static constexpr std::chrono::milliseconds conflictCheckDelay{150};

    // `check` looks the destinations up (the store's destinationConflicts); timers come from `makeTimer`.
    DryRunPanelState(ConflictCheck check, const StoreTimerFactory &makeTimer, QObject *parent = nullptr);
    ~DryRunPanelState() override;
    // Another way to look destinations up and to wait; a wait under way is dropped.
    void setConflictCheck(ConflictCheck check, const StoreTimerFactory &makeTimer);

    // Takes the page's presentation: a new id starts over (filter back to all, every protected plan
    // skipped); a new list of plan ids keeps the choices of the plans that stay.
    void setPresentation(const RuleDryRunPresentation &presentation);
    const RuleDryRunPresentation &presentation() const { return m_presentation; }

    // The user's choices.
    void setProtectedSkipped(const QUuid &planID, bool skipped);
    // Every plan kept skipped because its folder is new, in the folder of this one, let through at once.
    void releaseFolderOf(const QUuid &planID);
    void setConflictStrategy(Strategy strategy);
    void setPlanFilter(DryRunPlanFilter filter);

    const QSet<QUuid> &skippedProtectedPlanIDs() const { return m_skippedProtectedPlanIDs; }
    Strategy conflictStrategy() const { return m_conflictStrategy; }
    DryRunPlanFilter planFilter() const { return m_planFilter; }
    const QHash<QUuid, Conflict> &conflictByPlanID() const { return m_conflictByPlanID; }
    bool isCheckingConflicts() const { return m_isCheckingConflicts; }

    bool hasPlans() const { return m_presentation.plans.has_value(); }
    const QList<OrganizationPlan> &plans() const;
    // Blocked for a reason of its own, which the user may release.
    bool isBlocked(const QUuid &planID) const { return m_blockedIDs.contains(planID); }
    // Blocked and not released by the user.
    bool isKeptSkipped(const QUuid &planID) const;
    // For a plan kept skipped because its folder is new: how many files of its folder are (a pipeline's steps
    // one file); else 0.
    int keptSkippedInFolderOf(const QUuid &planID) const;
    // Planned where a step kept skipped, or one held with such a step, would have put the file: it does not
    // run while that step does not, and follows it when the user releases it.
    bool isHeldWithEarlierStep(const QUuid &planID) const { return m_heldWithIDs.contains(planID); }
    // Whether the chosen filter shows the plan.
    bool isShown(const QUuid &planID) const;
    qsizetype blockedCount() const { return m_blockedIDs.size(); }
    // The plans that run: under Skip a colliding step does not, though it stays in the destination check.
    qsizetype executableCount() const;
    // Kept skipped or held with an earlier step: the plans that do not run.
    qsizetype heldCount() const { return plans().size() - m_executableIDs.size(); }
    // Per filter, in the filters' order; `executable` leaves out colliding plans and is never negative.
    const std::array<qsizetype, 4> &filterCounts() const { return m_filterCounts; }
    // The plans of the chosen filter in the plan list's order, as stored (not the released copies). Made on
    // the first read after a change: a filter switch copying 15,000 plans nobody reads would take longer
    // than a frame.
    const QList<OrganizationPlan> &filteredPlans() const;
    qsizetype filteredPlanCount() const { return m_filteredIDs.size(); }
    // Saturating sum of every plan's byte size, blocked ones included.
    qint64 totalBytes() const { return m_totalBytes; }
    QString conflictCheckToken() const { return m_token; }

    // The whole list with each released protected plan unblocked and allowed to act on protected files, and
    // each step held with an earlier one that runs now unblocked.
    QList<OrganizationPlan> executionPlans() const;
    // The plans of `executionPlans` that would really run.
    QList<OrganizationPlan> executablePlansForConfirmation() const;
    // The plan as its row shows it: with a conflict, a copy carrying a "目标冲突" note in `language`.
    OrganizationPlan planWithConflictNote(const OrganizationPlan &plan, ZavikLanguage language) const;

Q_SIGNALS:
    // Counts, flags, the conflict map or the token changed.
    void changed();
    // The membership or order of `filteredPlans` changed, or a shown plan's conflict note did.
    void filteredPlansChanged();
    // One plan's skip choice changed (its row redraws; the list may also have changed).
    void skipChoiceChanged(const QUuid &planID);

private:
    void recompute(bool listMayChange);
    // After the skip choices of `chosen` changed: each row whose hold or folder count changed reads again.
    void tellChoices(const QSet<QUuid> &chosen, const QSet<QUuid> &heldWithBefore,
                     const QHash<QString, int> &keptPerFolderBefore);
    void followToken();
    void runConflictCheck();
    void startConflictCheck();

    ConflictCheck m_check;
    std::unique_ptr<StoreTimer> m_timer;
    RuleDryRunPresentation m_presentation;
    bool m_hasPresentation = false;
    QList<QUuid> m_planIDs; // the ordered ids the last synchronisation saw

    QSet<QUuid> m_skippedProtectedPlanIDs;
    Strategy m_conflictStrategy = Strategy::autoRename;
    QHash<QUuid, Conflict> m_conflictByPlanID;
    bool m_isCheckingConflicts = false;
    DryRunPlanFilter m_planFilter = DryRunPlanFilter::all;

    QSet<QUuid> m_blockedIDs;
    QHash<QUuid, QString> m_newFolderOf;  // plans held because their folder is new: that folder
    QHash<QString, int> m_keptPerFolder; // by folder: its files of the plans above still kept skipped
    QSet<QUuid> m_heldWithIDs;
    QList<QUuid> m_executableIDs; // in list order
    std::array<qsizetype, 4> m_filterCounts{};
    QList<QUuid> m_filteredIDs; // in list order
    mutable std::optional<QList<OrganizationPlan>> m_filteredPlans;
    qint64 m_totalBytes = 0;
    QString m_token;
    QString m_checkedToken; // the token the running or waiting check was started for

    quint64 m_checkGeneration = 0;
    bool m_isCheckInFlight = false;
    bool m_checkWaiting = false; // a newer check waits for the one in flight to answer
};

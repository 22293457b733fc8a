/*
 * Works out which plans of a dry run would run, which stay held and which collide at their
 * destination. Each effective choice ends in recompute, which walks the plans in list order and
 * rebuilds the derived sets, counts and the token. A changed token starts a delayed, asynchronous
 * destination check, and an answer that is still current fills the conflict map and goes through
 * recompute again. A generation number keeps an answer for an older token out of the map.
 */
#include "ui/dryrun/dry_run_panel_state.h"

#include "engine/held_pipeline_steps.h"
#include "ui/history/review_plan_row_values.h"
#include "store/when_finished.h"

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// `held`: kept skipped, or held with an earlier step.
bool isShownUnder(DryRunPlanFilter filter, bool held, bool collides)
{
    switch (filter) {
    case DryRunPlanFilter::all: return true;
    // A plan that is both held and colliding counts as held: it shows under skipped, not under
    // conflict.
    case DryRunPlanFilter::executable: return !held && !collides;
    case DryRunPlanFilter::skipped: return held;
    case DryRunPlanFilter::conflict: return !held && collides;
    }
    return true;
}

const QString emptyToken = u"empty"_s;

qint64 saturatingAdd(qint64 sum, qint64 value)
{
    // Two numbers overflow only when their signs agree, so the sign of `value` tells which end was
    // passed: the maximum plus 1 stays the maximum.
    qint64 result = 0;
    if (!__builtin_add_overflow(sum, value, &result)) return result;
    return value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

QList<QUuid> idsOf(const QList<OrganizationPlan> &plans)
{
    QList<QUuid> ids;
    ids.reserve(plans.size());
    for (const OrganizationPlan &plan : plans)
        ids.append(plan.id);
    return ids;
}

// The enumerator's value is the slot in m_filterCounts, so the four filters must be numbered 0 to
// 3.
qsizetype filterIndex(DryRunPlanFilter filter)
{
    return qsizetype(filter);
}

} // namespace

DryRunPanelState::DryRunPanelState(ConflictCheck check, const StoreTimerFactory &makeTimer, QObject *parent)
    : QObject(parent), m_check(std::move(check)), m_timer(makeTimer())
{
}

DryRunPanelState::~DryRunPanelState() = default;

void DryRunPanelState::setConflictCheck(ConflictCheck check, const StoreTimerFactory &makeTimer)
{
    // The wait starts again in full on the new timer and then uses the new check. A check already
    // in flight may still answer, as the generation stays the same.
    const bool wasWaiting = m_timer->isActive();
    m_check = std::move(check);
    m_timer = makeTimer();
    if (wasWaiting) m_timer->start(conflictCheckDelay, [this] { runConflictCheck(); });
}

const QList<OrganizationPlan> &DryRunPanelState::plans() const
{
    // Static, so that the returned reference stays valid when the presentation carries no plans.
    static const QList<OrganizationPlan> none;
    return m_presentation.plans ? *m_presentation.plans : none;
}

void DryRunPanelState::setPresentation(const RuleDryRunPresentation &presentation)
{
    // These comparisons need the former presentation, so they come before it is overwritten.
    const bool isNewOpening = !m_hasPresentation || presentation.id != m_presentation.id;
    const QList<QUuid> nextIDs = presentation.plans ? idsOf(*presentation.plans) : QList<QUuid>();
    // The same plans again (a refresh starting) redraw nothing; changed plans redraw their rows.
    const bool plansChanged = isNewOpening || presentation.plans != m_presentation.plans;
    m_presentation = presentation;
    m_hasPresentation = true;
    if (isNewOpening) m_planFilter = DryRunPlanFilter::all;
    // Every protected plan starts skipped; only the user's own unticking releases one, and that choice
    // lasts while the plan stays in the list and stays protected.
    const QSet<QUuid> previous = isNewOpening ? QSet<QUuid>() : QSet<QUuid>(m_planIDs.cbegin(), m_planIDs.cend());
    QSet<QUuid> skipped;
    for (const OrganizationPlan &plan : plans()) {
        if (!plan.isHeldByOwnReason()) continue;
        // With A released and B kept, a refresh that lists A, B and C, all protected, gives {B,
        // C}: A is known but not in the old set, and C is unknown.
        if (!previous.contains(plan.id) || m_skippedProtectedPlanIDs.contains(plan.id)) skipped.insert(plan.id);
    }
    m_skippedProtectedPlanIDs = std::move(skipped);
    m_planIDs = nextIDs;
    if (plansChanged) {
        // The folders depend on the plans alone, so a skip choice leaves them as they are. They
        // must be ready before recompute, which counts the kept plans by folder.
        m_newFolderOf.clear();
        for (const OrganizationPlan &plan : plans())
            if (plan.isHeldBy(OrganizationPlanBlockKind::newFolder))
                m_newFolderOf.insert(plan.id, guardedFolderOf(plan));
    }
    recompute(plansChanged);
}

bool DryRunPanelState::isKeptSkipped(const QUuid &planID) const
{
    return m_skippedProtectedPlanIDs.contains(planID);
}

const QList<OrganizationPlan> &DryRunPanelState::filteredPlans() const
{
    if (m_planFilter == DryRunPlanFilter::all) return plans();
    // Filled on the first read and dropped by the next recompute, so a caller must not hold on to
    // the reference beyond that.
    if (!m_filteredPlans) {
        // The ids are the plans' own in the same order: one walk picks them out.
        QList<OrganizationPlan> shown;
        // `shown.size()` is also the index of the next id wanted: with plans A, B, C and ids A, C,
        // plan B is compared with C and passed over.
        shown.reserve(m_filteredIDs.size());
        for (const OrganizationPlan &plan : plans())
            if (shown.size() < m_filteredIDs.size() && plan.id == m_filteredIDs.at(shown.size())) shown.append(plan);
        m_filteredPlans = std::move(shown);
    }
    return *m_filteredPlans;
}

bool DryRunPanelState::isShown(const QUuid &planID) const
{
    return isShownUnder(m_planFilter, isKeptSkipped(planID) || isHeldWithEarlierStep(planID),
                        m_conflictByPlanID.contains(planID));
}

int DryRunPanelState::keptSkippedInFolderOf(const QUuid &planID) const
{
    const auto folder = m_newFolderOf.constFind(planID);
    if (folder == m_newFolderOf.cend() || !isKeptSkipped(planID)) return 0;
    return m_keptPerFolder.value(*folder);
}

void DryRunPanelState::setProtectedSkipped(const QUuid &planID, bool skipped)
{
    // A plan held only with an earlier step is not in m_blockedIDs, so it cannot be toggled by
    // itself; it follows that step. Repeating the choice in force emits nothing.
    if (!m_blockedIDs.contains(planID) || isKeptSkipped(planID) == skipped) return;
    if (skipped)
        m_skippedProtectedPlanIDs.insert(planID);
    else
        m_skippedProtectedPlanIDs.remove(planID);
    // recompute overwrites both, and tellChoices needs the former values to find the rows that
    // changed.
    const QSet<QUuid> heldWithBefore = m_heldWithIDs;
    const QHash<QString, int> keptPerFolderBefore = m_keptPerFolder;
    recompute(false);
    tellChoices({planID}, heldWithBefore, keptPerFolderBefore);
}

void DryRunPanelState::releaseFolderOf(const QUuid &planID)
{
    if (keptSkippedInFolderOf(planID) == 0) return;
    const QString folder = m_newFolderOf.value(planID);
    QSet<QUuid> chosen;
    // QSet::remove returns true only for an id that was in the set, so a plan released earlier is
    // not reported as changed. The entire folder is let through before one single recompute.
    for (auto plan = m_newFolderOf.cbegin(); plan != m_newFolderOf.cend(); ++plan)
        if (plan.value() == folder && m_skippedProtectedPlanIDs.remove(plan.key())) chosen.insert(plan.key());
    const QSet<QUuid> heldWithBefore = m_heldWithIDs;
    const QHash<QString, int> keptPerFolderBefore = m_keptPerFolder;
    recompute(false);
    tellChoices(chosen, heldWithBefore, keptPerFolderBefore);
}

void DryRunPanelState::tellChoices(const QSet<QUuid> &chosen, const QSet<QUuid> &heldWithBefore,
                                   const QHash<QString, int> &keptPerFolderBefore)
{
    QSet<QUuid> rows = chosen;
    // The later steps of their pipelines follow them: those rows change too.
    for (const QUuid &id : heldWithBefore + m_heldWithIDs)
        if (heldWithBefore.contains(id) != m_heldWithIDs.contains(id)) rows.insert(id);
    // So does every row that counts its folder's plans, wherever it stands in the list.
    if (keptPerFolderBefore != m_keptPerFolder)
        for (auto plan = m_newFolderOf.cbegin(); plan != m_newFolderOf.cend(); ++plan)
            if (keptPerFolderBefore.value(plan.value()) != m_keptPerFolder.value(plan.value())) rows.insert(plan.key());
    // Walking the plans emits in list order rather than the set's hash order, and tells a row once
    // even when several reasons named it.
    for (const OrganizationPlan &plan : plans())
        if (rows.contains(plan.id)) Q_EMIT skipChoiceChanged(plan.id);
}

void DryRunPanelState::setConflictStrategy(Strategy strategy)
{
    if (m_conflictStrategy == strategy) return;
    // The strategy goes into the token, and under Skip it also decides which later steps are held,
    // so the derived values are worked out again.
    m_conflictStrategy = strategy;
    // The conflict notes name what the strategy does, so rows with one change at once.
    recompute(!m_conflictByPlanID.isEmpty());
}

void DryRunPanelState::setPlanFilter(DryRunPlanFilter filter)
{
    if (m_planFilter == filter) return;
    m_planFilter = filter;
    // Plans and notes are the same as before, so the list is announced only when the new filter
    // shows other ids.
    recompute(false);
}

qsizetype DryRunPanelState::executableCount() const
{
    const qsizetype skipped = m_conflictStrategy == Strategy::skip ? m_conflictByPlanID.size() : 0;
    // Until the next answer the conflict map may come from a check of more plans than now run, so
    // the difference could fall below zero.
    return std::max<qsizetype>(0, m_executableIDs.size() - skipped);
}

void DryRunPanelState::recompute(bool rowsChanged)
{
    const QList<OrganizationPlan> &all = plans();
    m_blockedIDs.clear();
    m_heldWithIDs.clear();
    m_keptPerFolder = heldFilesPerFolder(all, [this](const OrganizationPlan &plan) {
        return isKeptSkipped(plan.id) ? m_newFolderOf.value(plan.id) : QString();
    });
    m_executableIDs.clear();
    m_executableIDs.reserve(all.size());
    m_totalBytes = 0;
    const bool showsAll = m_planFilter == DryRunPlanFilter::all;
    // Under "all" the shown ids are the list's own, kept since the last synchronisation.
    QList<QUuid> shownIDs = showsAll ? m_planIDs : QList<QUuid>();
    // This relies on list order: a step must be handed to `hold` before the steps resting on it
    // are asked about. With a chain A, B, C and A kept skipped, B follows A and is held in turn,
    // which then holds C.
    zavik::engine::HeldPipelineSteps notRun;
    for (const OrganizationPlan &plan : all) {
        m_totalBytes = saturatingAdd(m_totalBytes, plan.file.byteSize);
        const bool blocked = plan.isHeldByOwnReason();
        if (blocked) m_blockedIDs.insert(plan.id);
        const bool keptSkipped = blocked && isKeptSkipped(plan.id);
        // The plan's own hold comes first, so a plan is never both kept skipped and held with an
        // earlier step.
        const bool heldWith = !keptSkipped && notRun.followsHeldStep(plan);
        if (heldWith) m_heldWithIDs.insert(plan.id);
        if (keptSkipped || heldWith) {
            notRun.hold(plan);
        } else {
            // A colliding plan stays in even under Skip: leaving it out would change the token,
            // and the check after that would no longer find its collision.
            m_executableIDs.append(plan.id);
            // Under Skip, a step whose name is taken is skipped when the run comes, and the steps after it,
            // which rest on it, with it.
            if (m_conflictStrategy == Strategy::skip && m_conflictByPlanID.contains(plan.id)) notRun.hold(plan);
        }
        if (!showsAll && isShownUnder(m_planFilter, keptSkipped || heldWith, m_conflictByPlanID.contains(plan.id)))
            shownIDs.append(plan.id);
    }
    // For 10 plans, 2 of them held and 3 others colliding, the counts are 10 for all, 8 - 3 = 5
    // executable, 2 skipped and 3 in conflict.
    const qsizetype conflicts = m_conflictByPlanID.size();
    m_filterCounts[filterIndex(DryRunPlanFilter::all)] = all.size();
    m_filterCounts[filterIndex(DryRunPlanFilter::executable)] = std::max<qsizetype>(0, m_executableIDs.size() - conflicts);
    m_filterCounts[filterIndex(DryRunPlanFilter::skipped)] = all.size() - m_executableIDs.size();
    m_filterCounts[filterIndex(DryRunPlanFilter::conflict)] = conflicts;

    const bool membershipChanged = shownIDs != m_filteredIDs;
    m_filteredIDs = std::move(shownIDs);
    // Reset before the signals go out, because a listener reads filteredPlans at once and would
    // otherwise get the former rows.
    m_filteredPlans.reset();

    // With nothing to run the token is one fixed word whatever the strategy, so switching the
    // strategy then starts no further check.
    m_token = !hasPlans() || m_executableIDs.isEmpty()
                  ? emptyToken
                  : PlanConflictDetector::conflictCheckToken(m_conflictStrategy, m_executableIDs);
    if (membershipChanged || rowsChanged) Q_EMIT filteredPlansChanged();
    Q_EMIT changed();
    followToken();
}

void DryRunPanelState::followToken()
{
    // The first check runs when the panel is shown, whatever its token; later ones only on a change.
    if (!m_checkedToken.isNull() && m_token == m_checkedToken) return;
    // Noted when the wait starts, not when the answer comes, so a recompute that leaves the token
    // alone does not start the wait over.
    m_checkedToken = m_token;
    ++m_checkGeneration; // a check under way for the old token answers for nothing now
    m_timer->start(conflictCheckDelay, [this] { runConflictCheck(); });
}

void DryRunPanelState::runConflictCheck()
{
    // With nothing to run there is nothing to look up, so the map is emptied without a call. Rows
    // need redrawing only if there were conflicts, which has to be read before the clear.
    if (m_executableIDs.isEmpty()) {
        const bool hadAny = !m_conflictByPlanID.isEmpty();
        m_conflictByPlanID.clear();
        m_isCheckingConflicts = false;
        recompute(hadAny);
        return;
    }
    // This flag stands for the answer still wanted, m_isCheckInFlight for the call under way; a
    // superseded answer ends only the latter.
    m_isCheckingConflicts = true;
    if (m_isCheckInFlight) {
        // One check at a time: this one starts when the superseded one answers.
        m_checkWaiting = true;
        Q_EMIT changed();
        return;
    }
    startConflictCheck();
}

void DryRunPanelState::startConflictCheck()
{
    m_isCheckInFlight = true;
    Q_EMIT changed();
    const quint64 generation = m_checkGeneration;
    const auto answered = [this, generation](std::optional<QList<Conflict>> conflicts) {
        // Cleared first, or the waiting check started below would queue again behind a call that
        // has already ended.
        m_isCheckInFlight = false;
        // If the token changed during the call, the generation went, say, from 4 to 5: the answer
        // for 4 is dropped and the map stays as it was until a newer one comes.
        if (conflicts && generation == m_checkGeneration) {
            m_conflictByPlanID = PlanConflictDetector::indexByPlanID(*conflicts);
            m_isCheckingConflicts = false;
            // The notes may differ though the shown ids do not. Under Skip, new conflicts can also
            // hold later steps, which changes the executable ids and so can bring another check.
            recompute(true);
        }
        // The flag is cleared before the call, which may set it anew. Several changes during one
        // check come down to a single further check, made with the latest plans.
        if (std::exchange(m_checkWaiting, false)) runConflictCheck();
    };
    zavik::whenFinished(
        this, m_check(executablePlansForConfirmation(), m_conflictStrategy),
        [answered](const QList<Conflict> &conflicts) { answered(conflicts); }, [answered] { answered(std::nullopt); });
}

QList<OrganizationPlan> DryRunPanelState::executionPlans() const
{
    // The changes go into a copy, so the stored plans keep their holds and the user can still tick
    // them as skipped again.
    QList<OrganizationPlan> run = plans();
    for (OrganizationPlan &plan : run) {
        // A released plan may still rest on a held step; executablePlansForConfirmation leaves it
        // out for that.
        if (m_blockedIDs.contains(plan.id) && !isKeptSkipped(plan.id)) {
            plan.release();
        } else if (plan.isHeldBy(OrganizationPlanBlockKind::earlierStep) && !isHeldWithEarlierStep(plan.id)) {
            // The step before it is no longer held, so this one only loses its hold. The wider
            // `release` is for plans the user let through.
            plan.unblock();
        }
    }
    return run;
}

QList<OrganizationPlan> DryRunPanelState::executablePlansForConfirmation() const
{
    QList<OrganizationPlan> run;
    run.reserve(m_executableIDs.size());
    // The run skips a step held with an earlier one by itself; the count and the check leave it out here.
    for (const OrganizationPlan &plan : executionPlans())
        if (!plan.isBlocked() && !isHeldWithEarlierStep(plan.id)) run.append(plan);
    return run;
}

OrganizationPlan DryRunPanelState::planWithConflictNote(const OrganizationPlan &plan, ZavikLanguage language) const
{
    const auto conflict = m_conflictByPlanID.constFind(plan.id);
    if (conflict == m_conflictByPlanID.cend()) return plan;
    // The note goes on a copy made for display; on the stored plan, notes would pile up with each
    // new check or language.
    OrganizationPlan noted = plan;
    noted.preparationReviewNotes.append({u"目标冲突"_s, conflict->localizedDetail(m_conflictStrategy, language),
                                         u"arrow.triangle.branch"_s, OrganizationPlanReviewSeverity::warning});
    return noted;
}

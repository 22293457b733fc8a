/*
 * Feeds the review queue's list from the store's plans and turns the user's ticks and clicks into
 * store calls made through m_calls. When the store's plans change, followPlans replaces the rows,
 * then works out anew which steps wait behind an unticked one and how many files each new folder
 * holds back. The row roles read the ticks and those two results at the moment a view asks, so
 * code that changes one of them must also refresh the rows concerned. Without a store the list is
 * empty and the language is the system's.
 */
#include "ui/history/review_queue_presentation.h"

#include "engine/held_pipeline_steps.h"
#include "model/organization_plan.h"
#include "model/single_line_text.h"
#include "model/zavik_localizer.h"
#include "ui/history/review_plan_row_values.h"

#include <algorithm>
#include <utility>

namespace {

// Static, because plans() returns a reference and needs a list that outlives the call when there
// is no store.
const QList<OrganizationPlan> &noPlans()
{
    static const QList<OrganizationPlan> empty;
    return empty;
}

// Reads back what the planID role wrote with toString. Malformed text gives the null id.
QUuid planIDFrom(const QString &text)
{
    return QUuid::fromString(text);
}

} // namespace

// The roles capture this and look up the ticks and holds when read, not when the rows are set. The
// model gets this object as its parent, which so owns it.
ReviewQueuePresentation::ReviewQueuePresentation(QObject *parent)
    : QObject(parent)
{
    using Role = KeyedListModel<OrganizationPlan>::Role;
    // Each role words only its own part: a row reads every role in turn.
    m_model = new KeyedListModel<OrganizationPlan>(
        {Role{"planID", [](const OrganizationPlan &plan) { return QVariant(plan.id.toString()); }},
         Role{"fileName", [](const OrganizationPlan &plan) { return QVariant(zavik::singleLineText(plan.file.name)); }},
         Role{"route", [](const OrganizationPlan &plan) { return QVariant(reviewPlanRoute(plan)); }},
         Role{"hasBlockReason",
              [this](const OrganizationPlan &plan) {
                  // Tests that a reason is present, not that it has text, so an empty reason still
                  // counts here, though heldCounts leaves it out.
                  return QVariant(plan.executionBlockReason.has_value() || m_heldWithUnticked.contains(plan.id));
              }},
         Role{"blockReason", [this](const OrganizationPlan &plan) { return QVariant(blockReason(plan)); }},
         Role{"actionName",
              [this](const OrganizationPlan &plan) {
                  return QVariant(ZavikLocalizer::phrase(zavik::rawValue(plan.actionKind),
                                                         m_store ? m_store->appLanguage() : ZavikLanguage::system));
              }},
         Role{"irreversibleNote",
              [this](const OrganizationPlan &plan) { return QVariant(irreversibleNote(plan, language())); }},
         Role{"ruleName",
              [](const OrganizationPlan &plan) { return QVariant(resolvedRuleName(plan).value_or(QString())); }},
         Role{"isSelected", [this](const OrganizationPlan &plan) { return QVariant(m_selected.contains(plan.id)); }},
         Role{"holdState", [this](const OrganizationPlan &plan) { return QVariant(holdState(plan)); }},
         Role{"holdText", [this](const OrganizationPlan &plan) { return QVariant(holdText(plan)); }},
         Role{"holdHelp", [this](const OrganizationPlan &plan) { return QVariant(holdHelp(plan)); }},
         Role{"folderReleaseText", [this](const OrganizationPlan &plan) { return QVariant(folderReleaseText(plan)); }},
         Role{"folderReleaseHelp", [this](const OrganizationPlan &plan) { return QVariant(folderReleaseHelp(plan)); }}},
        this);
}

// The old store is disconnected first, or its signals would go on driving the rows of the new one.
// Setting the same store again does nothing and emits nothing.
void ReviewQueuePresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &ZavikStore::plansChanged, this, &ReviewQueuePresentation::followPlans);
        connect(m_store, &ZavikStore::appLanguageChanged, this, [this] {
            m_model->refreshAllRows(); // the action names are worded in the language
            Q_EMIT changed();
        });
    }
    // The rows go in before the two derived results, since both steps refresh rows of the model. A
    // row read in between with old results is refreshed once they change.
    m_model->setRecords(plans());
    followSelection();
    countHeldPerFolder();
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

// Leaves m_selected as it is; only what follows from the ticks and the plans is worked out again.
void ReviewQueuePresentation::followPlans()
{
    m_model->setRecords(plans());
    followSelection();
    countHeldPerFolder();
    Q_EMIT changed();
}

// This is the store's own list, not a copy: do not keep iterators or references into it across a
// call that may change the plans.
const QList<OrganizationPlan> &ReviewQueuePresentation::plans() const
{
    return m_store ? m_store->plans() : noPlans();
}

ZavikLanguage ReviewQueuePresentation::language() const
{
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

// Counts plans, so a pipeline of three steps adds 3, while the folder release text counts that
// pipeline as one file.
int ReviewQueuePresentation::planCount() const
{
    return int(plans().size());
}

// Puts a plan under one cause at most, so the three counts can be added up without counting a plan
// twice. A plan that is blocked itself goes by its own block kind, even if it also waits behind an
// unticked step.
ReviewQueuePresentation::HeldCounts ReviewQueuePresentation::heldCounts() const
{
    HeldCounts counts;
    // A present but empty reason blocks nothing, so it is not counted.
    for (const OrganizationPlan &plan : plans()) {
        if (!plan.isBlocked()) {
            // Held only for Run Selected, behind an unticked step.
            if (m_heldWithUnticked.contains(plan.id)) ++counts.earlierStep;
        } else if (plan.executionBlockKind == OrganizationPlanBlockKind::newFolder) {
            ++counts.newFolder;
        } else if (plan.executionBlockKind == OrganizationPlanBlockKind::earlierStep) {
            ++counts.earlierStep;
        } else {
            // Takes in whatever is blocked for neither of the two causes above, so a new block
            // kind would be worded as the safety policy until it gets its own branch.
            ++counts.safetyPolicy;
        }
    }
    return counts;
}

int ReviewQueuePresentation::blockedCount() const
{
    const HeldCounts counts = heldCounts();
    return counts.safetyPolicy + counts.newFolder + counts.earlierStep;
}

QString ReviewQueuePresentation::countText() const
{
    return ZavikLocalizer::phrase(QStringLiteral("%d 个待复查操作"), language(), {planCount()});
}

QString ReviewQueuePresentation::blockedText() const
{
    // By cause, as the rows say it: only the project and destination guards are the safety policy; a new
    // folder waits for the user's confirmation, a later step for its earlier one.
    const HeldCounts counts = heldCounts();
    QStringList parts;
    // Causes with a count of zero are left out. Counts of 2, 0 and 1 give the first and third
    // phrases joined by a dot; three zeros give an empty text.
    for (const auto &[count, phrase] : {std::pair{counts.safetyPolicy, QStringLiteral("%d 条被安全策略阻止")},
                                        std::pair{counts.newFolder, QStringLiteral("%d 条等待确认新文件夹")},
                                        std::pair{counts.earlierStep, QStringLiteral("%d 条等待前一步")}})
        if (count > 0) parts.append(ZavikLocalizer::phrase(phrase, language(), {count}));
    return parts.join(QStringLiteral(" · "));
}

QVariantMap ReviewQueuePresentation::texts() const
{
    const ZavikLanguage lang = language();
    // The Chinese source text is also what the localizer is asked for, so rewording it here means
    // changing its translations too.
    const auto phrase = [lang](const char *source) { return ZavikLocalizer::phrase(QString::fromUtf8(source), lang); };
    return {{QStringLiteral("title"), phrase("复查队列")},
            {QStringLiteral("refresh"), phrase("刷新")},
            {QStringLiteral("selectAll"), phrase("全选待确认方案")},
            {QStringLiteral("removeSelected"), phrase("移除所选")},
            {QStringLiteral("runSelected"), phrase("执行所选")},
            {QStringLiteral("run"), phrase("执行")},
            {QStringLiteral("emptyTitle"), phrase("没有待复查建议")},
            {QStringLiteral("emptyMessage"), phrase("运行规则或整理操作后，等待确认的方案会出现在这里。")},
            {QStringLiteral("removeHelp"), phrase("从复查队列中移除")}};
}

// The hold behind an unticked step is tested first, so its reason hides the plan's own for as long
// as it lasts.
QString ReviewQueuePresentation::blockReason(const OrganizationPlan &plan) const
{
    if (m_heldWithUnticked.contains(plan.id)) return zavik::engine::earlierStepHoldReason(language());
    return plan.executionBlockReason.value_or(QString());
}

// Works out the waiting steps from the current ticks and plans, so it must run after either has
// changed. It refreshes just the rows whose state differs, and does not emit changed(): its
// callers do.
void ReviewQueuePresentation::followSelection()
{
    // Nothing ticked: nothing runs selected, so nothing is held for it.
    QSet<QUuid> held = m_selected.isEmpty() ? QSet<QUuid>()
                                            : zavik::engine::stepsFollowingLeftOutSteps(
                                                  plans(), [this](const OrganizationPlan &plan) {
                                                      return m_selected.contains(plan.id);
                                                  });
    if (held == m_heldWithUnticked) return;
    // The new set is stored before any refresh, because the roles read it. With A and B held
    // before and B and C now, the loop visits all three and refreshes A and C; B stayed held.
    const QSet<QUuid> before = std::exchange(m_heldWithUnticked, std::move(held));
    for (const QUuid &id : before + m_heldWithUnticked)
        if (before.contains(id) != m_heldWithUnticked.contains(id)) m_model->refreshRow(id);
}

// For changes that may touch many ticks at once, hence the refresh of all rows. An equal selection
// returns early, without a signal.
void ReviewQueuePresentation::replaceSelection(QSet<QUuid> selection)
{
    if (selection == m_selected) return;
    m_selected = std::move(selection);
    followSelection();
    m_model->refreshAllRows();
    Q_EMIT changed();
}

void ReviewQueuePresentation::refresh()
{
    if (m_store) m_store->refreshPlans();
}

// Ticks blocked plans as well; ticking does not lift their block.
void ReviewQueuePresentation::selectAll()
{
    QSet<QUuid> all;
    all.reserve(plans().size());
    for (const OrganizationPlan &plan : plans())
        all.insert(plan.id);
    replaceSelection(std::move(all));
}

void ReviewQueuePresentation::removeSelected()
{
    // The ticks are cleared after the call, as they name what to remove. followPlans does not
    // alter them if the store announces its change meanwhile.
    if (m_store) m_calls.removePlans(*m_store, m_selected);
    replaceSelection({});
}

void ReviewQueuePresentation::runSelected()
{
    // The store's order, not the order of ticking; ids of plans that are gone drop out. A later step of a
    // pipeline whose earlier step stays unticked goes along held, as its row shows: run alone it would act
    // where that step would have put the file.
    const QList<OrganizationPlan> chosen = zavik::engine::keptWithEarlierSteps(
        plans(), [this](const OrganizationPlan &plan) { return m_selected.contains(plan.id); }, language());
    // The list was built while the ticks still stood, since its predicate reads m_selected; they
    // can be cleared once it is handed over.
    if (m_store) m_calls.applyPlansInternal(*m_store, chosen);
    replaceSelection({});
}

// Takes no account of the ticks: they are not handed to the store, just cleared at the end. The
// request comes first and is confirmed at once, with no wait for the user in between.
void ReviewQueuePresentation::run()
{
    if (m_store) {
        m_calls.requestApplyCurrentPlans(*m_store, std::nullopt);
        m_calls.confirmPendingApply(*m_store);
    }
    replaceSelection({});
}

void ReviewQueuePresentation::toggle(const QString &planID)
{
    const QUuid id = planIDFrom(planID);
    // remove returns false for an id that was not ticked, and that is the case to insert.
    if (!m_selected.remove(id)) m_selected.insert(id);
    // Needed besides followSelection, which refreshes a row for a changed hold but not for a
    // changed tick.
    m_model->refreshRow(id);
    followSelection();
    Q_EMIT changed();
}

// Gives "held" while the new folder blocks the plan, "released" once the user has confirmed it,
// and an empty text where no box applies. holdText, holdHelp and toggleHold all branch on these
// words, so change them together.
QString ReviewQueuePresentation::holdState(const OrganizationPlan &plan) const
{
    if (plan.isHeldBy(OrganizationPlanBlockKind::newFolder)) return QStringLiteral("held");
    if (m_store && m_store->isReleasedFromNewFolderHold(plan)) return QStringLiteral("released");
    return {};
}

QString ReviewQueuePresentation::holdText(const OrganizationPlan &plan) const
{
    const QString state = holdState(plan);
    if (state.isEmpty()) return {};
    // The reason is read without a test, so a plan held for a new folder must carry one.
    return state == u"held" ? *plan.executionBlockReason
                            : ZavikLocalizer::phrase(QStringLiteral("新目录 · 已确认"), language());
}

// Tells what the next click will do, not the present state: the box is ticked while the plan is
// held.
QString ReviewQueuePresentation::holdHelp(const OrganizationPlan &plan) const
{
    const QString state = holdState(plan);
    if (state.isEmpty()) return {};
    return ZavikLocalizer::phrase(state == u"held" ? QStringLiteral("取消勾选后，此项目将参与真实执行")
                                                   : QStringLiteral("重新勾选后，此项目会被跳过"),
                                  language());
}

void ReviewQueuePresentation::toggleHold(const QString &planID)
{
    if (!m_store) return;
    const QUuid id = planIDFrom(planID);
    const auto plan = std::ranges::find(plans(), id, &OrganizationPlan::id);
    if (plan == plans().cend()) return;
    const QString state = holdState(*plan);
    // A held plan passes true and is released; a released one passes false and is held again. The
    // rows are not refreshed here but follow when the store reports its plans changed.
    if (!state.isEmpty()) m_calls.setNewFolderHoldReleased(*m_store, id, state == u"held");
}

// Plans not held for a new folder give an empty folder name, which heldFilesPerFolder skips.
void ReviewQueuePresentation::countHeldPerFolder()
{
    QHash<QString, int> counts = heldFilesPerFolder(plans(), [](const OrganizationPlan &plan) {
        return plan.isHeldBy(OrganizationPlanBlockKind::newFolder) ? guardedFolderOf(plan) : QString();
    });
    // Comparing first spares a refresh of the whole list on plan changes that leave the counts
    // alone.
    if (counts == m_heldPerFolder) return;
    m_heldPerFolder = std::move(counts);
    // A count a row shows changed, and the rows of its folder stand anywhere in the list.
    m_model->refreshAllRows();
}

int ReviewQueuePresentation::heldInFolderOf(const OrganizationPlan &plan) const
{
    if (!plan.isHeldBy(OrganizationPlanBlockKind::newFolder)) return 0;
    // The key must come from guardedFolderOf, as it did when counting. A folder that is not in the
    // table gives 0, which words no release.
    return m_heldPerFolder.value(guardedFolderOf(plan));
}

QString ReviewQueuePresentation::folderReleaseText(const OrganizationPlan &plan) const
{
    // The leading :: is needed: inside the class the bare name finds this member, which hides the
    // free function.
    return ::folderReleaseText(heldInFolderOf(plan), language());
}

QString ReviewQueuePresentation::folderReleaseHelp(const OrganizationPlan &plan) const
{
    return ::folderReleaseHelp(heldInFolderOf(plan), language());
}

void ReviewQueuePresentation::releaseFolder(const QString &planID)
{
    if (!m_store) return;
    const auto chosen = std::ranges::find(plans(), planIDFrom(planID), &OrganizationPlan::id);
    // Asks the same question as the row: with fewer than two files held there is no folder
    // release, and the plan's own box does the job.
    if (chosen == plans().cend() || folderReleaseText(*chosen).isEmpty()) return;
    // One call for the whole folder: the store walks its plans and the rows follow them once, not once
    // for each of thousands.
    const QString folder = guardedFolderOf(*chosen);
    // Collects plan ids, not file ids, so all held steps that start in this folder are released
    // together: two files may well give three ids. The set is complete before the store is called
    // and its list may change.
    QSet<QUuid> held;
    for (const OrganizationPlan &plan : plans())
        if (plan.isHeldBy(OrganizationPlanBlockKind::newFolder) && guardedFolderOf(plan) == folder)
            held.insert(plan.id);
    m_calls.releaseNewFolderHolds(*m_store, held);
}

void ReviewQueuePresentation::removePlan(const QString &planID)
{
    const QUuid id = planIDFrom(planID);
    if (m_store) m_calls.removePlans(*m_store, {id});
    // An unticked plan leaves the selection as it was, so nothing more is due here. For a ticked
    // one the id has to go, and the steps that wait behind unticked ones are worked out again.
    if (m_selected.remove(id)) {
        m_model->refreshRow(id);
        followSelection();
        Q_EMIT changed();
    }
}

/*
 * Presents a list of plans as rows for QML, and holds which rows are expanded and which held plans
 * are released. The role functions work out their values from the plan, the language and the
 * current choices, so a change to any of these has to be followed by a row refresh. Choices have
 * two possible homes: the callbacks in m_choices when the owner sets them, otherwise the local set
 * m_released. skippedChanged tells listeners that the skipped set or the plans to run may differ.
 */
#include "ui/dryrun/rule_preview_plan_list_model.h"

#include "model/record_coding.h"
#include "model/zavik_localizer.h"
#include "ui/dryrun/match_explanation_values.h"
#include "ui/dryrun/plan_row_presentation.h"
#include "ui/history/review_plan_row_values.h"

using namespace Qt::StringLiterals;

RulePreviewPlanListModel::RulePreviewPlanListModel(QObject *parent) : QObject(parent)
{
    using Role = KeyedListModel<OrganizationPlan>::Role;
    // A plan without a hold of its own gets no choice at all rather than false, so it is not taken
    // for one the user released.
    const auto skipChoice = [this](const OrganizationPlan &plan) {
        return plan.isHeldByOwnReason() ? std::optional(isSkipped(plan)) : std::nullopt;
    };
    // Roles that use this build the whole row and take one field from it, so the hold state, its
    // text and the note of a row follow the same rules.
    const auto row = [this, skipChoice](const OrganizationPlan &plan) {
        return PlanRowPresentation::make(plan, skipChoice(plan), language(), isHeldWithEarlierStep(plan));
    };
    const auto phrase = [this](const QString &source) { return ZavikLocalizer::phrase(source, language()); };
    m_rows = new KeyedListModel<OrganizationPlan>(
        {Role{"planID", [](const OrganizationPlan &plan) { return QVariant(zavik::uuidText(plan.id)); }},
         Role{"fileName", [row](const OrganizationPlan &plan) { return QVariant(row(plan).fileName); }},
         Role{"sourceFolder", [row](const OrganizationPlan &plan) { return QVariant(row(plan).sourceFolder); }},
         Role{"actionText", [row](const OrganizationPlan &plan) { return QVariant(row(plan).actionText); }},
         Role{"actionSymbol", [row](const OrganizationPlan &plan) { return QVariant(row(plan).actionSymbol); }},
         Role{"destinationPath", [row](const OrganizationPlan &plan) { return QVariant(row(plan).destinationPath); }},
         Role{"sizeText", [row](const OrganizationPlan &plan) { return QVariant(row(plan).sizeText); }},
         Role{"hasNote", [row](const OrganizationPlan &plan) { return QVariant(row(plan).note.has_value()); }},
         Role{"noteText",
              [row](const OrganizationPlan &plan) {
                  const auto note = row(plan).note;
                  return QVariant(note ? note->detail : QString());
              }},
         Role{"noteSymbol",
              [row](const OrganizationPlan &plan) {
                  const auto note = row(plan).note;
                  return QVariant(note ? note->systemImage : QString());
              }},
         Role{"noteColorRole",
              [row](const OrganizationPlan &plan) {
                  const auto note = row(plan).note;
                  // A row without a note still needs a valid colour role, so it takes that of
                  // info; hasNote tells the view whether there is a note to show.
                  return QVariant(noteColorRole(note ? note->severity : OrganizationPlanReviewSeverity::info));
              }},
         Role{"hasSkipControl", [](const OrganizationPlan &plan) { return QVariant(plan.isHeldByOwnReason()); }},
         Role{"isSkipped", [this](const OrganizationPlan &plan) { return QVariant(isSkipped(plan)); }},
         Role{"skipHelp",
              [this, phrase](const OrganizationPlan &plan) {
                  // The help describes what the next click does, not the present state: a skipped
                  // plan is told that clearing the box lets it run.
                  return QVariant(phrase(isSkipped(plan) ? u"取消勾选后，此项目将参与真实执行"_s
                                                         : u"重新勾选后，此项目会被跳过"_s));
              }},
         Role{"folderReleaseText",
              [this](const OrganizationPlan &plan) {
                  return QVariant(folderReleaseText(keptSkippedInFolder(plan), language()));
              }},
         Role{"folderReleaseHelp",
              [this](const OrganizationPlan &plan) {
                  return QVariant(folderReleaseHelp(keptSkippedInFolder(plan), language()));
              }},
         Role{"holdState", [row](const OrganizationPlan &plan) { return QVariant(holdStateName(row(plan).hold)); }},
         Role{"holdText", [row](const OrganizationPlan &plan) { return QVariant(row(plan).holdText); }},
         Role{"waitText", [row](const OrganizationPlan &plan) { return QVariant(row(plan).waitText); }},
         Role{"hasExplanation",
              [](const OrganizationPlan &plan) { return QVariant(plan.matchExplanation.has_value()); }},
         Role{"isExpanded", [this](const OrganizationPlan &plan) { return QVariant(m_expanded.contains(plan.id)); }},
         Role{"explanationToggleText",
              [this, phrase](const OrganizationPlan &plan) {
                  return QVariant(phrase(m_expanded.contains(plan.id) ? u"收起执行原因"_s : u"为什么会执行"_s));
              }},
         Role{"explanation",
              [this](const OrganizationPlan &plan) {
                  // A plan without an explanation gives an empty map, so the optional is not
                  // dereferenced; hasExplanation reports the same condition to the view.
                  if (!plan.matchExplanation) return QVariant(QVariantMap());
                  return QVariant(
                      MatchExplanationValues::make(plan, *plan.matchExplanation, language()).toVariantMap());
              }}},
        this);
}

void RulePreviewPlanListModel::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) connect(m_store, &ZavikStore::appLanguageChanged, m_rows, [this] { m_rows->refreshAllRows(); });
    // The new store may have another language, and the row texts are made in it, so the rows are
    // read again at once.
    m_rows->refreshAllRows();
    Q_EMIT storeChanged();
}

ZavikLanguage RulePreviewPlanListModel::language() const
{
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

void RulePreviewPlanListModel::setPlans(const QList<OrganizationPlan> &plans)
{
    // An open explanation belongs to the row, so it closes when the row leaves; a skip choice is the
    // panel's and waits for the plan to come back (another filter shows it again).
    QSet<QUuid> shown;
    for (const OrganizationPlan &plan : plans)
        shown.insert(plan.id);
    // Expanded ids whose plan is not in the new list are dropped before the rows are replaced.
    // With A and B open and a new list of B and C, only B stays open.
    m_expanded.intersect(shown);
    m_rows->setRecords(plans);
    // The skipped set is derived from the shown plans, so it can change here without any choice
    // being made.
    Q_EMIT skippedChanged();
}

// Only a hold of the plan's own counts; waiting for an earlier step is the business of
// isHeldWithEarlierStep. Without a callback a held plan is skipped until its id is in m_released,
// so a new one starts as skipped.
bool RulePreviewPlanListModel::isSkipped(const OrganizationPlan &plan) const
{
    if (!plan.isHeldByOwnReason()) return false;
    return m_choices.isSkipped ? m_choices.isSkipped(plan.id) : !m_released.contains(plan.id);
}

// The callback can answer for the present choices; without it the answer is the hold recorded when
// the plan was made.
bool RulePreviewPlanListModel::isHeldWithEarlierStep(const OrganizationPlan &plan) const
{
    if (m_choices.isHeldWithEarlierStep) return m_choices.isHeldWithEarlierStep(plan.id);
    return plan.isHeldBy(OrganizationPlanBlockKind::earlierStep);
}

// Replaces the callbacks as a set. The source of the choices may change for any row, so all of
// them are refreshed.
void RulePreviewPlanListModel::setSkipChoices(SkipChoices choices)
{
    m_choices = std::move(choices);
    m_rows->refreshAllRows();
    Q_EMIT skippedChanged();
}

// Meant to follow a choice changed through the callbacks, because setSkipped returns after choose
// without refreshing the row itself.
void RulePreviewPlanListModel::refreshSkipChoice(const QUuid &planID)
{
    m_rows->refreshRow(planID);
    Q_EMIT skippedChanged();
}

QSet<QUuid> RulePreviewPlanListModel::skippedPlanIDs() const
{
    QSet<QUuid> skipped;
    for (const OrganizationPlan &plan : plans())
        if (isSkipped(plan)) skipped.insert(plan.id);
    return skipped;
}

QList<OrganizationPlan> RulePreviewPlanListModel::plansAsRun() const
{
    QList<OrganizationPlan> run;
    // Any blocked plan that gets past both tests has been let through, so false is the right
    // choice to pass for it, and displayPlan then releases a copy. Plans that were not blocked
    // come back unchanged.
    for (const OrganizationPlan &plan : plans())
        if (!isSkipped(plan) && !isHeldWithEarlierStep(plan)) run.append(PlanRowPresentation::displayPlan(plan, false));
    return run;
}

// The pointer leads into the current records, so it must not be kept across setPlans. Null means
// the id is not among the shown plans.
const OrganizationPlan *RulePreviewPlanListModel::plan(const QUuid &id) const
{
    const auto found = std::ranges::find(plans(), id, &OrganizationPlan::id);
    return found == plans().end() ? nullptr : &*found;
}

void RulePreviewPlanListModel::setSkipped(const QString &planID, bool skipped)
{
    const OrganizationPlan *shown = plan(QUuid::fromString(planID));
    // Only a protected plan has a choice to make.
    if (!shown || !shown->isHeldByOwnReason() || isSkipped(*shown) == skipped) return;
    // With a callback the owner keeps the choice, and m_released is left alone so that there are
    // not two records of it.
    if (m_choices.choose) return m_choices.choose(shown->id, skipped);
    // The local set holds the exceptions, the released plans, so skipping a plan again means
    // removing its id.
    if (skipped)
        m_released.remove(shown->id);
    else
        m_released.insert(shown->id);
    m_rows->refreshRow(shown->id);
    Q_EMIT skippedChanged();
}

// Without the callback the count is 0, which also keeps releaseFolder from doing anything.
int RulePreviewPlanListModel::keptSkippedInFolder(const OrganizationPlan &plan) const
{
    return m_choices.keptSkippedInFolder ? m_choices.keptSkippedInFolder(plan.id) : 0;
}

void RulePreviewPlanListModel::releaseFolder(const QString &planID)
{
    const OrganizationPlan *shown = plan(QUuid::fromString(planID));
    // The count is asked again at the click, since choices may have changed since the row was
    // drawn. A count of 1 does nothing here; 2 or more goes to the callback.
    if (shown && m_choices.releaseFolder && keptSkippedInFolder(*shown) >= 2) m_choices.releaseFolder(shown->id);
}

void RulePreviewPlanListModel::toggleSkipped(const QString &planID)
{
    const OrganizationPlan *shown = plan(QUuid::fromString(planID));
    // For a plan without its own hold isSkipped is false, so this asks to skip it, and setSkipped
    // turns that down.
    if (shown) setSkipped(planID, !isSkipped(*shown));
}

void RulePreviewPlanListModel::toggleExpanded(const QString &planID)
{
    const OrganizationPlan *shown = plan(QUuid::fromString(planID));
    if (!shown || !shown->matchExplanation) return;
    // remove reports whether the id was in the set, so an open row closes and a closed one is
    // inserted, without a separate lookup.
    if (!m_expanded.remove(shown->id)) m_expanded.insert(shown->id);
    m_rows->refreshRow(shown->id);
}

/*
 * Feeds the Dry Run panel in QML from three sources: the page's current presentation, the panel
 * state and the store. When the page reports a new presentation, followPage copies it into the
 * state, whose changed signal is passed on so that the bound properties are read again. Filter and
 * strategy choices go into the state, and confirm hands the state's execution plans back to the
 * page. Store and page can be set in either order, and the getters have fallbacks while one is
 * absent.
 */
#include "ui/dryrun/rule_dry_run_panel_presentation.h"

#include "engine/rule_value_check.h"
#include "model/byte_count_text.h"
#include "model/zavik_localizer.h"
#include "ui/editor/rule_card_controller.h"

using namespace Qt::StringLiterals;

namespace {

using Strategy = PlanConflictDetector::Strategy;

const QString loadingValue = u"..."_s;

QVariantMap metric(const QString &title, const QString &value, const QString &symbol, const QString &tintRole)
{
    return {{u"title"_s, title}, {u"value"_s, value}, {u"systemImage"_s, symbol}, {u"tintRole"_s, tintRole}};
}

} // namespace

// The conflict check reads m_store when it is called, not when it is created, so the store may be
// set or replaced later. m_state has to be declared before m_plans, because the list model is
// built from it.
RuleDryRunPanelPresentation::RuleDryRunPanelPresentation(QObject *parent)
    : QObject(parent),
      m_state(new DryRunPanelState(
          [this](const QList<OrganizationPlan> &plans, Strategy strategy) {
              // Without a store the check finishes at once with no conflicts, so the state still
              // receives a completed future.
              if (!m_store) return QtFuture::makeReadyFuture(QList<PlanConflictDetector::Conflict>());
              return m_store->destinationConflicts(plans, strategy);
          },
          [] { return StoreTimer::make(); }, this)),
      m_plans(new DryRunPlanListModel(m_state, this))
{
    connect(m_state, &DryRunPanelState::changed, this, &RuleDryRunPanelPresentation::changed);
}

void RuleDryRunPanelPresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    // Drops the old store's connections to this object; otherwise its language, session and rule
    // changes would keep refreshing the panel.
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    m_plans->setStore(store);
    if (m_store) {
        connect(m_store, &ZavikStore::appLanguageChanged, this, &RuleDryRunPanelPresentation::changed);
        // canConfirm depends on the running session, so the confirm button has to be read again
        // when a run starts or ends.
        connect(m_store, &ZavikStore::ruleExecutionSessionChanged, this, &RuleDryRunPanelPresentation::changed);
        // The footer follows the rule's project protection switch.
        connect(m_store, &ZavikStore::rulesChanged, this, &RuleDryRunPanelPresentation::changed);
    }
    Q_EMIT storeChanged();
    // The language, the rule lookup and canConfirm all come from the store, so the bound values
    // are stale after a switch even if the plans are the same.
    Q_EMIT changed();
}

void RuleDryRunPanelPresentation::setPage(RulesPageController *page)
{
    if (m_page == page) return;
    if (m_page) disconnect(m_page, nullptr, this, nullptr);
    m_page = page;
    if (m_page)
        connect(m_page, &RulesPageController::dryRunPresentationChanged, this, &RuleDryRunPanelPresentation::followPage);
    // The page may already hold an open presentation when it is set; waiting for its next signal
    // would leave the panel without it.
    followPage();
    Q_EMIT pageChanged();
}

void RuleDryRunPanelPresentation::followPage()
{
    // A closed presentation leaves the panel as it was while it fades out.
    if (m_page && m_page->dryRunPresentation()) m_state->setPresentation(*m_page->dryRunPresentation());
}

ZavikLanguage RuleDryRunPanelPresentation::language() const
{
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

QString RuleDryRunPanelPresentation::phrase(const QString &source) const
{
    return ZavikLocalizer::phrase(source, language());
}

// The missing result is tested first, so a first scan shows the scanning text even if the
// presentation is also marked as refreshing.
QString RuleDryRunPanelPresentation::caption() const
{
    if (!hasPlans()) return phrase(u"正在扫描已启用文件夹并生成模拟整理结果。"_s);
    if (isRefreshing()) return phrase(u"正在刷新扫描缓存，当前结果会在完成后更新。"_s);
    return phrase(u"优先使用扫描缓存生成结果，不会移动、重命名或删除文件。"_s);
}

// No result yet and a result with no matches look different: the cards read "..." until plans
// exist, and then "0".
QVariantList RuleDryRunPanelPresentation::metrics() const
{
    const bool loaded = hasPlans();
    const auto count = [loaded](qsizetype value) { return loaded ? QString::number(value) : loadingValue; };
    // The same unit as the rows' sizes above it.
    const QString bytes = loaded ? formatRuleSizeByteCount(m_state->totalBytes(), language()) : loadingValue;
    // Protected plans the user released run with the rest: only those still held are counted, with the
    // later steps of their pipelines held with them.
    const qsizetype held = m_state->heldCount();
    return {metric(phrase(u"命中项目"_s), count(m_state->plans().size()), u"scope"_s, u"zavikAccent"_s),
            metric(phrase(u"可执行"_s), count(m_state->executableCount()), u"checkmark.circle"_s, u"zavikAccent"_s),
            metric(phrase(u"受保护"_s), count(held), u"shield.lefthalf.filled"_s,
                   held > 0 ? u"zavikWarning"_s : u"zavikAccent"_s),
            metric(phrase(u"预计影响"_s), bytes, u"externaldrive"_s, u"zavikAccent"_s)};
}

QStringList RuleDryRunPanelPresentation::filterTitles() const
{
    // The index picks both the title and its count, so this order has to stay that of
    // DryRunPlanFilter and of the state's filterCounts. With counts 5, 3, 2, 1 the last title
    // becomes "冲突 1".
    static const std::array<QString, 4> titles{u"全部 %d"_s, u"可执行 %d"_s, u"跳过 %d"_s, u"冲突 %d"_s};
    QStringList shown;
    for (std::size_t filter = 0; filter < titles.size(); ++filter)
        shown.append(ZavikLocalizer::phrase(titles[filter], language(), {m_state->filterCounts()[filter]}));
    return shown;
}

void RuleDryRunPanelPresentation::setPlanFilter(int filter)
{
    // QML hands over a plain int, so it is checked before the cast: 0 to 3 pass, while -1 and 4
    // change nothing. The bound relies on conflict being the last enumerator.
    if (filter < 0 || filter > int(DryRunPlanFilter::conflict)) return;
    m_state->setPlanFilter(DryRunPlanFilter(filter));
}

QString RuleDryRunPanelPresentation::conflictStrategy() const
{
    return zavik::rawValue(m_state->conflictStrategy());
}

// A raw value that names no strategy is ignored and the current strategy stays.
void RuleDryRunPanelPresentation::setConflictStrategy(const QString &rawValue)
{
    if (const auto strategy = zavik::caseFromRaw<Strategy>(rawValue)) m_state->setConflictStrategy(*strategy);
}

QString RuleDryRunPanelPresentation::conflictLabel() const
{
    if (conflictCount() == 0) return phrase(u"没有目标冲突"_s);
    return ZavikLocalizer::phrase(u"%d 个目标会重名"_s, language(), {conflictCount()});
}

QString RuleDryRunPanelPresentation::strategyExplanation() const
{
    return phrase(m_state->conflictStrategy() == Strategy::skip ? u"重名的目标会整条跳过，文件保持原位。"_s
                                                                 : u"重名的目标会自动加上序号，源文件不会被覆盖。"_s);
}

// The order of the tests matters, since a list without plans also has a filtered count of 0. No
// matches at all gives "empty"; five plans with none in the chosen filter give "emptyFilter".
QString RuleDryRunPanelPresentation::listState() const
{
    if (!hasPlans()) return u"loading"_s;
    if (m_state->plans().isEmpty()) return u"empty"_s;
    return m_state->filteredPlanCount() == 0 ? u"emptyFilter"_s : u"rows"_s;
}

bool RuleDryRunPanelPresentation::canConfirm() const
{
    // Without a store there is no session to ask, so nothing counts as running.
    const bool runInProgress =
        m_store && RuleCardController::executeDisabledFor(true, m_store->ruleExecutionSession());
    return hasPlans() && m_state->executableCount() > 0 && !runInProgress;
}

// The rule is looked up by id in the store's current rules on each call, so an edit made after the
// Dry Run shows in these lines. A rule that is gone gives no lines.
QStringList RuleDryRunPanelPresentation::valueProblems() const
{
    if (!m_store) return {};
    const auto rule = std::ranges::find(m_store->rules(), m_state->presentation().ruleID, &OrganizationRule::id);
    return rule == m_store->rules().cend() ? QStringList() : ruleValueProblemLines(*rule, language());
}

QVariantMap RuleDryRunPanelPresentation::texts() const
{
    // The source texts are the lookup keys for translation, so editing one here also needs its
    // translation entry to match. Only protectionNote depends on the plans and the rule; the
    // new-folder case is tested before the protection switch.
    const std::initializer_list<std::pair<const char *, const char16_t *>> roles{
        {"refreshHelp", u"重新扫描并刷新 Dry Run"},
        {"close", u"关闭"},
        {"onCollision", u"重名处理"},
        {"emptyTitle", u"当前规则没有命中项目"},
        {"emptyMessage", u"可以调整条件、动作或先选择文件夹并扫描后再运行 Dry Run。"},
        {"emptyFilterTitle", u"该分类下没有项目"},
        {"emptyFilterMessage", u"切换上方筛选可查看其他项目。"},
        {"refreshing", u"正在刷新"},
        {"protectionNote", holdsOnlyNewFolders()   ? u"不到一天前新建的文件夹中的文件只会进入 Dry Run，取消勾选后才会被实际执行。"
                           : isProjectProtected() ? u"项目保护开启时，项目目录内文件只会进入 Dry Run，不会被实际执行。"
                                                  : u"项目保护已关闭：项目目录内文件也会被实际执行。"},
        {"confirm", u"确认执行"},
        {"confirmHelp", u"按当前 Dry Run 结果真实执行此规则"},
        {"done", u"完成"},
    };
    QVariantMap texts;
    for (const auto &[role, source] : roles)
        texts.insert(QString::fromLatin1(role), phrase(QString::fromUtf16(source)));
    // A rule that matches nothing because a row's value cannot be used is told so, row by row, rather
    // than sent to look at its conditions; above rows, the same names say what the rows do not show.
    const QString problemsTitle = phrase(u"此规则中有无法使用的值"_s);
    const QString problems = valueProblems().join(u'\n');
    texts.insert(u"valueProblemsTitle"_s, problemsTitle);
    texts.insert(u"valueProblems"_s, problems);
    // Has to come after the loop: insert replaces the value already stored under a key, so the
    // general empty texts give way to the problem lines.
    if (!problems.isEmpty()) {
        texts.insert(u"emptyTitle"_s, problemsTitle);
        texts.insert(u"emptyMessage"_s, problems);
    }
    return texts;
}

// Plans without a hold of their own are passed over. Two new-folder holds beside a free plan give
// true; one hold of another kind among them gives false, and so does a list with no own holds.
bool RuleDryRunPanelPresentation::holdsOnlyNewFolders() const
{
    bool byGuard = false;
    for (const OrganizationPlan &plan : m_state->plans()) {
        if (!plan.isHeldByOwnReason()) continue;
        if (!plan.isHeldBy(OrganizationPlanBlockKind::newFolder)) return false;
        byGuard = true;
    }
    return byGuard;
}

// An unknown store or rule counts as protected, so the footer does not claim that protection is
// off without a rule that says so.
bool RuleDryRunPanelPresentation::isProjectProtected() const
{
    if (!m_store) return true;
    const QUuid ruleID = m_state->presentation().ruleID;
    const auto rule = std::ranges::find(m_store->rules(), ruleID, &OrganizationRule::id);
    return rule == m_store->rules().cend() || !rule->allowsProjectFiles;
}

void RuleDryRunPanelPresentation::confirm()
{
    // canConfirm is asked again here because the session or the choices may have changed since the
    // button was drawn.
    if (m_page && canConfirm()) m_page->executeDryRun(m_state->executionPlans(), m_state->conflictStrategy());
}

void RuleDryRunPanelPresentation::refresh()
{
    // canRefresh is false during the first scan and during a refresh, so repeated clicks do not
    // ask the page for another.
    if (m_page && canRefresh()) m_page->refreshDryRunPresentation();
}

void RuleDryRunPanelPresentation::close()
{
    if (m_page) m_page->closeDryRunPresentation();
}

/*
 * Joins the rules page to the store in both directions. Commands check the store and any id or
 * index they are given, then change the store directly or through the replaceable functions in
 * m_calls. The store's signals come back through followRules and followExclusions, which refill
 * the list models, tell the views to read again and start the delayed save. m_store can become
 * null at any time, so code that runs later tests it again. Going away, whether by pageHidden or
 * by destruction while shown, saves at once instead of waiting.
 */
#include "ui/rules/rules_page_controller.h"

#include "model/record_coding.h"
#include "model/zavik_localizer.h"
#include "ui/rules/getting_started.h"
#include "ui/shell/system_dialogs_singleton.h"

namespace {

std::optional<QUuid> idFromText(const QString &text)
{
    return zavik::uuidFromText(text);
}

// One opener for the whole process, shared by all controllers and empty until set. As a
// function-local static it is built on first use, so setting it does not depend on the order in
// which globals are initialised.
std::function<void(ZavikStore &)> &backgroundHistoryOpener()
{
    static std::function<void(ZavikStore &)> open;
    return open;
}

// Read when the button is pressed, so that a page made before the program set its opener reaches it too.
void showBackgroundHistoryPanel(ZavikStore &store)
{
    // Calling an empty std::function throws, so an unset opener has to be tested first.
    if (backgroundHistoryOpener()) backgroundHistoryOpener()(store);
}

// Gives the index of the first record with this id, or -1. The store deletes by position, so look
// the index up just before using it: any change of the list can make it stale.
template <typename T> qsizetype positionOf(const QList<T> &list, const QUuid &id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).id == id) return i;
    return -1;
}

} // namespace

RulesPageController::RulesPageController(QObject *parent)
    : QObject(parent),
      m_rulesModel(new RuleListModel({{"ruleId", [](const OrganizationRule &r) { return QVariant(zavik::uuidText(r.id)); }}},
                                     this)),
      m_exclusionsModel(new ExclusionListModel(exclusionListRoles(), this)),
      m_notice(new RuleCreationNoticeController(this)),
      m_packages(new RulePackageTransfer(this)),
      m_persistenceTimer(StoreTimer::make())
{
    // This is the one entry of StoreCalls without a default in the struct; filling it here lets
    // showHistory call it unconditionally.
    m_calls.showBackgroundHistory = &showBackgroundHistoryPanel;
}

RulesPageController::~RulesPageController()
{
    // Destroyed while shown (another section replaced the page): that is the page going away.
    if (m_isShown) pageHidden();
}

void RulesPageController::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    // Drops the old store's connections first. Left in place, its signals would run followRules
    // and followExclusions, which read m_store and so the new store, or null.
    for (const QMetaObject::Connection &connection : std::exchange(m_connections, {}))
        disconnect(connection);
    m_store = store;
    m_notice->setStore(store);
    m_packages->setStore(store);
    if (m_store) {
        // The baseline for followRules. Without it the new store's first rulesChanged would be
        // compared with the former store's list and could start a save for no edit.
        m_seenRules = m_store->rules();
        m_rulesModel->setRecords(m_seenRules);
        m_exclusionsModel->setRecords(m_store->exclusions());
        m_connections = {
            connect(m_store, &ZavikStore::rulesChanged, this, &RulesPageController::followRules),
            connect(m_store, &ZavikStore::exclusionsChanged, this, &RulesPageController::followExclusions),
            connect(m_store, &ZavikStore::appLanguageChanged, this, &RulesPageController::ruleHealthChanged),
        };
        // Everything else the header and the guide read.
        for (const auto signal : {&ZavikStore::appLanguageChanged, &ZavikStore::isScanningChanged,
                                  &ZavikStore::foldersChanged, &ZavikStore::logsChanged, &ZavikStore::plansChanged,
                                  &ZavikStore::hasCompletedInitialScanChanged})
            m_connections.append(connect(m_store, signal, this, &RulesPageController::changed));
    }
    // Sent last, so that a view reacting to it already finds the models, the notice and the
    // packages on the new store.
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

void RulesPageController::setBackgroundHistoryOpener(std::function<void(ZavikStore &)> open)
{
    backgroundHistoryOpener() = std::move(open);
}

void RulesPageController::setStoreCalls(StoreCalls calls)
{
    m_calls = std::move(calls);
    // A caller that replaces some calls and leaves this one empty gets the program's opener back.
    if (!m_calls.showBackgroundHistory) m_calls.showBackgroundHistory = &showBackgroundHistoryPanel;
}

void RulesPageController::setTimerFactory(const StoreTimerFactory &makeTimer)
{
    m_persistenceTimer = makeTimer();
    m_notice->setTimerFactory(makeTimer);
}

void RulesPageController::setDialogs(SystemDialogs *dialogs)
{
    m_dialogs = dialogs;
    m_packages->setDialogs(dialogs);
}

SystemDialogs *RulesPageController::dialogs() const
{
    // The singleton also steps in when the dialogs object set earlier has been destroyed, as the
    // QPointer is then null. The result is tested by chooseFolders.
    return m_dialogs ? m_dialogs.get() : SystemDialogsSingleton::instance();
}

QString RulesPageController::phrase(const QString &source) const
{
    return ZavikLocalizer::phrase(source, m_store ? m_store->appLanguage() : ZavikLanguage::system);
}

void RulesPageController::followRules()
{
    const QList<OrganizationRule> &now = m_store->rules();
    // Must be worked out before m_seenRules is overwritten, or the list would be compared with
    // itself and no edit would ever be saved.
    const bool needsSave = ruleExecutionConfigurationChanged(m_seenRules, now);
    m_seenRules = now;
    m_rulesModel->setRecords(now);
    Q_EMIT changed();
    if (needsSave) schedulePersistence();
}

void RulesPageController::followExclusions()
{
    m_exclusionsModel->setRecords(m_store->exclusions());
    Q_EMIT changed();
    // No comparison here, unlike followRules: any exclusion change starts the wait.
    schedulePersistence();
}

// Compares position by position, so order counts: going from [A, B] to [B, A] differs at index 0
// and needs a save.
bool RulesPageController::ruleExecutionConfigurationChanged(const QList<OrganizationRule> &from,
                                                            const QList<OrganizationRule> &to)
{
    if (from.size() != to.size()) return true;
    for (qsizetype i = 0; i < from.size(); ++i) {
        OrganizationRule before = from.at(i), after = to.at(i);
        // Levels the pin flag on the two copies, so that the equality test covers the other fields
        // alone. The lists passed in stay untouched.
        before.isPinnedToMenuBar = after.isPinnedToMenuBar = false;
        if (!(before == after)) return true;
    }
    return false;
}

void RulesPageController::schedulePersistence()
{
    // With the default delay, edits at 0 ms and 400 ms give one save at 1000 ms. The store is
    // tested when the timer fires, as it may be gone by then.
    m_persistenceTimer->start(m_persistenceDelay, [this] {
        if (!m_store) return;
        m_calls.refreshPlans(*m_store);
        m_calls.savePreferences(*m_store);
    });
}

void RulesPageController::flushPersistence()
{
    // Stopped first, so that a waiting save does not run again after this one. The save below
    // happens even if no wait was pending.
    m_persistenceTimer->stop();
    if (!m_store) return;
    m_calls.refreshPlans(*m_store);
    m_calls.savePreferences(*m_store);
}

void RulesPageController::pageHidden()
{
    // Cleared here so that the destructor does not save a second time after the page was already
    // hidden.
    m_isShown = false;
    m_notice->cancelHideTimer();
    flushPersistence();
}

QString RulesPageController::rulesSummaryText() const
{
    if (!m_store) return {};
    const QList<OrganizationRule> &rules = m_store->rules();
    const auto enabled = std::count_if(rules.begin(), rules.end(), [](const OrganizationRule &r) { return r.isEnabled; });
    // The numbers fill the placeholders in order, total first: five rules with three enabled pass
    // {5, 3}. The cast gives both the same type for the braced list.
    return ZavikLocalizer::phrase(QStringLiteral("%d 条规则，%d 条启用"), m_store->appLanguage(),
                                  {rules.size(), qsizetype(enabled)});
}

bool RulesPageController::canExport() const
{
    return m_store && (!m_store->rules().isEmpty() || !m_store->exclusions().isEmpty());
}

QVariantMap RulesPageController::texts() const
{
    // The empty rule list asks for what is missing: a folder to watch first, or, with folders watched, a rule.
    const bool watchesFolders = m_store && !m_store->folders().isEmpty();
    // The keys are what the views look up; the Chinese source text is what phrase translates. The
    // scan entry depends on the running scan and the three empty-list entries on the watched
    // folders, so they rely on changed being sent for both.
    const std::initializer_list<std::pair<const char *, const char16_t *>> roles{
        {"trash", u"倒垃圾"},
        {"add", u"新建规则"},
        {"folder", u"选择文件夹"},
        {"scan", isScanning() ? u"扫描中" : u"扫描预览"},
        {"health", u"规则健康检查"},
        {"import", u"导入规则"},
        {"export", u"导出规则"},
        {"history", u"日志面板"},
        {"settings", u"设置"},
        {"more", u"更多操作"},
        {"customRule", u"自定义规则"},
        {"fromTemplate", u"从模板新建"},
        {"addGlobalExclusion", u"添加全局排除"},
        {"exclusionsTitle", u"全局排除规则"},
        {"exclusionsDetail", u"全局排除优先于所有整理规则和默认分类，命中后不会进入任何整理流程。"},
        {"emptyTitle", watchesFolders ? u"新建规则开始" : u"选择文件夹开始"},
        {"emptyDetail", watchesFolders ? u"文件夹已在监控中，新建规则来决定如何整理其中的文件。"
                                       : u"先选择需要自动化监控和执行的文件夹，之后再添加规则。"},
        {"emptyPickFolder", watchesFolders ? u"选择文件夹" : u"选择文件夹开始"},
    };
    QVariantMap texts;
    for (const auto &[role, source] : roles)
        texts.insert(QString::fromLatin1(role), phrase(QString::fromUtf16(source)));
    return texts;
}

QVariantMap RulesPageController::guide() const
{
    // Without a store the map has no step, which runGuideAction reads as 0.
    if (!m_store) return {{QStringLiteral("shown"), false}};
    const int step = GettingStarted::step(!m_store->folders().isEmpty(), !m_store->rules().isEmpty(),
                                          m_store->hasCompletedInitialScan());
    QVariantMap card = GettingStarted::card(step, m_store->isScanning(), m_store->appLanguage());
    card.insert(QStringLiteral("shown"),
                GettingStarted::shouldShow(GettingStarted::hasOwnOrganising(m_store->logs()), step,
                                           m_store->hasPlansToReview()));
    return card;
}

bool RulesPageController::showsEmptyState() const
{
    // The guide card takes precedence: while it is shown, an empty rule list does not bring up the
    // empty state as well.
    return m_store && m_store->rules().isEmpty() && !guide().value(QStringLiteral("shown")).toBool();
}

void RulesPageController::addRule()
{
    if (!m_store) return;
    m_store->addRule(false);
    // Announces the rule at the front of the list, so it relies on the store adding new rules
    // there, as createRule does itself.
    if (!m_store->rules().isEmpty()) m_notice->showRuleCreationNotice(m_store->rules().first());
}

QVariantList RulesPageController::newRuleTemplates()
{
    // Kept as a member because createRule(int) is given an index into exactly this list.
    m_templates = RuleTemplate::defaults(m_store ? m_store->appLanguage() : ZavikLanguage::system);
    QVariantList shown;
    for (const RuleTemplate &each : m_templates)
        shown.append(QVariantMap{{QStringLiteral("title"), each.title},
                                 {QStringLiteral("subtitle"), each.subtitle},
                                 {QStringLiteral("systemImage"), each.systemImage}});
    return shown;
}

void RulesPageController::createRule(int templateIndex)
{
    // Before newRuleTemplates has run the list is empty, so any index is turned away here.
    if (templateIndex < 0 || templateIndex >= m_templates.size()) return;
    // A template's rule ids are used once: a second pick of the same entry gets fresh ones.
    const RuleTemplate chosen = m_templates.at(templateIndex);
    // The chosen template is a copy, not a reference, because this assignment replaces the list it
    // came from.
    m_templates = RuleTemplate::defaults(m_store ? m_store->appLanguage() : ZavikLanguage::system);
    createRule(chosen);
}

void RulesPageController::createRule(const RuleTemplate &from)
{
    if (!m_store) return;
    QList<OrganizationRule> rules = m_store->rules();
    rules.prepend(from.rule);
    m_store->setRules(std::move(rules));
    // Separate from the delayed save, which refreshes plans and saves preferences but does not
    // call saveState.
    m_calls.saveState(*m_store);
    m_notice->showRuleCreationNotice(from.rule);
}

void RulesPageController::deleteRule(const QString &ruleId)
{
    const auto id = idFromText(ruleId);
    if (!m_store || !id) return;
    // The position is found at the time of the call. If [A, B, C] has become [B, C] since the card
    // was drawn, deleting C uses position 1, not 2.
    if (const qsizetype position = positionOf(m_store->rules(), *id); position >= 0)
        m_store->deleteRules(QSet<qsizetype>{position});
}

void RulesPageController::executeRule(const QString &ruleId)
{
    if (const auto id = idFromText(ruleId); m_store && id) m_calls.executeRule(*m_store, *id);
}

void RulesPageController::addGlobalExclusion()
{
    if (m_store) m_store->addExclusion();
}

void RulesPageController::updateExclusion(const QString &exclusionId, const QVariantMap &edit)
{
    const auto id = idFromText(exclusionId);
    if (!m_store || !id) return;
    QList<ExclusionRule> exclusions = m_store->exclusions();
    const qsizetype position = positionOf(exclusions, *id);
    if (position < 0) return;
    const ExclusionRule edited = applyExclusionEdit(exclusions.at(position), edit);
    // An edit that changes nothing stops here, so it does not reach the store or start a save.
    if (edited == exclusions.at(position)) return;
    // The index stays valid because it was found in this local copy, which then replaces the
    // store's list as a whole.
    exclusions[position] = edited;
    m_store->setExclusions(std::move(exclusions));
}

void RulesPageController::removeExclusion(const QString &exclusionId)
{
    const auto id = idFromText(exclusionId);
    if (!m_store || !id) return;
    if (const qsizetype position = positionOf(m_store->exclusions(), *id); position >= 0)
        m_store->deleteExclusions(QSet<qsizetype>{position});
}

void RulesPageController::scan()
{
    // A scan already under way is left to run; a second press does nothing.
    if (m_store && !m_store->isScanning()) m_calls.scanAll(*m_store);
}

void RulesPageController::showHistory()
{
    if (m_store) m_calls.showBackgroundHistory(*m_store);
}

void RulesPageController::openSettings()
{
    if (m_store) m_store->setIsSettingsWindowPresented(true);
}

void RulesPageController::runGuideAction()
{
    // The step is worked out again at the press, so the action follows the store's present state.
    // Steps above 2 go to the review.
    switch (guide().value(QStringLiteral("step")).toInt()) {
    case 0:
        return pickMonitoredFolder();
    case 1:
        return addRule();
    case 2:
        return scan();
    default:
        return reviewFirstRule();
    }
}

void RulesPageController::reviewFirstRule()
{
    if (!m_store) return;
    // Opens nothing when no rule is returned. The id goes through text because previewRule takes
    // the form the views use.
    if (const auto rule = GettingStarted::reviewFirstRule(m_store->rules(), m_store->plans()))
        previewRule(zavik::uuidText(rule->id));
}

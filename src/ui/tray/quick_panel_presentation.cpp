/*
 * Supplies the quick panel's texts, icons and enabled states and carries out its rows' actions.
 * Header and rows are computed on reading from the store and the update service, whose signals are
 * passed on as changed. The undo flag and the pinned rules are kept instead, and are recomputed
 * when the logs, the rules, the language or the store change. Actions go through replaceable store
 * and window calls and check their own conditions again, so they do not depend on the view having
 * disabled a row.
 */
#include "ui/tray/quick_panel_presentation.h"

#include "model/record_coding.h"
#include "model/undoable_logs.h"
#include "model/zavik_localizer.h"
#include "ui/kit/pinned_rule_rows.h"
#include "ui/shell/app_version_text.h"
#include "ui/shell/desktop_tray.h"
#include "ui/shell/update_badge_presentation.h"

#include <QTimer>

namespace {

// The rows are built by position, so reordering or inserting a field here silently changes what
// the initialisers in rows() mean.
struct RowLook {
    QString title;
    QString subtitle;
    QString systemImage;
    bool isEmphasized = false;
    bool showsDisclosureIndicator = true;
    bool isDisabled = false;

    QVariantMap toMap() const
    {
        return {{QStringLiteral("title"), title},
                {QStringLiteral("subtitle"), subtitle},
                {QStringLiteral("systemImage"), systemImage},
                {QStringLiteral("isEmphasized"), isEmphasized},
                {QStringLiteral("showsDisclosureIndicator"), showsDisclosureIndicator},
                {QStringLiteral("isDisabled"), isDisabled}};
    }
};

} // namespace

QuickPanelHeader quickPanelHeader(bool isBackgroundAutomationRunning, ZavikLanguage language)
{
    if (isBackgroundAutomationRunning)
        return {QStringLiteral("dot.radiowaves.left.and.right"),
                ZavikLocalizer::text(ZavikLocalizationKey::running, language), 0.88};
    return {QStringLiteral("pause.fill"), ZavikLocalizer::text(ZavikLocalizationKey::stopped, language), 0.54};
}

// Title and icon are chosen separately and can come from different states. A download with no
// progress yet and a known version reads as the offer of that version; with no version either, it
// reads as the check. Both cases have the filled arrow and are disabled.
QuickPanelUpdateAction quickPanelUpdateAction(bool isReadyToInstall, bool isDownloading, std::optional<double> progress,
                                              const std::optional<QString> &availableVersion, bool canCheck,
                                              bool isBackgroundAgentLaunch, ZavikLanguage language)
{
    const auto phrase = [language](const char16_t *source) {
        return ZavikLocalizer::phrase(QString::fromUtf16(source), language);
    };
    QuickPanelUpdateAction action;
    if (isReadyToInstall)
        action.title = phrase(u"重启完成更新");
    else if (isDownloading && progress)
        action.title = downloadProgressText(*progress, language);
    else if (!availableVersion)
        action.title = phrase(u"检查更新...");
    else
        action.title = ZavikLocalizer::phrase(QStringLiteral("更新到 %@"), language, {*availableVersion});

    action.systemImage = isReadyToInstall                    ? QStringLiteral("arrow.triangle.2.circlepath.circle.fill")
                         : isDownloading || availableVersion ? QStringLiteral("arrow.down.circle.fill")
                                                             : QStringLiteral("arrow.down.circle");
    // An update that is ready stays enabled even if the updater cannot check, since installing
    // needs no check. A background agent launch disables the row in every state, a ready update
    // included.
    action.isDisabled = isBackgroundAgentLaunch || (!isReadyToInstall && (isDownloading || !canCheck));
    return action;
}

QuickPanelPresentation::QuickPanelPresentation(QObject *parent) : QObject(parent), m_historyTimer(StoreTimer::make()) {}

QuickPanelPresentation::~QuickPanelPresentation() = default;

void QuickPanelPresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        // Both signals share one type, which lets a single loop connect them.
        for (const auto signal : {&ZavikStore::isBackgroundAutomationRunningChanged, &ZavikStore::appLanguageChanged})
            connect(m_store, signal, this, &QuickPanelPresentation::changed);
        // The language appears here as well because pinned rows are built with it and are
        // announced by their own signal, which changed does not cover.
        for (const auto signal : {&ZavikStore::rulesChanged, &ZavikStore::appLanguageChanged})
            connect(m_store, signal, this, &QuickPanelPresentation::refreshPinnedRules);
        connect(m_store, &ZavikStore::logsChanged, this, &QuickPanelPresentation::refreshUndoable);
    }
    // The new store's present logs and rules bring no signal of their own, so both kept values are
    // recomputed now. This also clears them when the store is null.
    refreshUndoable();
    refreshPinnedRules();
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

void QuickPanelPresentation::setUpdateService(ZavikUpdateService *service)
{
    if (m_updateService == service) return;
    if (m_updateService) disconnect(m_updateService, nullptr, this, nullptr);
    m_updateService = service;
    if (m_updateService) {
        followUpdateState(m_updateService.data(), this, &QuickPanelPresentation::changed);
        // Whether the updater can check now shows in the row too.
        connect(m_updateService, &ZavikUpdateService::isCheckingForUpdatesChanged, this,
                &QuickPanelPresentation::changed);
    }
    // The store, update service and view model properties share this notification, so it is sent
    // although the store is the same.
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

void QuickPanelPresentation::setViewModel(StatusQuickPanelViewModel *viewModel)
{
    // Nothing is connected to the view model: it is used just for closing the panel.
    if (m_viewModel == viewModel) return;
    m_viewModel = viewModel;
    Q_EMIT storeChanged();
}

void QuickPanelPresentation::setTimerFactory(const StoreTimerFactory &makeTimer)
{
    // isHistoryPanelPending asks the new timer from here on, so set the factory before a history
    // panel is requested.
    m_historyTimer = makeTimer();
}

ZavikLanguage QuickPanelPresentation::language() const
{
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

QString QuickPanelPresentation::phrase(const QString &source) const
{
    return ZavikLocalizer::phrase(source, language());
}

const QuickPanelWindowCalls &QuickPanelPresentation::windowCalls() const
{
    // Looked up at each use rather than copied, so calls the program installs later are still
    // found.
    return m_windowCalls ? *m_windowCalls : QuickPanelWindowCalls::program();
}

// Only a change of the logs can change the answer, and a panel redraws often.
void QuickPanelPresentation::refreshUndoable()
{
    const bool undoable = m_store && hasUndoableLog(m_store->logs());
    const bool differs = undoable != m_hasUndoableTransaction;
    // Stored before the signal, so that a listener reading the property gets the new value.
    m_hasUndoableTransaction = undoable;
    if (differs) Q_EMIT changed();
}

QVariantMap QuickPanelPresentation::header() const
{
    const QuickPanelHeader shown = quickPanelHeader(m_store && m_store->isBackgroundAutomationRunning(), language());
    return {{QStringLiteral("systemImage"), shown.systemImage},
            {QStringLiteral("text"), shown.text},
            {QStringLiteral("iconOpacity"), shown.iconOpacity}};
}

QuickPanelUpdateAction QuickPanelPresentation::updateAction() const
{
    // Without a service the inputs amount to no version and no ability to check, which gives a
    // disabled check row.
    const ZavikUpdateService *service = m_updateService;
    return quickPanelUpdateAction(
        service && service->isUpdateReadyToInstall(), service && service->isDownloadingUpdate(),
        service ? service->updateDownloadProgress() : std::nullopt,
        service ? service->availableVersion() : std::nullopt, service && service->canStartUpdateCheck(),
        windowCalls().isBackgroundAgentLaunch, language());
}

QVariantMap QuickPanelPresentation::rows() const
{
    const ZavikLanguage lang = language();
    const bool running = m_store && m_store->isBackgroundAutomationRunning();
    const auto key = [lang](ZavikLocalizationKey k) { return ZavikLocalizer::text(k, lang); };
    // This row names what pressing it will do, while the header names the present state. That is
    // why pause.fill stands here while automation runs, but in the header once it is stopped.
    RowLook automation{key(running ? ZavikLocalizationKey::stopZavik : ZavikLocalizationKey::startZavik),
                       phrase(running ? QStringLiteral("暂停实时监听和后台自动整理")
                                      : QStringLiteral("恢复实时监听和后台自动整理")),
                       running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), true, false};
    RowLook undo{key(ZavikLocalizationKey::undoLast), {}, QStringLiteral("arrow.uturn.backward")};
    // The same flag guards undoLast, so the row's look and its action agree.
    undo.isDisabled = !m_hasUndoableTransaction;
    const QuickPanelUpdateAction update = updateAction();
    return {
        {QStringLiteral("automation"), automation.toMap()},
        {QStringLiteral("viewLogs"),
         RowLook{key(ZavikLocalizationKey::viewLogs), {}, QStringLiteral("clock.arrow.circlepath")}.toMap()},
        {QStringLiteral("undo"), undo.toMap()},
        {QStringLiteral("trash"), RowLook{phrase(QStringLiteral("倒垃圾")), {}, QStringLiteral("trash")}.toMap()},
        {QStringLiteral("open"),
         RowLook{key(ZavikLocalizationKey::openZavik), {}, QStringLiteral("rectangle.inset.filled")}.toMap()},
        {QStringLiteral("settings"),
         RowLook{key(ZavikLocalizationKey::settings), {}, QStringLiteral("gearshape")}.toMap()},
        {QStringLiteral("quit"),
         RowLook{phrase(QStringLiteral("退出 Zavik")), {}, QStringLiteral("power"), false, false}.toMap()},
        {QStringLiteral("update"),
         RowLook{update.title, {}, update.systemImage, false, false, update.isDisabled}.toMap()},
    };
}

QString QuickPanelPresentation::versionText() const
{
    return currentAppVersionText(language());
}

QString QuickPanelPresentation::rulesTitle() const
{
    return phrase(QStringLiteral("常用规则"));
}

// quit() asks this too, so the row and its action depend on the same condition.
bool QuickPanelPresentation::showsQuitRow() const
{
    return !DesktopTray::isShown();
}

void QuickPanelPresentation::refreshPinnedRules()
{
    QVariantList rows =
        m_store ? pinnedRuleRows(m_store->rules(), language(), ZavikStore::maximumPinnedRuleCount) : QVariantList();
    // Rule changes that leave the pinned rows equal end here, which spares the view from
    // rebuilding its switches.
    if (rows == m_pinnedRules) return;
    m_pinnedRules = std::move(rows);
    Q_EMIT pinnedRulesChanged();
}

void QuickPanelPresentation::close(bool animated)
{
    if (m_viewModel) m_viewModel->close(animated);
}

void QuickPanelPresentation::toggleBackgroundAutomation()
{
    // Without a store nothing is toggled and the panel stays open.
    if (!m_store) return;
    // The state is read at the press and not taken from the drawn row, so a row that is out of
    // date still toggles what is really running.
    if (m_store->isBackgroundAutomationRunning())
        m_calls.stopBackgroundAutomation(*m_store);
    else
        m_calls.startBackgroundAutomation(*m_store);
    close(true);
}

void QuickPanelPresentation::showHistoryPanel()
{
    close(false);
    // Closing at once takes the panel, and this presentation, away on the next turn: the pending action keeps
    // its timer and the calls as they are now, and lets the timer go once its firing is over.
    m_historyTimer->start(historyPanelDelay, [timer = m_historyTimer, show = windowCalls().showHistoryPanel]() mutable {
        show(OperationHistoryFilter::background);
        // The timer must not be destroyed inside its own callback. Moving the last captured
        // reference into a zero-delay shot puts its release off to a later turn of the event loop;
        // the lambda is mutable to allow that move.
        QTimer::singleShot(0, [timer = std::move(timer)] {});
    });
}

void QuickPanelPresentation::undoLast()
{
    if (!m_store || !m_hasUndoableTransaction) return;
    m_calls.undoLast(*m_store);
    close(true);
}

void QuickPanelPresentation::showTrashCleanup()
{
    close(false);
    // The request is set before the main window is called up, so the window can find it when it
    // appears. Without a store the window still opens, at the rules.
    if (m_store) m_store->setIsTrashPanelPresented(true);
    windowCalls().showMainWindow(AppSection::rules);
}

void QuickPanelPresentation::openZavik()
{
    close(false);
    windowCalls().showMainWindow(AppSection::dashboard);
}

void QuickPanelPresentation::showSettings()
{
    close(false);
    // Settings are requested through the store in the same way, with the dashboard as the section
    // behind them.
    if (m_store) m_store->setIsSettingsWindowPresented(true);
    windowCalls().showMainWindow(AppSection::dashboard);
}

void QuickPanelPresentation::quit()
{
    // Checked before closing, so where the tray is shown a call leaves the panel as it is.
    if (!showsQuitRow()) return;
    close(false);
    windowCalls().quit();
}

void QuickPanelPresentation::runUpdateAction()
{
    // The state is worked out afresh, because it may have changed since the row was drawn. Past
    // this line an update is either ready, or nothing is downloading and a check can start.
    if (!m_updateService || updateAction().isDisabled) return;
    if (m_updateService->isUpdateReadyToInstall())
        m_updateService->installDownloadedUpdateAndRelaunch();
    else
        m_updateService->checkForUpdatesWithPanel();
    close(true);
}

void QuickPanelPresentation::setRuleEnabled(const QString &ruleId, bool isEnabled)
{
    const std::optional<QUuid> id = zavik::uuidFromText(ruleId);
    // Text that yields no id is ignored. The kept rows are not touched here: the switch's shown
    // state follows when the store announces rulesChanged and refreshPinnedRules rebuilds them.
    if (m_store && id) m_calls.setRulesEnabled(*m_store, {*id}, isEnabled);
}

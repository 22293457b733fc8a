/*
 * Prepares what the settings tabs show and passes the user's choices on to the store. Texts,
 * choice lists and pill states are computed afresh on each call from the store and the update
 * service, whose change signals are forwarded as one general changed signal. The methods that take
 * a choice write to the store and emit nothing themselves; the new state comes back through the
 * store's signals. Store and service may both be null, and the readers then give defaults while
 * the writers do nothing.
 */
#include "ui/shell/settings_presentation.h"

#include "app/sidebar_window_system.h"
#include "model/zavik_localizer.h"
#include "ui/shell/app_version_text.h"
#include "ui/shell/desktop_tray.h"

namespace {

using Key = ZavikLocalizationKey;

// The languages by their own names; only the system entry is translated.
QString endonym(ZavikLanguage language)
{
    // The system entry has no name of its own and gives an empty string; languageChoices() asks
    // the localizer for its text instead.
    switch (language) {
    case ZavikLanguage::system: return {};
    case ZavikLanguage::english: return QStringLiteral("English");
    case ZavikLanguage::simplifiedChinese: return QStringLiteral("中文");
    case ZavikLanguage::japanese: return QStringLiteral("日本語");
    case ZavikLanguage::korean: return QStringLiteral("한국어");
    case ZavikLanguage::french: return QStringLiteral("Français");
    case ZavikLanguage::german: return QStringLiteral("Deutsch");
    case ZavikLanguage::italian: return QStringLiteral("Italiano");
    case ZavikLanguage::spanish: return QStringLiteral("Español");
    }
    // Reached only by a number cast to the enum that matches none of its values.
    return {};
}

Key scheduledScanKey(ScheduledScanInterval interval)
{
    switch (interval) {
    case ScheduledScanInterval::off: return Key::scheduledOff;
    case ScheduledScanInterval::everyThirtyMinutes: return Key::scheduledThirtyMinutes;
    case ScheduledScanInterval::hourly: return Key::scheduledHourly;
    }
    // An interval outside the enum is labelled as off.
    return Key::scheduledOff;
}

// Builds one entry of a choice list. The value is the enum's number, which the matching choose
// method casts back.
QVariantMap choice(int value, const QString &text, bool isSelected)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("text"), text}, {QStringLiteral("isSelected"), isSelected}};
}

} // namespace

SettingsPresentation::SettingsPresentation(QObject *parent)
    : QObject(parent)
{
}

void SettingsPresentation::setStore(ZavikStore *store)
{
    // Setting the same store again must stop here, or every signal would be connected a second
    // time.
    if (m_store == store) return;
    // Drops all connections from the old store to this object, including the lambda below, which
    // has this object as its context. The old store must still exist at this point.
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        // One loop can connect these because the signals share a single member pointer type; a
        // signal with other parameters needs its own connect.
        for (const auto signal :
             {&ZavikStore::appLanguageChanged, &ZavikStore::scheduledScanIntervalChanged,
              &ZavikStore::ruleSyncConfigurationChanged, &ZavikStore::ruleSyncStatusChanged,
              &ZavikStore::isRuleSyncInFlightChanged, &ZavikStore::launchAtLoginChanged,
              &ZavikStore::launchAtLoginNeedsApprovalChanged, &ZavikStore::sidebarEnabledChanged,
              &ZavikStore::sidebarDockSideChanged, &ZavikStore::sidebarOverFullscreenChanged,
              &ZavikStore::settingsTabChanged, &ZavikStore::ruleSyncFolderChanged,
              &ZavikStore::ruleSyncNeedsCodeChanged, &ZavikStore::ruleSyncCodeErrorChanged,
              &ZavikStore::launchAtLoginDetailMessageChanged})
            connect(m_store, signal, this, &SettingsPresentation::changed);
        // The key changed: a code on screen is no longer this computer's, and the entry is done.
        connect(m_store, &ZavikStore::ruleSyncCodeAccepted, this, &SettingsPresentation::closeRuleSyncCode);
        // Settings closed: the code is shown again only when asked for, so it does not wait on screen.
        connect(m_store, &ZavikStore::isSettingsWindowPresentedChanged, this, [this] {
            // Reading m_store here is the same as reading the sender, since setStore() disconnects
            // the old store before replacing the pointer.
            if (!m_store->isSettingsWindowPresented()) closeRuleSyncCode();
        });
    }
    // Sent for a null store as well, so that readers fall back to their defaults.
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

void SettingsPresentation::setUpdateService(ZavikUpdateService *service)
{
    if (m_updateService == service) return;
    // As in setStore(), the old service is disconnected before the pointer changes, so it can no
    // longer trigger updates here.
    if (m_updateService) disconnect(m_updateService, nullptr, this, nullptr);
    m_updateService = service;
    // Whether the updater can check now has no signal of its own; it changes with the check's flags.
    if (m_updateService)
        for (const auto signal : {&ZavikUpdateService::isCheckingForUpdatesChanged,
                                  &ZavikUpdateService::updateStatusMessageChanged,
                                  &ZavikUpdateService::isDownloadingUpdateChanged,
                                  &ZavikUpdateService::isUpdateReadyToInstallChanged})
            connect(m_updateService, signal, this, &SettingsPresentation::changed);
    // The same signal as for a new store announces a new update service.
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

void SettingsPresentation::setVersionText(std::optional<QString> text)
{
    // An empty optional brings back the text of the running version. An empty string is still a
    // value and is shown as it is.
    m_versionText = std::move(text);
    Q_EMIT changed();
}

ZavikLanguage SettingsPresentation::language() const
{
    // Without a store the texts follow the system language.
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

QString SettingsPresentation::phrase(const char16_t *source) const
{
    // No length is passed, so the source must end in a null character, as a u"" literal does.
    return ZavikLocalizer::phrase(QString::fromUtf16(source), language());
}

QString SettingsPresentation::versionText() const
{
    // aboutDetail() and updateDetail() both take the version from here, so a text set by
    // setVersionText() shows in both.
    return m_versionText ? *m_versionText : currentAppVersionText(language());
}

// Returns the fixed texts of the tabs under the names their readers look up; renaming a key here
// means renaming it there too. Texts that depend on the store's or updater's state have methods of
// their own.
QVariantMap SettingsPresentation::texts() const
{
    // Read once for the keyed texts; phrase() asks for the language itself on each call.
    const ZavikLanguage l = language();
    const auto text = [l](Key key) { return ZavikLocalizer::text(key, l); };
    const QString dockDetail = phrase(u"拖动侧边栏顶部的握把或底部的圆环；越过屏幕中线会换到另一侧。");
    // Asked once, so the resident detail, the tray state and the quick actions detail agree with
    // each other within one result.
    const bool trayShown = isTrayShown();
    return {
        {QStringLiteral("languageTitle"), text(Key::language)},
        {QStringLiteral("languageDetail"), text(Key::languageDetail)},
        {QStringLiteral("scheduledScanTitle"), text(Key::scheduledScan)},
        {QStringLiteral("scheduledScanDetail"), text(Key::scheduledScanDetail)},
        {QStringLiteral("ruleSyncTitle"), phrase(u"iCloud 规则同步")},
        {QStringLiteral("syncFolderTitle"), phrase(u"同步文件夹")},
        {QStringLiteral("chooseSyncFolder"), phrase(u"选择…")},
        {QStringLiteral("syncCodeTitle"), phrase(u"同步码")},
        {QStringLiteral("showCode"), phrase(u"显示")},
        {QStringLiteral("hideCode"), phrase(u"隐藏")},
        {QStringLiteral("copyCode"), phrase(u"拷贝")},
        {QStringLiteral("enterCode"), phrase(u"输入…")},
        {QStringLiteral("useCode"), phrase(u"使用")},
        {QStringLiteral("codePlaceholder"), phrase(u"另一台电脑的同步码")},
        {QStringLiteral("fullDiskAccessTitle"), text(Key::fullDiskAccess)},
        {QStringLiteral("fullDiskAccessDetail"), text(Key::fullDiskAccessDetail)},
        {QStringLiteral("updatesTitle"), phrase(u"检查更新...")},
        {QStringLiteral("aboutTitle"), phrase(u"关于 Zavik")},
        {QStringLiteral("viewAbout"), phrase(u"查看")},
        {QStringLiteral("menuBarResidentTitle"), text(Key::menuBarResident)},
        // Without a tray the tab says where Zavik is instead: behind the launcher and the window's button.
        {QStringLiteral("menuBarResidentDetail"),
         trayShown
             ? text(Key::menuBarResidentDetail)
             : phrase(u"此桌面不显示托盘图标。关闭窗口后 Zavik 仍在运行；从应用启动器再次打开 Zavik 即可回到窗口。")},
        {QStringLiteral("trayState"), trayShown ? text(Key::enabled) : phrase(u"不可用")},
        {QStringLiteral("launchAtLoginTitle"), text(Key::launchAtLogin)},
        {QStringLiteral("healthStatusTitle"), text(Key::healthStatus)},
        {QStringLiteral("healthStatusDetail"), text(Key::healthStatusDetail)},
        {QStringLiteral("quickActionsTitle"), text(Key::quickActions)},
        {QStringLiteral("quickActionsDetail"),
         trayShown ? text(Key::quickActionsDetail) : phrase(u"窗口左上角的按钮打开快捷操作，其中也有“退出 Zavik”。")},
        {QStringLiteral("defaultValue"), text(Key::defaultValue)},
        {QStringLiteral("showSidebarTitle"), phrase(u"显示侧边栏")},
        {QStringLiteral("showSidebarDetail"), sidebarAvailable()
                                                  ? phrase(u"屏幕边缘的常驻读数；悬停展开，把文件夹拖进来即加入白名单。")
                                                  : phrase(u"侧边栏需要 X11 会话。")},
        {QStringLiteral("dockSideTitle"), phrase(u"停靠位置")},
        {QStringLiteral("dockSideDetail"), dockDetail},
        {QStringLiteral("dockLeft"), phrase(u"停靠在左侧")},
        {QStringLiteral("dockRight"), phrase(u"停靠在右侧")},
        {QStringLiteral("overFullscreenTitle"), phrase(u"在全屏应用上显示")},
        {QStringLiteral("overFullscreenDetail"), phrase(u"全屏应用中也保持侧边栏可见。")},
        {QStringLiteral("switchSide"), phrase(u"换到另一侧")},
        {QStringLiteral("switchSideDetail"), dockDetail},
    };
}

QString SettingsPresentation::launchAtLoginDetail() const
{
    if (!m_store) return {};
    // The store words this message itself, and the tray variant below is recognised by comparing
    // whole strings in the current language. The match therefore holds only while the store uses
    // the same phrase; any other message is returned unchanged.
    const QString detail = m_store->launchAtLoginDetailMessage();
    // A start at login stays quiet; without a tray it shows nothing at all, no icon in a tray.
    if (!isTrayShown() && detail == phrase(u"登录后自动以菜单栏形式启动 Zavik。"))
        return phrase(u"登录后自动在后台启动 Zavik，不打开窗口。");
    return detail;
}

bool SettingsPresentation::isTrayShown()
{
    return DesktopTray::isShown();
}

QStringList SettingsPresentation::tabTitles() const
{
    return {ZavikLocalizer::text(Key::general, language()), ZavikLocalizer::text(Key::menuBar, language()),
            phrase(u"侧边栏")};
}

// With French selected, the system entry is written in French, the French entry carries
// isSelected, and German still reads "Deutsch". Users can thus find their language whichever one
// is active.
QVariantList SettingsPresentation::languageChoices() const
{
    QVariantList choices;
    const ZavikLanguage selected = language();
    for (const ZavikLanguage each : zavik::allCases<ZavikLanguage>()) {
        const QString text = each == ZavikLanguage::system ? ZavikLocalizer::text(Key::languageSystem, selected)
                                                           : endonym(each);
        // The number goes back through chooseLanguage(), so the order of the list does not matter
        // for the choice.
        choices.append(choice(int(each), text, each == selected));
    }
    return choices;
}

QVariantList SettingsPresentation::scheduledScanChoices() const
{
    QVariantList choices;
    // Without a store the off entry is the one marked as selected.
    const ScheduledScanInterval selected = m_store ? m_store->scheduledScanInterval() : ScheduledScanInterval::off;
    for (const ScheduledScanInterval each : zavik::allCases<ScheduledScanInterval>())
        choices.append(choice(int(each), ZavikLocalizer::text(scheduledScanKey(each), language()), each == selected));
    return choices;
}

QString SettingsPresentation::ruleSyncDetail() const
{
    return m_store ? m_store->ruleSyncDetailText() : QString();
}

bool SettingsPresentation::ruleSyncPillVisible() const
{
    // The pill for syncing now appears only while rule sync is switched on.
    return m_store && m_store->ruleSyncConfiguration().isEnabled;
}

QString SettingsPresentation::ruleSyncPillText() const
{
    // The conjunction is evaluated before the conditional, so a missing store gives the idle
    // label; ruleSyncPillEnabled() then keeps the pill disabled.
    return m_store && m_store->isRuleSyncInFlight() ? phrase(u"同步中…") : phrase(u"立即同步");
}

bool SettingsPresentation::ruleSyncPillEnabled() const
{
    // Disabled during a running sync, so a second one cannot be started from this pill.
    return m_store && !m_store->isRuleSyncInFlight();
}

QString SettingsPresentation::updateDetail() const
{
    // The pill is greyed out for good in such a build: say why rather than leave it unexplained.
    if (m_updateService && !m_updateService->isUpdateCheckingConfigured()) return phrase(u"此版本不检查更新");
    // A message from the updater takes precedence over the plain version line. It is optional, so
    // it is tested before it is dereferenced.
    if (m_updateService && m_updateService->updateStatusMessage()) return *m_updateService->updateStatusMessage();
    // The version is handed over as the argument for the %@ placeholder, which keeps its place in
    // the sentence up to the translation.
    return ZavikLocalizer::phrase(QStringLiteral("当前版本 %@"), language(), {versionText()});
}

QString SettingsPresentation::updatePillText() const
{
    // Shows the idle label without a service too, while updatePillEnabled() gives false.
    return m_updateService && m_updateService->isCheckingForUpdates() ? phrase(u"检查中…") : phrase(u"检查更新");
}

bool SettingsPresentation::updatePillEnabled() const
{
    // Has no signal of its own; the display is refreshed by the ones connected in
    // setUpdateService().
    return m_updateService && m_updateService->canStartUpdateCheck();
}

QString SettingsPresentation::aboutDetail() const
{
    return ZavikLocalizer::phrase(QStringLiteral("版本 %@ · Halvenor"), language(), {versionText()});
}

bool SettingsPresentation::launchAtLoginPillEmphasized() const
{
    // Switched on but still awaiting approval is not emphasized: launchAtLogin and
    // launchAtLoginNeedsApproval both true give false.
    return m_store && m_store->launchAtLogin() && !m_store->launchAtLoginNeedsApproval();
}

bool SettingsPresentation::sidebarAvailable()
{
    return SidebarWindowSystem::isSupported();
}

bool SettingsPresentation::sidebarControlsEnabled() const
{
    // True also guarantees a store, which is why the three sidebar methods that check this first
    // use m_store without a test of their own. Keep the store check in front, as the second
    // condition dereferences it.
    return m_store && m_store->sidebarEnabled() && sidebarAvailable();
}

void SettingsPresentation::selectTab(int tab)
{
    // The number is cast without a range check, so the caller has to pass one of the enum's
    // values.
    if (m_store) m_store->setSettingsTab(ZavikSettingsTab(tab));
}

void SettingsPresentation::chooseLanguage(int language)
{
    // Expects the value of an entry from languageChoices(). The store's signal then refreshes all
    // texts.
    if (m_store) m_store->setAppLanguage(ZavikLanguage(language));
}

void SettingsPresentation::chooseScheduledScanInterval(int interval)
{
    // Expects the value of an entry from scheduledScanChoices().
    if (m_store) m_store->setScheduledScanInterval(ScheduledScanInterval(interval));
}

void SettingsPresentation::setRuleSyncEnabled(bool enabled)
{
    if (!m_store) return;
    // The configuration is written back as a whole, so it is copied first and only the switch is
    // changed; starting from a fresh one would lose the other fields.
    RuleSyncConfiguration configuration = m_store->ruleSyncConfiguration();
    configuration.isEnabled = enabled;
    m_store->setRuleSyncConfiguration(std::move(configuration));
}

void SettingsPresentation::setLaunchAtLogin(bool enabled)
{
    // The request may still need approval, so the pill's look follows the store's state, not the
    // value passed here.
    if (m_store) m_store->setLaunchAtLogin(enabled);
}

void SettingsPresentation::setSidebarEnabled(bool enabled)
{
    // Does not ask for sidebarControlsEnabled(), unlike the methods below: that is false while the
    // sidebar is off, and it could then never be switched on.
    if (m_store) m_store->setSidebarEnabled(enabled);
}

// The three below belong to controls that are disabled while the sidebar is off; a press that reaches
// them anyway (a keyboard shortcut, a test) changes nothing either.
void SettingsPresentation::setSidebarOverFullscreen(bool enabled)
{
    if (sidebarControlsEnabled()) m_store->setSidebarOverFullscreen(enabled);
}

void SettingsPresentation::chooseDockSide(int side)
{
    // Checked before the cast value is used, so a press while the sidebar is off leaves the stored
    // side alone.
    if (sidebarControlsEnabled()) m_store->setSidebarDockSide(SidebarDockSide(side));
}

void SettingsPresentation::switchDockSide()
{
    if (!sidebarControlsEnabled()) return;
    // Left becomes right, and anything else becomes left, so two calls in a row restore the side.
    m_store->setSidebarDockSide(m_store->sidebarDockSide() == SidebarDockSide::left ? SidebarDockSide::right
                                                                                    : SidebarDockSide::left);
}

bool SettingsPresentation::isDockSide(int side) const
{
    // Without a store this is false for either side, so neither is marked as chosen.
    return m_store && m_store->sidebarDockSide() == SidebarDockSide(side);
}

/*
 * Brings the autostart entry in line with the launch-at-login setting, removes the keep-alive
 * launch agent, and turns the state of both into texts and flags for the settings. Each state is
 * read from the platform and its texts are kept untranslated, then shown in the app's language.
 * Failures end up in the last error and do not stop the steps that follow.
 */
#include "store/zavik_store.h"

#include "model/zavik_localizer.h"

using namespace zavik;
using namespace Qt::StringLiterals;

namespace {

// Exactly 10,000 ms after the last reading a refresh is still skipped; at 10,001 ms it runs.
constexpr qint64 keepAliveRefreshIntervalMs = 10'000;

struct LoginItemTexts {
    QString status;
    QString detail;
};

// There is no default label, so a compiler can warn when a new state is not handled. The unknown
// state leaves the switch for the texts at the end.
LoginItemTexts loginItemTexts(LoginItemState state)
{
    switch (state) {
    case LoginItemState::notRegistered: return {u"未启用"_s, u"登录后不会自动启动 Zavik。"_s};
    case LoginItemState::enabled: return {u"已启用"_s, u"登录后自动以菜单栏形式启动 Zavik。"_s};
    case LoginItemState::requiresApproval: return {u"需要批准"_s, u"请在系统设置的登录项中允许 Zavik。"_s};
    case LoginItemState::notFound: return {u"不可用"_s, u"当前构建无法注册开机自启。"_s};
    case LoginItemState::unknown: break;
    }
    return {u"未知"_s, u"无法读取开机自启状态。"_s};
}

} // namespace

LaunchAgentManager ZavikStore::launchAgentManager() const
{
    return LaunchAgentManager(m_dependencies.launchAgents);
}

// Touches the entry only where it differs from the setting. When launch at login is wanted, an
// entry still waiting for approval is registered again; when it is not, an entry that is missing
// or unreadable is left alone. Success is silent, unlike in updateLaunchAtLogin.
void ZavikStore::configureLaunchAtLoginOnLaunch()
{
    verifyStoreThread("configureLaunchAtLoginOnLaunch");
    if (!m_hasCompletedPermissionOnboarding) return;
    const AutostartEntry &entry = m_dependencies.autostartEntry;
    const LoginItemState state = entry.state();
    std::expected<void, PlatformError> outcome;
    if (m_launchAtLogin) {
        // An entry naming another program (an older copy elsewhere), or one written by an earlier version,
        // is replaced by ours here.
        if (state == LoginItemState::enabled && entry.isCurrent()) return;
        outcome = entry.registerItem();
    } else {
        if (state != LoginItemState::enabled && state != LoginItemState::requiresApproval) return;
        outcome = entry.unregisterItem();
    }
    if (!outcome)
        setLastError(ZavikLocalizer::phrase(u"无法更新开机自启：%@"_s, m_appLanguage,
                                            {outcome.error().localizedDescription(m_appLanguage)}));
}

// The flag has to be set first, as configureLaunchAtLoginOnLaunch returns at once without it. The
// status is read after that call, so the texts show its result.
void ZavikStore::completePermissionOnboarding()
{
    verifyStoreThread("completePermissionOnboarding");
    setHasCompletedPermissionOnboarding(true);
    updateFolderMonitoring();
    configureLaunchAtLoginOnLaunch();
    refreshLaunchAtLoginStatus();
    saveState();
}

void ZavikStore::refreshLaunchAtLoginStatus()
{
    verifyStoreThread("refreshLaunchAtLoginStatus");
    const LoginItemState state = m_dependencies.autostartEntry.state();
    const LoginItemTexts texts = loginItemTexts(state);
    m_launchAtLoginTextSources = StatusTextSources{texts.status, texts.detail};
    showLoginItemAndKeepAliveTexts();
    setLaunchAtLoginNeedsApproval(state == LoginItemState::requiresApproval);
}

// Applies the setting without looking at the present state. If that fails, the setting keeps its
// value and is still saved, while the refreshed texts show what the platform reports.
void ZavikStore::updateLaunchAtLogin()
{
    verifyStoreThread("updateLaunchAtLogin");
    const AutostartEntry &entry = m_dependencies.autostartEntry;
    const auto outcome = m_launchAtLogin ? entry.registerItem() : entry.unregisterItem();
    if (outcome) {
        setStatusMessage(ZavikLocalizer::phrase(m_launchAtLogin ? u"已启用开机自启"_s : u"已关闭开机自启"_s,
                                                m_appLanguage));
        setLastError(std::nullopt);
    } else {
        setLastError(ZavikLocalizer::phrase(u"无法更新开机自启：%@"_s, m_appLanguage,
                                            {outcome.error().localizedDescription(m_appLanguage)}));
    }
    refreshLaunchAtLoginStatus();
    saveState();
}

void ZavikStore::retireKeepAliveLaunchAgent()
{
    verifyStoreThread("retireKeepAliveLaunchAgent");
    const auto removed = launchAgentManager().uninstall();
    if (removed) return applyKeepAliveRemoval();
    // Settings then show the agent that is still there.
    refreshKeepAliveStatus(true);
    // The flags are not cleared on this path, since the agent may still be installed.
    reportKeepAliveRemovalFailure(removed.error());
}

void ZavikStore::applyKeepAliveRemoval()
{
    setKeepAliveAfterDockQuit(false);
    setKeepAliveNeedsRepair(false);
}

void ZavikStore::reportKeepAliveRemovalFailure(const PlatformError &error)
{
    setLastError(
        ZavikLocalizer::phrase(u"无法关闭后台常驻：%@"_s, m_appLanguage, {error.localizedDescription(m_appLanguage)}));
}

void ZavikStore::refreshKeepAliveStatus(bool force)
{
    verifyStoreThread("refreshKeepAliveStatus");
    const QDateTime now = m_dependencies.now();
    if (!force && m_lastKeepAliveStatusRefreshAt.msecsTo(now) <= keepAliveRefreshIntervalMs) return;
    // Forced refreshes are noted too, so they also put off the next unforced one.
    m_lastKeepAliveStatusRefreshAt = now;
    const LaunchAgentManager::Status status = launchAgentManager().statusForCurrentApp();
    m_keepAliveTextSources = StatusTextSources{status.statusText(), status.detailText()};
    showLoginItemAndKeepAliveTexts();
    setKeepAliveNeedsRepair(status.needsRepair());
    setKeepAliveAfterDockQuit(status.isInstalled);
}

void ZavikStore::showLoginItemAndKeepAliveTexts()
{
    using Setter = void (ZavikStore::*)(QString);
    // A pair that has not been read yet is skipped, so refreshing one status leaves the other's
    // texts untouched until its own first reading.
    const auto show = [this](const std::optional<StatusTextSources> &sources, Setter status, Setter detail) {
        if (!sources) return;
        (this->*status)(ZavikLocalizer::phrase(sources->status, m_appLanguage));
        (this->*detail)(ZavikLocalizer::phrase(sources->detail, m_appLanguage));
    };
    show(m_launchAtLoginTextSources, &ZavikStore::setLaunchAtLoginStatusMessage,
         &ZavikStore::setLaunchAtLoginDetailMessage);
    show(m_keepAliveTextSources, &ZavikStore::setKeepAliveStatusMessage, &ZavikStore::setKeepAliveDetailMessage);
}

// A failed removal is reported but does not hold up the rest.
void ZavikStore::prepareForUserRequestedQuit()
{
    verifyStoreThread("prepareForUserRequestedQuit");
    const auto removed = launchAgentManager().uninstall();
    if (removed)
        applyKeepAliveRemoval();
    else
        reportKeepAliveRemovalFailure(removed.error());
    // Saved before the flush below, so that the flush also covers the flags just changed.
    saveState();
    m_operationLedgerStore->waitForPendingAppends();
    m_stateStore->flushPendingSaves();
}

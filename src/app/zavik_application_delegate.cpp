#include "app/zavik_application_delegate.h"

#include "app/status_item_lifecycle.h"
#include "app/zavik_command_line.h"
#include "app/zavik_shortcut_actions.h"
#include "app/zavik_sidebar_controller.h"
#include "store/zavik_store.h"

using namespace std::chrono_literals;

namespace {
// The window system may still be mapping what the session restored when launching ends.
constexpr std::chrono::milliseconds launchSettleDelay = 200ms;
} // namespace

ZavikApplicationDelegate::ZavikApplicationDelegate(ZavikApplicationDelegateDependencies dependencies, QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies)), m_settleTimer(m_dependencies.makeTimer())
{
    ZavikSidebarController *sidebar = m_dependencies.sidebar;
    connect(m_dependencies.store, &ZavikStore::backgroundLogsRecorded, this,
            [sidebar](const QList<OperationLog> &logs) { sidebar->present(logs); });
}

ZavikApplicationDelegate::~ZavikApplicationDelegate() = default;

void ZavikApplicationDelegate::listen(InstanceChannel &channel)
{
    connect(&channel, &InstanceChannel::urlReceived, this, [this](const QString &url) { handleURL(url); });
    connect(&channel, &InstanceChannel::actionRequested, this, &ZavikApplicationDelegate::handleAction);
    connect(&channel, &InstanceChannel::reopenRequested, this,
            [this] { applicationShouldHandleReopen(m_dependencies.hasVisibleWindows()); });
}

void ZavikApplicationDelegate::hideAfterProbe()
{
    m_dependencies.store->refreshFullDiskAccessStatus();
    m_dependencies.hideVisibleWindowsForBackgroundLaunch();
}

void ZavikApplicationDelegate::applicationDidFinishLaunching()
{
    // What the hidden start-up window would do when it appears: probe access and keep windows out of sight.
    hideAfterProbe();

    StatusItemLifecycle &statusItem = *m_dependencies.statusItem;
    statusItem.syncStatusItemVisibility();
    statusItem.installAutomationStateObserver();
    statusItem.restartBlinkTimer();
    m_dependencies.refreshUpdateBadgeOnLaunch();

    // Both are posted before either runs; the one without delay comes first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            hideAfterProbe();
            ZavikSidebarController &sidebar = *m_dependencies.sidebar;
            sidebar.installScreenParametersObserver();
            sidebar.syncFromStore();
            sidebar.presentActivityPreviewIfRequested();
        },
        Qt::QueuedConnection);
    m_settleTimer->start(launchSettleDelay, [this] {
        hideAfterProbe();
        // After the last hiding, or it would hide the window again.
        if (m_dependencies.showsMainWindowAtLaunch) m_dependencies.showMainWindow(std::nullopt);
    });
}

void ZavikApplicationDelegate::applicationWillTerminate()
{
    m_dependencies.store->prepareForTermination();
    m_dependencies.statusItem->stop();
    m_dependencies.sidebar->stop();
}

bool ZavikApplicationDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (!hasVisibleWindows) m_dependencies.showMainWindow(std::nullopt);
    return true;
}

void ZavikApplicationDelegate::handleURL(const QString &url)
{
    m_dependencies.store->handleExternalURL(url);
    m_dependencies.showMainWindow(m_dependencies.store->selectedSection());
}

void ZavikApplicationDelegate::handleAction(const QString &name, const InstanceChannel::Reply &reply)
{
    const std::optional<ZavikShortcutActions::Action> action = ZavikShortcutActions::named(name);
    if (!action) {
        reply(ZavikCommandLine::unknownActionText(name));
        return;
    }
    reply(ZavikShortcutActions::perform(*m_dependencies.store, *action));
    // Opening a running Zavik is a reopen, at the page the action has just chosen.
    if (ZavikShortcutActions::opensApplication(*action))
        m_dependencies.showMainWindow(m_dependencies.store->selectedSection());
}

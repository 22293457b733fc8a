// The sidebar controller's side of the activity card: when a feed is shown, how long it stays, what makes it
// go and the sample one the launch argument asks for.

#include "app/zavik_sidebar_controller.h"

#include "model/sidebar_activity_item.h"
#include "store/zavik_store.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

namespace {

constexpr int maximumActivityRows = 3;
// The X server's numbers of the left and right buttons; the middle one and the wheel's steps pass.
constexpr quint32 leftButton = 1;
constexpr quint32 rightButton = 3;

// Left and right presses in this program's windows other than the sidebar's own. The event goes on
// unchanged: the press still reaches what it was aimed at.
class LocalClickFilter : public QObject {
public:
    LocalClickFilter(std::function<QWindow *()> panelWindow, std::function<void()> onPress)
        : m_panelWindow(std::move(panelWindow)), m_onPress(std::move(onPress))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A press reaches the window first and then its items: counted once, at the window.
        if (event->type() != QEvent::MouseButtonPress || !watched->isWindowType()) return false;
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (button != Qt::LeftButton && button != Qt::RightButton) return false;
        if (watched != m_panelWindow()) m_onPress();
        return false;
    }

private:
    std::function<QWindow *()> m_panelWindow;
    std::function<void()> m_onPress;
};

} // namespace

void ZavikSidebarController::setUpActivity()
{
    m_activityDismissTimer = m_dependencies.makeTimer();
    m_activityPreviewTimer = m_dependencies.makeTimer();
    m_localClicks = std::make_unique<LocalClickFilter>(
        [this]() -> QWindow * { return m_panel ? m_panel->window() : nullptr; }, [this] { dismissActivity(); });
    // The monitor and the filter stay where they are when a press removes them: neither is deleted here.
    connect(&m_outsideClicks, &OutsideClickMonitor::pressedOutside, this, [this](quint32 button) {
        if (button == leftButton || button == rightButton) dismissActivity();
    });
    // Opening the sidebar holds the feed hidden; folding it shows the card again for a full countdown. Hiding
    // and tearing down clear the feed, which stops the countdown and the monitors.
    connect(&m_ui, &ZavikSidebarUIState::isOpenChanged, this, [this] { syncActivityPresence(!m_ui.isOpen()); });
    connect(&m_ui, &ZavikSidebarUIState::activityChanged, this, [this] {
        if (!m_ui.activity()) syncActivityPresence(false);
    });
}

void ZavikSidebarController::present(const QList<OperationLog> &newLogs)
{
    ZavikStore *store = m_dependencies.store;
    // Logs that come while the sidebar cannot show are not kept for later.
    if (!store || !store->sidebarEnabled() || !store->hasCompletedPermissionOnboarding() || !m_panel) return;
    const std::optional<SidebarActivityFeed> current = m_ui.activity();
    const std::optional<SidebarActivityFeed> next = SidebarActivityFeed::absorbing(newLogs, current);
    if (!next || next == current) return;
    // The rows come from the whole history, not from the batch.
    m_ui.setActivity(
        SidebarActivityFeed{next->count, backgroundRuleOperationCount(store->logs(), maximumActivityRows)});
    syncActivityPresence(true);
}

void ZavikSidebarController::presentActivityPreviewIfRequested()
{
    if (!m_dependencies.store || !m_dependencies.previewsActivity) return;
    m_activityPreviewTimer->start(activityPreviewDelay, [this] {
        if (!m_panel) return;
        const int rows = backgroundRuleOperationCount(m_dependencies.store->logs(), maximumActivityRows);
        m_ui.setActivity(SidebarActivityFeed{3, rows});
        syncActivityPresence(true);
    });
}

void ZavikSidebarController::dismissActivity()
{
    if (!m_ui.activity()) return;
    m_ui.setActivity(std::nullopt);
    syncActivityPresence(false);
}

void ZavikSidebarController::syncActivityPresence(bool restartCountdown)
{
    if (m_ui.activity() && !m_ui.isOpen()) {
        installClickMonitors();
        if (!restartCountdown && isActivityDismissPending()) return;
        scheduleActivityDismiss(activityLifetime);
        return;
    }
    if (m_activityDismissTimer) m_activityDismissTimer->stop();
    m_isHoveringActivity = false;
    removeClickMonitors();
}

void ZavikSidebarController::scheduleActivityDismiss(std::chrono::milliseconds after)
{
    m_activityDismissTimer->stop();
    if (!m_ui.activity() || m_ui.isOpen() || m_isHoveringActivity || m_dependencies.previewsActivity) return;
    m_activityDismissTimer->start(after, [this] { dismissActivity(); });
}

void ZavikSidebarController::trackActivityHover(bool isOnActivity)
{
    if (isOnActivity == m_isHoveringActivity) return;
    m_isHoveringActivity = isOnActivity;
    if (isOnActivity)
        m_activityDismissTimer->stop();
    else
        scheduleActivityDismiss(activityLingerAfterHover);
}

void ZavikSidebarController::installClickMonitors()
{
    if (m_areClickMonitorsInstalled) return;
    m_areClickMonitorsInstalled = true;
    if (QCoreApplication *app = QCoreApplication::instance()) app->installEventFilter(m_localClicks.get());
    // The raw presses of X11 include this program's own: those on the sidebar are its own business.
    m_outsideClicks.watch([this](QPoint global) {
        if (!m_panel || !m_panel->isVisible()) return false;
        return inputRegion().contains((QPointF(global) - m_panel->frame().topLeft()).toPoint());
    });
}

void ZavikSidebarController::removeClickMonitors()
{
    if (!m_areClickMonitorsInstalled) return;
    m_areClickMonitorsInstalled = false;
    if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(m_localClicks.get());
    m_outsideClicks.stop();
}

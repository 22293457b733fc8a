#pragma once

#include "app/outside_click_monitor.h"
#include "app/program_shared.h"
#include "app/status_item_lifecycle.h"
#include "store/store_timer.h"
#include "app/status_quick_panel_view_model.h"

#include <QCursor>
#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPropertyAnimation;
class QQmlEngine;
class QQuickWindow;
class ZavikStore;

// What the tray controller acts on besides the store; the program hands in the real windows and updater.
struct StatusQuickPanelDependencies {
    ZavikStore *store = nullptr;
    // Builds the quick panel from the Zavik.Ui module.
    QQmlEngine *engine = nullptr;
    // The menu's "Open Zavik": the main window at the dashboard.
    std::function<void()> openMainWindow;
    std::function<void()> checkForUpdates;
    std::function<bool()> canCheckForUpdates;
    // Ends the process as the user asked: the store readies itself for it, then the normal termination steps.
    std::function<void()> quit;
    bool isBackgroundAgentLaunch = false;
    StoreTimerFactory makeTimer = &StoreTimer::make;
    // The desktop as `XDG_CURRENT_DESKTOP` names it; it decides the icon's style.
    QString currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    // The pointer on the screen: the panel's anchor where the tray tells no icon geometry, and where a press
    // elsewhere happened.
    std::function<QPoint()> pointer = [] { return QCursor::pos(); };
};

// Zavik's own tray icon, from the program's resources whatever the icon theme: the full-colour mark, or the
// light one-colour (symbolic) mark on desktops whose tray draws symbolic icons on a dark top bar.
enum class TrayIconStyle { colour, symbolic };
TrayIconStyle trayIconStyle(const QString &currentDesktop);
QString trayIconResource(TrayIconStyle style, bool isBlinkClosed);

// Zavik's item in the system tray: its icon (blinking while background automation runs), its tooltip, a
// left click that toggles the quick panel by the icon, and a context menu to open the main window, check for
// updates or quit. The panel closes on Escape, when it loses the focus, on a press elsewhere (X11), through
// its rows, and on a click of the icon. Without a tray the main window's header opens the same panel.
class StatusQuickPanelController : public QObject,
                                   public StatusItemLifecycle,
                                   public ProgramShared<StatusQuickPanelController> {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds blinkInterval{3400};
    static constexpr std::chrono::milliseconds blinkClosedDuration{160};
    static constexpr std::chrono::milliseconds fadeInDuration{120};
    static constexpr std::chrono::milliseconds fadeOutDuration{100};
    // A click that closed the panel from outside may reach the icon as a Trigger just after: not a reopen.
    static constexpr std::chrono::milliseconds reopenGuard{300};
    static constexpr int minimumPanelWidth = 306;
    static constexpr int screenMargin = 8;
    static constexpr int anchorGap = 6;

    explicit StatusQuickPanelController(StatusQuickPanelDependencies dependencies, QObject *parent = nullptr);
    ~StatusQuickPanelController() override;

    void syncStatusItemVisibility() override;
    void installAutomationStateObserver() override;
    void restartBlinkTimer() override;
    void stop() override;

    // Takes the item out of the tray and forgets its icons.
    void removeStatusItem();
    // The open or, during a blink, the closed icon, and the tooltip.
    void refreshStatusButtonIcon();
    void handleStatusItemClick(QSystemTrayIcon::ActivationReason reason);

    // Opens the quick panel by the tray icon (by the pointer where the tray tells no geometry); nothing while
    // the item is switched off.
    void show();
    // Opens the quick panel under `anchor` (screen coordinates), or closes it when it is open: the main
    // window's way in without a tray. Presses inside `anchor` leave the panel open.
    void toggleBelow(QRect anchor);
    // Closes the quick panel, with the fade when `animated` and the panel is shown.
    void close(bool animated);

    // Where a panel of `panelSize` goes: centred on the anchor, kept `screenMargin` inside the available area
    // (the right margin wins on a narrow screen), below an anchor in the area's top half and above one in its
    // bottom half, `anchorGap` apart; without an area, below and unclamped.
    static QPoint position(QSize panelSize, QRect anchor, std::optional<QRect> availableGeometry);
    QSystemTrayIcon *statusItem() const { return m_statusItem.get(); }
    bool isStatusIconBlinkClosed() const { return m_isStatusIconBlinkClosed; }
    bool isBlinking() const { return m_blinkTimer->isActive(); }
    QQuickWindow *panelWindow() const { return m_panelWindow; }
    StatusQuickPanelViewModel *viewModel() const { return m_viewModel; }
    OutsideClickMonitor &outsideClickMonitor() { return m_outsideClicks; }
    // The context menu with its texts and enabled states as they are when it opens.
    QMenu &contextMenu();

private:
    void createStatusItem();
    void scheduleBlink();
    void blinkStatusIcon();
    QIcon statusIcon(bool isClosed);
    void updateContextMenu();
    void openPanel(QRect anchor, QRect iconGeometry);
    bool isPanelShown() const;
    bool isReopenGuarded() const;
    // Closes with the fade because the user turned to something else.
    void dismiss();
    void installDismissalMonitors(QQuickWindow &panel);
    void removeDismissalMonitors();
    void cleanupAfterClose();
    void dropViewModel();
    void fade(QQuickWindow &panel, qreal to, std::chrono::milliseconds duration);
    bool eventFilter(QObject *watched, QEvent *event) override;

    StatusQuickPanelDependencies m_dependencies;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QMenu> m_contextMenu;
    QAction *m_openAction = nullptr;
    QAction *m_checkUpdatesAction = nullptr;
    QAction *m_quitAction = nullptr;
    std::unique_ptr<StoreTimer> m_blinkTimer;
    std::unique_ptr<StoreTimer> m_blinkReopenTimer;
    QMetaObject::Connection m_automationStateObserver;
    bool m_isStatusIconBlinkClosed = false;
    QHash<bool, QIcon> m_statusIconCache;

    QPointer<QQuickWindow> m_panelWindow;
    QPointer<StatusQuickPanelViewModel> m_viewModel;
    QPointer<QPropertyAnimation> m_fadeAnimation;
    // One per fade-out, so a later close does not cancel an earlier panel's end.
    std::vector<std::unique_ptr<StoreTimer>> m_fadeOutTimers;
    OutsideClickMonitor m_outsideClicks;
    QMetaObject::Connection m_focusConnection;
    QRect m_iconGeometry;
    bool m_panelHadFocus = false;
    QDateTime m_lastDismissedAt;
};

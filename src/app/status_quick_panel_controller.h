#pragma once

#include "app/program_shared.h"
#include "app/status_item_lifecycle.h"
#include "store/store_timer.h"

#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <chrono>
#include <functional>
#include <memory>

class ZavikStore;

// What the tray controller acts on besides the store; the program hands in the real windows and updater.
struct StatusQuickPanelDependencies {
    ZavikStore *store = nullptr;
    // A left click, until the quick panel lands: the main window at its current page.
    std::function<void()> openPanel;
    // The menu's "Open Zavik": the main window at the dashboard.
    std::function<void()> openMainWindow;
    std::function<void()> checkForUpdates;
    std::function<bool()> canCheckForUpdates;
    // Ends the process through the normal termination steps.
    std::function<void()> quit;
    bool isBackgroundAgentLaunch = false;
    StoreTimerFactory makeTimer = &StoreTimer::make;
    // The desktop as `XDG_CURRENT_DESKTOP` names it; it decides the icon's style.
    QString currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
};

// Zavik's own tray icon, from the program's resources whatever the icon theme: the full-colour mark, or the
// light one-colour (symbolic) mark on desktops whose tray draws symbolic icons on a dark top bar.
enum class TrayIconStyle { colour, symbolic };
TrayIconStyle trayIconStyle(const QString &currentDesktop);
QString trayIconResource(TrayIconStyle style, bool isBlinkClosed);

// Zavik's item in the system tray: its icon (blinking while background automation runs), its tooltip, a
// left click that opens the panel and a context menu to open the main window, check for updates or quit.
// Without a tray on the desktop Zavik keeps running and is reached by starting `zavik` again.
class StatusQuickPanelController : public QObject,
                                   public StatusItemLifecycle,
                                   public ProgramShared<StatusQuickPanelController> {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds blinkInterval{3400};
    static constexpr std::chrono::milliseconds blinkClosedDuration{160};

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

    QSystemTrayIcon *statusItem() const { return m_statusItem.get(); }
    bool isStatusIconBlinkClosed() const { return m_isStatusIconBlinkClosed; }
    bool isBlinking() const { return m_blinkTimer->isActive(); }
    // The context menu with its texts and enabled states as they are when it opens.
    QMenu &contextMenu();

private:
    void createStatusItem();
    void scheduleBlink();
    void blinkStatusIcon();
    QIcon statusIcon(bool isClosed);
    void updateContextMenu();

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
};

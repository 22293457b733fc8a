#pragma once

#include "channel/instance_channel.h"
#include "model/observable_cases.h"
#include "store/store_timer.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class StatusItemLifecycle;
class ZavikSidebarController;
class ZavikStore;

// What the delegate drives; the program hands in the real controllers and services, tests stand-ins.
struct ZavikApplicationDelegateDependencies {
    ZavikStore *store = nullptr;
    StatusItemLifecycle *statusItem = nullptr;
    ZavikSidebarController *sidebar = nullptr;
    std::function<void()> refreshUpdateBadgeOnLaunch;
    // The main window at a page (none: the current one), or the permission window while the gate is shut.
    std::function<void(std::optional<AppSection>)> showMainWindow;
    // Hides every window of ours that is not a panel.
    std::function<void()> hideVisibleWindowsForBackgroundLaunch;
    // Whether any window of ours is on screen.
    std::function<bool()> hasVisibleWindows;
    StoreTimerFactory makeTimer = &StoreTimer::make;
    // No tray shows Zavik and the user started it: without the main window nothing would be on screen.
    bool showsMainWindowAtLaunch = false;
};

// The program's life around the store: the launch steps once the event loop runs, what other `zavik`
// processes ask for (a URL, an action, a reopen) and the last steps before the process ends.
class ZavikApplicationDelegate : public QObject {
    Q_OBJECT

public:
    explicit ZavikApplicationDelegate(ZavikApplicationDelegateDependencies dependencies, QObject *parent = nullptr);
    ~ZavikApplicationDelegate() override;

    // Serves the requests of later `zavik` processes.
    void listen(InstanceChannel &channel);

    // The launch steps: the start-up probe and hiding, the status item, the badge, then one block on the
    // next turn of the loop and one 0.2 s later, which ends with the main window where it is to be shown.
    void applicationDidFinishLaunching();
    // Returns once the store's pending writes are on disk, then the status item and the sidebar stop.
    void applicationWillTerminate();
    // A plain reopen: the main window at its current page, unless a window of ours is already up.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Any URL, a command or not, ends with the main (or permission) window at the selected page.
    void handleURL(const QString &url);
    // Runs a named action and answers the caller; the actions that open Zavik then show the main window.
    void handleAction(const QString &name, const InstanceChannel::Reply &reply);

private:
    void hideAfterProbe();

    ZavikApplicationDelegateDependencies m_dependencies;
    std::unique_ptr<StoreTimer> m_settleTimer;
};

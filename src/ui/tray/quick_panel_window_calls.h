#pragma once

#include "model/observable_cases.h"

#include <QRect>

#include <functional>
#include <optional>

// What the quick panel reaches beyond the store and the update service: the program's windows. The views
// cannot include the program, so the program sets these once at start; views built without it (view tests)
// find calls that show nothing.
struct QuickPanelWindowCalls {
    // The main window at a page (none: the current one), or the permission window while its gate is shut.
    std::function<void(std::optional<AppSection>)> showMainWindow = [](std::optional<AppSection>) {};
    std::function<void(OperationHistoryFilter)> showHistoryPanel = [](OperationHistoryFilter) {};
    // The quick panel itself under a rectangle on the screen: the main window's way in without a tray.
    std::function<void(QRect)> showQuickPanelBelow;
    // Ends Zavik as the tray menu's Quit does: the panel's own Quit row where no tray shows that menu.
    std::function<void()> quit = [] {};
    // Started by the keep-alive service: the update row stays disabled, as the tray menu's entry does.
    bool isBackgroundAgentLaunch = false;

    // The program's calls.
    static QuickPanelWindowCalls &program();
};

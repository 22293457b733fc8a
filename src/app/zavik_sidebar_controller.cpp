#include "app/zavik_sidebar_controller.h"

ZavikSidebarController &ZavikSidebarController::shared()
{
    // Kept until the process ends, like the store it follows.
    static ZavikSidebarController *const controller = new ZavikSidebarController;
    return *controller;
}

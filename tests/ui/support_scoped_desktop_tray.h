#pragma once

#include "ui/shell/desktop_tray.h"

// A desktop that shows tray icons or not, as the program finds it at start, for as long as this lives.
struct ScopedDesktopTray {
    explicit ScopedDesktopTray(bool shown) { DesktopTray::setShown(shown); }
    ~ScopedDesktopTray() { DesktopTray::setShown(true); }
    ScopedDesktopTray(const ScopedDesktopTray &) = delete;
    ScopedDesktopTray &operator=(const ScopedDesktopTray &) = delete;
};

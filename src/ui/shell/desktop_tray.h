#pragma once

// Whether the desktop shows Zavik's icon in a tray, as the program found at start. Without one the main window
// carries the quick panel, and texts that would point at the tray say how to come back to Zavik instead.
// Views built without the program (view tests) meet a desktop with a tray.
namespace DesktopTray {

bool isShown();
void setShown(bool shown);

} // namespace DesktopTray

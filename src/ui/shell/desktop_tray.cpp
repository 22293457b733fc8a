/*
 * Keeps one program-wide flag, true until setShown changes it.
 */
#include "ui/shell/desktop_tray.h"

namespace {
bool shown = true;
}

namespace DesktopTray {

bool isShown()
{
    return shown;
}

void setShown(bool isShown)
{
    shown = isShown;
}

} // namespace DesktopTray

/*
 * Answers from a process-wide override when set; otherwise requires the xcb platform and an empty
 * WAYLAND_DISPLAY, since xcb also runs under XWayland.
 */
#include "app/sidebar_window_system.h"

#include <QGuiApplication>

namespace {
std::optional<bool> &assumed()
{
    static std::optional<bool> value;
    return value;
}
} // namespace

namespace SidebarWindowSystem {

bool isSupported()
{
    if (assumed()) return *assumed();
    return QGuiApplication::platformName() == u"xcb" && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void assume(std::optional<bool> supported)
{
    assumed() = supported;
}

} // namespace SidebarWindowSystem

#pragma once

#include <optional>

// Whether this session's window system lets the sidebar dock: X11 only. Wayland windows cannot place, raise
// or stick themselves, and under XWayland the pointer over other programs' windows is not seen, so the
// sidebar could never tell that the pointer left it.
namespace SidebarWindowSystem {

bool isSupported();
// Tests that look at the sidebar's settings on a platform without windows decide the answer; nullopt
// returns to the session's.
void assume(std::optional<bool> supported);

} // namespace SidebarWindowSystem

#pragma once

#include <QByteArrayList>
#include <QRegion>

class QWindow;
struct xcb_connection_t;

// Window properties and shapes that Qt does not set itself, written through the X11 connection; on other
// window systems these do nothing.
namespace X11WindowProperties {

// Qt's own connection to the X server; none on other window systems.
xcb_connection_t *connection();
// On every desktop (_NET_WM_DESKTOP 0xFFFFFFFF).
void setOnAllDesktops(QWindow &window);
// Adds states to _NET_WM_STATE that it does not hold yet, before the window is mapped (window managers read
// it then, and may drop it when they unmap the window).
void addNetWmStates(QWindow &window, const QByteArrayList &states);
// Where the pointer reaches the window (in device-independent pixels); elsewhere it passes through.
void setInputShape(QWindow &window, const QRegion &region);
// Whether a compositing manager runs on the window's screen: without one, transparent pixels show black.
bool hasCompositingManager();

} // namespace X11WindowProperties

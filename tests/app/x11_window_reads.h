#pragma once

#include <QByteArrayList>
#include <QRegion>

#include <xcb/shape.h>

class QQuickWindow;
class QString;
class QWindow;
struct xcb_connection_t;

// What the X server holds of one of our windows, read back as a window manager or a taskbar reads it.
namespace X11WindowReads {

xcb_connection_t *connection();
// The window's shape of that kind (bounding: what shows; input: what the pointer reaches).
QRegion shape(const QWindow &window, xcb_shape_kind_t kind);
bool overrideRedirect(const QWindow &window);
// The names of the window's _NET_WM_STATE atoms.
QByteArrayList netWmStates(const QWindow &window);
// The screen's pixels as the server holds them, once the window drew its latest frame, saved as
// <ZAVIK_SCREENSHOTS>/<name>.png.
void saveScreen(QQuickWindow &window, const QString &name);

} // namespace X11WindowReads

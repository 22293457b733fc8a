#pragma once

#include <QByteArrayList>
#include <QRegion>
#include <QStringList>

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
// Why this display cannot show how a window looks without a compositing manager: a platform other than xcb,
// or a compositing manager running. Empty when it can.
QString uncompositedX11Missing();
// What a floating panel drawn as one rounded card shows wrong on a display without a compositing manager:
// a material (the item named "material") that is not opaque, a state that leaves it off taskbars and pagers
// missing or held twice, the window's corners shown or its card cut (as "x,y"), and pixels it shows that its
// own frame leaves see-through. Empty when nothing is.
QStringList roundedPanelFaults(QQuickWindow &window);
// The screen's pixels as the server holds them, once the window drew its latest frame, saved as
// <ZAVIK_SCREENSHOTS>/<name>.png.
void saveScreen(QQuickWindow &window, const QString &name);

} // namespace X11WindowReads

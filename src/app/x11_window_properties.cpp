/*
 * Talks to the X server over Qt's own xcb connection to set window properties and input shapes and
 * to look for a compositing manager. Each operation asks connection() first and gives up when it
 * is null, as on Wayland. Names are turned into atoms by a blocking round trip at each use, while
 * changes are only sent and flushed.
 */
#include "app/x11_window_properties.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cmath>
#include <memory>

namespace {

// The 0 asks the server to create a missing atom, so XCB_ATOM_NONE comes back only when the
// request fails. Replies are allocated with malloc, hence free as the deleter.
xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()),
                              nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

namespace X11WindowProperties {

xcb_connection_t *connection()
{
    // Null before the application object exists and on platforms other than X11.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

void setOnAllDesktops(QWindow &window)
{
    xcb_connection_t *x = connection();
    if (!x) return;
    const xcb_atom_t desktop = atom(x, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE) return;
    const quint32 allDesktops = 0xFFFFFFFF;
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    // xcb only buffers requests; without a flush the change could wait until something else is
    // sent.
    xcb_flush(x);
}

void addNetWmStates(QWindow &window, const QByteArrayList &states)
{
    xcb_connection_t *x = connection();
    if (!x) return;
    const xcb_atom_t property = atom(x, "_NET_WM_STATE");
    if (property == XCB_ATOM_NONE) return;
    // A window shown again may still hold them: a window manager need not drop them when it hides the window.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> held(
        xcb_get_property_reply(
            x, xcb_get_property(x, 0, xcb_window_t(window.winId()), property, XCB_ATOM_ATOM, 0, 1024), nullptr),
        &free);
    QList<xcb_atom_t> present;
    // A property that is not set comes back with another type and format, which leaves the list
    // empty.
    if (held && held->format == 32 && held->type == XCB_ATOM_ATOM) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(held.get()));
        // The length is in bytes and an atom takes four, so 12 bytes are 3 atoms.
        present = QList<xcb_atom_t>(values, values + xcb_get_property_value_length(held.get()) / 4);
    }
    QList<xcb_atom_t> atoms;
    for (const QByteArray &state : states)
        if (const xcb_atom_t each = atom(x, state); each != XCB_ATOM_NONE && !present.contains(each))
            atoms.append(each);
    if (atoms.isEmpty()) return;
    // Appending keeps the states already on the window, which replacing would wipe out.
    xcb_change_property(x, XCB_PROP_MODE_APPEND, xcb_window_t(window.winId()), property, XCB_ATOM_ATOM, 32,
                        quint32(atoms.size()), atoms.constData());
    xcb_flush(x);
}

// Region coordinates are scaled to device pixels and rounded outwards, so no edge pixel loses
// input. At scale 1.5 a rectangle at x = 1 with width 3 runs from floor(1.5) = 1 to ceil(6) = 6, a
// width of 5. An empty region sends no rectangles, and the window then takes no pointer input.
void setInputShape(QWindow &window, const QRegion &region)
{
    xcb_connection_t *x = connection();
    if (!x) return;
    const double scale = window.devicePixelRatio();
    QList<xcb_rectangle_t> rectangles;
    for (const QRect &rect : region) {
        const int left = int(std::floor(rect.left() * scale)), top = int(std::floor(rect.top() * scale));
        // QRect::right() is the last pixel inside, so one is added to get the edge.
        const int right = int(std::ceil((rect.right() + 1) * scale)),
                  bottom = int(std::ceil((rect.bottom() + 1) * scale));
        rectangles.append({qint16(left), qint16(top), quint16(right - left), quint16(bottom - top)});
    }
    xcb_shape_rectangles(x, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window.winId()), 0, 0, quint32(rectangles.size()), rectangles.constData());
    xcb_flush(x);
}

// Screen 0's manager: Qt puts all its screens on one X screen (Xinerama/RandR), not on separate ones.
bool hasCompositingManager()
{
    xcb_connection_t *x = connection();
    if (!x) return false;
    const xcb_atom_t selection = atom(x, "_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE) return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> reply(
        xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, selection), nullptr), &free);
    // A compositing manager owns this selection while it runs; a failed query counts as none.
    return reply && reply->owner != XCB_WINDOW_NONE;
}

} // namespace X11WindowProperties

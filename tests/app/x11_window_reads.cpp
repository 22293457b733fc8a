/*
 * Asks the X server, over Qt's own xcb connection, what it holds of a window, and turns the
 * answers into Qt values a test can compare. Each read sends a request and waits for its reply at
 * once; xcb allocates replies with malloc, so they sit in unique_ptrs that call free. A read
 * without a reply comes back empty or false. roundedPanelFaults combines the shape and state reads
 * with a grab of the window's own frame, while saveScreen waits for drawn frames before it copies
 * the screen.
 */
#include "app/x11_window_reads.h"

#include "app/window_cut.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <memory>

namespace X11WindowReads {

xcb_connection_t *connection()
{
    // Needs the xcb platform: nativeInterface returns null on another one. Qt owns the connection,
    // so callers must not disconnect it.
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// winId() creates the native window if there is none yet, so asking for a shape can itself bring
// the window into being on the server.
QRegion shape(const QWindow &window, xcb_shape_kind_t kind)
{
    xcb_connection_t *x = connection();
    // The null last argument discards the error, so a refused request shows up as a null reply and
    // ends in an empty region.
    const std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&free)> reply(
        xcb_shape_get_rectangles_reply(x, xcb_shape_get_rectangles(x, xcb_window_t(window.winId()), kind), nullptr),
        &free);
    QRegion region;
    if (!reply) return region;
    // Points into the reply's own memory and is valid as long as the reply lives.
    const xcb_rectangle_t *rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
    // The region unites the rectangles, so their order and any overlap make no difference to a
    // comparison.
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
        region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    return region;
}

bool overrideRedirect(const QWindow &window)
{
    xcb_connection_t *x = connection();
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> reply(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, xcb_window_t(window.winId())), nullptr), &free);
    // Without a reply the answer is false, the same as for a window that the window manager may
    // manage.
    return reply && reply->override_redirect;
}

QByteArrayList netWmStates(const QWindow &window)
{
    xcb_connection_t *x = connection();
    // The 0 lets the server create an atom it does not know yet, so XCB_ATOM_NONE stands for a
    // failed request, not for an unknown name.
    const auto atom = [x](const char *name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, quint16(qstrlen(name)), name), nullptr), &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    // The first 0 leaves the property in place after reading. The length counts units of 32 bits,
    // so at most 64 atoms are read.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(
            x, xcb_get_property(x, 0, xcb_window_t(window.winId()), atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
            nullptr),
        &free);
    QByteArrayList names;
    if (!reply) return names;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 12 bytes are 3 atoms. Repeated atoms stay
    // repeated, which roundedPanelFaults relies on to find a state held twice.
    for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i) {
        // Atom names come without a closing zero byte, so the length has to be passed along with
        // the pointer.
        std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&free)> name(
            xcb_get_atom_name_reply(x, xcb_get_atom_name(x, atoms[i]), nullptr), &free);
        if (name)
            names.append(QByteArray(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get())));
    }
    return names;
}

QString uncompositedX11Missing()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("platform %1, not xcb").arg(QGuiApplication::platformName());
    if (!WindowCut::isNeeded()) return QStringLiteral("a compositing manager runs on this display");
    return {};
}

namespace {

// The pixels the window's shape shows whose colour the window's own frame mixed with its clear colour: with
// nothing blending them, the server shows such a pixel darkened (a dark outline, dark steps at the corners).
// Each as "x,y" with its alpha; at most a few.
QStringList seeThroughShownPixels(QQuickWindow &window)
{
    // ARGB32 keeps a plain alpha value for each pixel, whatever format the grab came in.
    const QImage frame = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
    const QRegion shown = shape(window, XCB_SHAPE_SK_BOUNDING);
    QStringList found;
    for (const QRect &rectangle : shown)
        for (int y = rectangle.top(); y <= rectangle.bottom(); ++y)
            for (int x = rectangle.left(); x <= rectangle.right(); ++x) {
                // The frame is drawn at the screen's pixel ratio; the shape counts window pixels.
                const QPoint at(int(x * frame.devicePixelRatio()), int(y * frame.devicePixelRatio()));
                // With a ratio of 2, window pixel 10,5 reads frame pixel 20,10. Shown pixels that
                // fall outside the frame have no alpha to read and are passed over.
                if (!frame.rect().contains(at) || qAlpha(frame.pixel(at)) == 255) continue;
                // Eight are enough for a readable failure message.
                if (found.size() < 8)
                    found.append(QStringLiteral("%1,%2 alpha %3").arg(x).arg(y).arg(qAlpha(frame.pixel(at))));
            }
    return found;
}

} // namespace

QStringList roundedPanelFaults(QQuickWindow &window)
{
    QStringList faults;
    const auto *material = window.findChild<QQuickItem *>(QStringLiteral("material"));
    if (!material)
        faults.append(QStringLiteral("no material"));
    else if (const QColor fill = material->property("color").value<QColor>(); fill.alpha() != 255)
        faults.append(QStringLiteral("see-through material %1").arg(fill.name(QColor::HexArgb)));
    const QByteArrayList states = netWmStates(window);
    // Exactly one is right: 0 means the state is missing, 2 that it was added twice.
    for (const char *state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        if (states.count(state) != 1)
            faults.append(QStringLiteral("%1 held %2 times").arg(QLatin1String(state)).arg(states.count(state)));
    const QRegion shown = shape(window, XCB_SHAPE_SK_BOUNDING);
    // Starts at 0,0 because the shape counts from the window's own corner. For a window of 100 by
    // 50 the corners are 0,0, 99,0, 0,49 and 99,49, and the centre is 49,24.
    const QRect whole(QPoint(), window.size());
    const auto at = [](QPoint point) { return QStringLiteral("%1,%2").arg(point.x()).arg(point.y()); };
    for (const QPoint corner : {whole.topLeft(), whole.topRight(), whole.bottomLeft(), whole.bottomRight()})
        if (shown.contains(corner)) faults.append(QStringLiteral("corner shown at ") + at(corner));
    // The card itself, edges included, all shows.
    for (const QPoint inside : {whole.center(), QPoint(whole.center().x(), 0), QPoint(whole.center().x(), whole.bottom()),
                                QPoint(0, whole.center().y()), QPoint(whole.right(), whole.center().y())})
        if (!shown.contains(inside)) faults.append(QStringLiteral("card cut at ") + at(inside));
    for (const QString &pixel : seeThroughShownPixels(window))
        faults.append(QStringLiteral("see-through pixel shown at ") + pixel);
    return faults;
}

void saveScreen(QQuickWindow &window, const QString &name)
{
    // Two frames: the first may have been under way before the latest change (a threaded render loop).
    for (int frame = 0; frame < 2; ++frame) {
        // The spy must exist before the update is asked for, or a quick frame could be swapped
        // unseen.
        QSignalSpy drawn(&window, &QQuickWindow::frameSwapped);
        window.requestUpdate();
        QVERIFY(drawn.wait());
    }
    // Without the variable nothing is saved, but the two frames have been waited for all the same.
    const QString folder = qEnvironmentVariable("ZAVIK_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    // Window 0 means the whole screen, so what lies around and over the window is in the picture
    // too.
    const QImage image = window.screen()->grabWindow(0).toImage();
    QVERIFY(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

} // namespace X11WindowReads

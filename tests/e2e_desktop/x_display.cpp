/*
 * Drives and observes an X11 desktop for the end-to-end tests. Input and window searches go
 * through one short xdotool process per call, while screen pixels and window state are read over
 * an XCB connection that each call opens and closes itself, so no state is kept between calls.
 * Window ids pass between the functions as the decimal text xdotool prints. Failure comes back as
 * false, an empty optional or a null image, which the caller has to check.
 */
#include "e2e_desktop/x_display.h"

#include <QHash>
#include <QProcess>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Blocks for up to ten seconds. A failed start, a timeout, a crash and a non-zero exit code all
// give nullopt; a successful run that prints nothing still gives a value, which is what lets
// xdotool() judge success by has_value().
std::optional<QString> xdotoolOutput(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool xdotool(const QStringList &arguments)
{
    return xdotoolOutput(arguments).has_value();
}

// The pointer moved to `point`, then `count` clicks of `button` there, xdotool's tenth of a second apart.
bool clicksAt(const QPoint &point, int button, int count)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                    QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count), QString::number(button)});
}

} // namespace

namespace XDisplay {

QImage grab(const QRect &area)
{
    if (area.isEmpty()) return {};
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, &screenNumber),
                                                                                  &xcb_disconnect);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked for
    // here.
    if (xcb_connection_has_error(connection.get())) return {};
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // XCB offers the screens only as an iterator: step to the one the display name selected.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t *screen = screens.data;
    // Only what lies on the screen can be read.
    const QRect visible = area & QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    // The image covers only the visible part: an area 50 wide starting at x = -10 gives 40
    // columns. Other depths are turned away because the code below counts on four bytes a pixel.
    if (visible.isEmpty() || screen->root_depth != 24) return {};
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, qint16(visible.x()),
                      qint16(visible.y()), quint16(visible.width()), quint16(visible.height()), ~0u);
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection.get(), cookie, nullptr), &std::free);
    if (!reply) return {};
    const int length = xcb_get_image_data_length(reply.get());
    // QImage trusts the size it is given, so a shorter buffer would be read past its end: 100 by
    // 50 pixels need 20000 bytes.
    if (length < visible.width() * visible.height() * 4) return {};
    // A depth-24 image comes as 32 bits a pixel, blue first: Qt's RGB32 on a little-endian machine.
    const QImage image(xcb_get_image_data(reply.get()), visible.width(), visible.height(), visible.width() * 4,
                       QImage::Format_RGB32);
    // The image only borrows the reply's memory, which is freed on return; the deep copy outlives
    // it.
    return image.copy();
}

double dominantColourShare(const QImage &image)
{
    // A failed grab counts as a single-colour picture, the same result as a blank area.
    if (image.isNull()) return 1;
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x]];
    }
    qint64 most = 0;
    for (const qint64 count : std::as_const(counts))
        most = std::max(most, count);
    // If 75 of 100 pixels share the commonest colour, the result is 0.75.
    return double(most) / (qint64(image.width()) * image.height());
}

std::optional<QRect> windowOfClass(const QString &className)
{
    const std::optional<QString> windows = xdotoolOutput(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), className});
    if (!windows) return std::nullopt;
    for (const QString &window : windows->split(u'\n', Qt::SkipEmptyParts)) {
        const std::optional<QString> shell =
            xdotoolOutput({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        if (!shell) continue;
        QHash<QString, int> values;
        // Each line has the form KEY=number: "WIDTH=24" is stored as 24. A missing key reads as 0
        // below and so fails the size check.
        for (const QString &line : shell->split(u'\n', Qt::SkipEmptyParts))
            values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
        const QRect area(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                         values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
        // The program's hidden helper windows are a few pixels wide; an icon is not.
        if (area.width() >= 8 && area.height() >= 8) return area;
    }
    return std::nullopt;
}

std::optional<QString> activeWindow()
{
    const std::optional<QString> window = xdotoolOutput({QStringLiteral("getactivewindow")});
    if (!window || window->trimmed().isEmpty()) return std::nullopt;
    return window->trimmed();
}

bool minimize(const QString &window)
{
    return xdotool({QStringLiteral("windowminimize"), window});
}

// False also means that the state could not be read, so it does not prove that the window is
// showing.
bool isHidden(const QString &window)
{
    bool ok = false;
    const xcb_window_t id = window.toUInt(&ok);
    if (!ok) return false;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                                  &xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) return false;
    const auto atom = [&connection](const char *name) -> xcb_atom_t {
        // The 1 asks only for an atom that already exists; if none does, the answer is
        // XCB_ATOM_NONE.
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection.get(), xcb_intern_atom(connection.get(), 1, quint16(qstrlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t hidden = atom("_NET_WM_STATE_HIDDEN");
    if (state == XCB_ATOM_NONE || hidden == XCB_ATOM_NONE) return false;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection.get(), xcb_get_property(connection.get(), 0, id, state, XCB_ATOM_ATOM, 0, 64),
                               nullptr),
        &std::free);
    // A window without the property answers with format 0.
    if (!reply || reply->format != 32) return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes hold three atoms.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, hidden) != atoms + count;
}

bool click(const QPoint &point)
{
    return clicksAt(point, 1, 1);
}

bool doubleClick(const QPoint &point)
{
    return clicksAt(point, 1, 2);
}

// The sign of `steps` is the direction and its size the number of wheel notches: -2 is two clicks
// of button 4.
bool scroll(const QPoint &point, int steps)
{
    // Button 5 turns the wheel down, button 4 up.
    return clicksAt(point, steps < 0 ? 4 : 5, std::abs(steps));
}

// The text goes to whatever has the keyboard focus. At 20 ms a character, about 500 characters
// would use up the ten seconds xdotoolOutput() waits.
bool type(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

bool key(const QString &keys)
{
    return xdotool({QStringLiteral("key"), keys});
}

} // namespace XDisplay

#include "app/outside_click_monitor.h"

#include "app/x11_window_properties.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace {

bool isWheelStep(quint32 button)
{
    return button >= 4 && button <= 7;
}

// The X server keeps one selection per client, window and device: every monitor of this program shares
// it, so the sidebar's and the quick panel's can watch at once, and only the last one to stop clears it.
int watchingMonitors = 0;

} // namespace

OutsideClickMonitor::OutsideClickMonitor(QObject *parent) : OutsideClickMonitor([] { return QCursor::pos(); }, parent)
{
}

OutsideClickMonitor::OutsideClickMonitor(Pointer pointer, QObject *parent)
    : QObject(parent), m_pointer(std::move(pointer))
{
}

OutsideClickMonitor::~OutsideClickMonitor()
{
    stop();
}

bool OutsideClickMonitor::watch(IsInside isInside)
{
    m_isInside = std::move(isInside);
    if (m_isWatching) return true;
    if (!selectRawButtonPresses(true)) return false;
    // Installed once per watch: the application keeps a list and would call a filter twice.
    if (!m_isFilterInstalled) QCoreApplication::instance()->installNativeEventFilter(this);
    m_isFilterInstalled = true;
    m_isWatching = true;
    return true;
}

void OutsideClickMonitor::stop()
{
    if (m_isFilterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    m_isFilterInstalled = false;
    if (m_isWatching) selectRawButtonPresses(false);
    m_isWatching = false;
    m_isInside = {};
}

bool OutsideClickMonitor::selectRawButtonPresses(bool on)
{
    xcb_connection_t *connection = X11WindowProperties::connection();
    if (!connection) return false;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present) return false;
    m_xinputOpcode = extension->major_opcode;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return false;
    if (on ? watchingMonitors++ > 0 : --watchingMonitors > 0) return true;
    // The master devices' pair on the root window; Qt's own selections use other pairs, which this leaves be.
    struct {
        xcb_input_event_mask_t head;
        quint32 mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, on ? quint32(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u};
    xcb_input_xi_select_events(connection, screen->root, 1, &selection.head);
    xcb_flush(connection);
    return true;
}

std::optional<quint32> OutsideClickMonitor::rawButtonPress(const QByteArray &eventType, const void *message,
                                                           std::uint8_t xinputOpcode)
{
    if (eventType != "xcb_generic_event_t" || !message) return std::nullopt;
    const auto *event = static_cast<const xcb_ge_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC || event->extension != xinputOpcode ||
        event->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
        return std::nullopt;
    return static_cast<const xcb_input_raw_button_press_event_t *>(message)->detail;
}

void OutsideClickMonitor::press(quint32 button)
{
    if (!m_isInside || isWheelStep(button)) return;
    if (!m_isInside(m_pointer())) Q_EMIT pressedOutside(button);
}

bool OutsideClickMonitor::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_xinputOpcode) return false;
    if (const std::optional<quint32> button = rawButtonPress(eventType, message, *m_xinputOpcode)) press(*button);
    // Others see the event too: the press still reaches the window under it.
    return false;
}

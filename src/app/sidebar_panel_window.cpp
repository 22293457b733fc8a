#include "app/sidebar_panel_window.h"

#include "app/application_windows.h"
#include "app/window_cut.h"
#include "app/x11_window_properties.h"
#include "app/zavik_sidebar_controller.h"

#include <QQuickWindow>
#include <QVariantMap>

namespace {
constexpr Qt::WindowFlags commonFlags =
    Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
} // namespace

SidebarPanelWindow::SidebarPanelWindow(QQmlEngine &engine, ZavikSidebarController &controller)
{
    const QSize size = ZavikSidebarController::panelSize.toSize();
    m_window = ApplicationWindows::makeWindow({QStringLiteral("Zavik"), size, {}, true});
    ApplicationWindows::markAsResident(*m_window);
    ApplicationWindows::makeSeeThrough(*m_window);
    // Launch and the main window's show leave panels alone; the sidebar never takes the focus.
    m_window->setProperty("_q_showWithoutActivating", true);
    ApplicationWindows::setContent(*m_window, engine, QStringLiteral("ZavikSidebarView.qml"),
                                   {{QStringLiteral("ui"), QVariant::fromValue(controller.ui())},
                                    {QStringLiteral("controller"), QVariant::fromValue(&controller)}});
}

SidebarPanelWindow::~SidebarPanelWindow()
{
    delete m_window;
}

QRectF SidebarPanelWindow::frame() const
{
    return m_window ? QRectF(m_window->geometry()) : QRectF();
}

void SidebarPanelWindow::setFrame(const QRectF &frame)
{
    if (m_window) m_window->setGeometry(frame.toRect());
}

void SidebarPanelWindow::show()
{
    if (!m_window) return;
    mapWithShapes();
    if (m_overFullscreen) m_window->raise();
}

// The window manager reads the mode only as the window is mapped; the shapes go on once it is.
void SidebarPanelWindow::mapWithShapes()
{
    applyMode();
    m_window->show();
    m_cutsToPaintedRegion = WindowCut::isNeeded();
    X11WindowProperties::setInputShape(*m_window, m_inputRegion);
    applyBoundingShape();
}

void SidebarPanelWindow::hide()
{
    if (m_window) m_window->hide();
}

bool SidebarPanelWindow::isVisible() const
{
    return m_window && m_window->isVisible();
}

void SidebarPanelWindow::setOverFullscreen(bool overFullscreen)
{
    m_overFullscreen = overFullscreen;
    if (m_appliedOverFullscreen != overFullscreen && isVisible()) {
        m_window->hide();
        mapWithShapes();
    }
}

void SidebarPanelWindow::applyMode()
{
    if (m_appliedOverFullscreen == m_overFullscreen) return;
    m_appliedOverFullscreen = m_overFullscreen;
    const QRect geometry = m_window->geometry();
    if (m_overFullscreen) {
        // Unmanaged: nothing stacks it below a full-screen window, moves it or lists it on a taskbar.
        m_window->setFlags(commonFlags | Qt::X11BypassWindowManagerHint);
        m_window->setGeometry(geometry);
        return;
    }
    m_window->setFlags(commonFlags | Qt::Tool);
    m_window->setGeometry(geometry);
    m_window->create();
    X11WindowProperties::addNetWmStates(
        *m_window, {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    X11WindowProperties::setOnAllDesktops(*m_window);
}

void SidebarPanelWindow::setInputRegion(const QRegion &region)
{
    m_inputRegion = region;
    if (!m_window || !m_window->handle()) return;
    X11WindowProperties::setInputShape(*m_window, region);
}

void SidebarPanelWindow::setPaintedRegion(const QRegion &region)
{
    m_paintedRegion = region;
    if (m_window && m_window->handle()) applyBoundingShape();
}

// Without a compositing manager the transparent part of the window would show as a black box: the window
// is then cut to what it draws (its shadows go with it). With one, it keeps its full bounds.
void SidebarPanelWindow::applyBoundingShape()
{
    m_window->setMask(m_cutsToPaintedRegion ? m_paintedRegion : QRegion());
}

void SidebarPanelWindow::raise()
{
    if (isVisible()) m_window->raise();
}

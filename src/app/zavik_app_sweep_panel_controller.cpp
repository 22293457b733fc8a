#include "app/zavik_app_sweep_panel_controller.h"

#include "app/application_windows.h"
#include "app/window_cut.h"
#include "app/x11_window_properties.h"
#include "store/zavik_store.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>

ZavikAppSweepPanelController::ZavikAppSweepPanelController(ZavikStore &store, QQmlEngine &engine, QObject *parent)
    : QObject(parent), m_store(store), m_engine(engine)
{
}

ZavikAppSweepPanelController::~ZavikAppSweepPanelController()
{
    delete m_window;
}

void ZavikAppSweepPanelController::show()
{
    if (!m_store.appSweepReview()) return;
    if (!m_window) {
        m_window = ApplicationWindows::makeWindow({QString(), panelSize, {}, true});
        m_window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        ApplicationWindows::makeSeeThrough(*m_window);
        // Showing the review must not take the keyboard from what the user is typing into.
        m_window->setProperty("_q_showWithoutActivating", true);
    }
    // Where its see-through corners would show black, the window is cut to the card's outline.
    const bool cut = WindowCut::isNeeded();
    // A new content for every review: fresh ticks, not cleaning.
    QQuickItem *content = ApplicationWindows::setContent(*m_window, m_engine, QStringLiteral("ZavikAppSweepPanelView.qml"),
                                                         {{QStringLiteral("isCutToShape"), cut}});
    if (content) connect(content, SIGNAL(close()), m_window, SLOT(hide()));
    position(*m_window);
    const qreal cornerRadius = content ? content->property("cornerRadius").toReal() : 0;
    WindowCut::cutToRoundedCard(*m_window, m_window->size(), cornerRadius, cut);
    ApplicationWindows::leaveOffTaskbars(*m_window);
    m_window->show();
    // On X11 the panel is shown on every desktop, as a floating helper of whatever the user is doing.
    X11WindowProperties::setOnAllDesktops(*m_window);
}

std::optional<QPoint> ZavikAppSweepPanelController::position(std::optional<QRect> available, QSize panel)
{
    if (!available) return std::nullopt;
    const QRect &area = *available;
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    const int x = std::max(std::min(right - panel.width() - 56, area.x() + area.width() / 2 + 120), area.x() + 16);
    const int y = std::min(area.y() + 72, bottom - 16 - panel.height());
    return QPoint(x, y);
}

void ZavikAppSweepPanelController::position(QWindow &panel)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty()) screen = QGuiApplication::screens().first();
    const std::optional<QPoint> origin =
        position(screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt, panel.size());
    if (origin)
        panel.setPosition(*origin);
    else
        ApplicationWindows::centre(panel);
}

#include "app/zavik_app_sweep_panel_controller.h"

#include "app/application_windows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace ZavikAppSweepPanelController {

std::optional<QPoint> position(std::optional<QRect> available, QSize panel)
{
    if (!available) return std::nullopt;
    const QRect &area = *available;
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    const int x = std::max(std::min(right - panel.width() - 56, area.x() + area.width() / 2 + 120), area.x() + 16);
    const int y = std::min(area.y() + 72, bottom - 16 - panel.height());
    return QPoint(x, y);
}

void position(QWindow &panel)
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

} // namespace ZavikAppSweepPanelController

#include "app/edge_geometry.h"

#include <algorithm>

namespace EdgeGeometry {

namespace {
constexpr double orbInset = 15;
constexpr double cardInset = 6;
constexpr double activitySlotHeight = 34;
constexpr double activityChromeHeight = 91;
constexpr double activityMinimumCentre = 74;
} // namespace

QRectF notchRect(SidebarDockSide edge, bool isOpen)
{
    const QSizeF size = isOpen ? openNotch : collapsedNotch;
    const double x = edge == SidebarDockSide::right ? panelSize.width() - size.width() : 0;
    return {QPointF(x, 0), size};
}

std::optional<QRectF> cardRect(SidebarDockSide edge, std::optional<int> cellIndex, double height)
{
    if (!cellIndex) return std::nullopt;
    const double half = height / 2;
    double centre = *cellIndex * 90 + 59 + 36;
    centre = std::max(centre, half + cardInset);
    // A card taller than the notch leaves no room between the bounds: the upper one wins.
    centre = std::min(centre, openNotch.height() - half - cardInset);
    const double x = edge == SidebarDockSide::right ? 0 : openNotch.width();
    return QRectF(x, centre - half, cardWidth, height);
}

QPointF orbCenter(SidebarDockSide edge, bool isOpen)
{
    const QRectF notch = notchRect(edge, isOpen);
    const double x = edge == SidebarDockSide::right ? notch.right() - orbInset : notch.left() + orbInset;
    return {x, notch.bottom()};
}

double activityContainerX(SidebarDockSide edge)
{
    const QRectF notch = notchRect(edge, false);
    return edge == SidebarDockSide::right ? notch.left() - cardWidth : notch.right();
}

double detailCardHeight(ZavikSidebarDetailCell cell)
{
    return cell == ZavikSidebarDetailCell::overview ? 420 : 160;
}

QRectF activityRect(SidebarDockSide edge, int rows)
{
    const double height = std::clamp(rows, 1, 3) * activitySlotHeight + activityChromeHeight;
    const double half = height / 2;
    const double centre =
        std::min(std::max(half + cardInset, activityMinimumCentre), openNotch.height() - half - cardInset);
    return {activityContainerX(edge), centre - half, cardWidth, height};
}

} // namespace EdgeGeometry

/*
 * Computes the sidebar's frames, tail offsets and outlines from constants and the arguments,
 * keeping no state. Frames come first: the notch, then the cards placed against it. Tail offsets
 * are measured from those finished frames, and the outline functions turn frames into paths with
 * the shapes of edge_shapes, so changing a size or margin moves all three together.
 */
#include "app/edge_geometry.h"

#include "app/edge_shapes.h"

#include <QPainterPathStroker>

#include <algorithm>

namespace EdgeGeometry {

namespace {
constexpr double orbInset = 15;
constexpr double cardInset = 6;
constexpr double activityChromeHeight = 91;
constexpr double activityMinimumCentre = 74;
// The ring cells sit 90 points apart in the open notch, the first one's middle 95 points from its top.
constexpr double firstCellMiddle = 95;
constexpr double cellPitch = 90;
// A tail keeps this far from its card's top and bottom, clear of the rounded corners.
constexpr double tailInset = 30;

// Needs a card at least 60 high, since std::clamp requires its lower bound not to exceed the
// upper. A 420 card centred at 216 with its target at 95 gets -121, within its reach of 180.
double tailOffsetToward(double target, const QRectF &card)
{
    const double reach = card.height() / 2 - tailInset;
    return std::clamp(target - card.center().y(), -reach, reach);
}

// The shape with the outer half of its outline.
QPainterPath withOutline(const QPainterPath &shape)
{
    QPainterPathStroker stroker;
    stroker.setWidth(outlineWidth);
    return shape.united(stroker.createStroke(shape));
}
} // namespace

QRectF notchRect(SidebarDockSide edge, bool isOpen)
{
    const QSizeF size = isOpen ? openNotch : collapsedNotch;
    // On the right edge the open notch starts at 382 - 132 = 250, which equals cardWidth: a card
    // at x 0 ends where the notch begins.
    const double x = edge == SidebarDockSide::right ? panelSize.width() - size.width() : 0;
    return {QPointF(x, 0), size};
}

std::optional<QRectF> cardRect(SidebarDockSide edge, std::optional<int> cellIndex, double height)
{
    if (!cellIndex) return std::nullopt;
    const double half = height / 2;
    double centre = firstCellMiddle + *cellIndex * cellPitch;
    // Cell 0 at height 420: a middle of 95 would put the top at -115, so it moves down to 210 + 6
    // = 216.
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
    // The open notch ends at 480, so a circle of orbHitRadius 18 just reaches the panel's bottom
    // at 498.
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

QRectF detailCardRect(SidebarDockSide edge, ZavikSidebarDetailCell cell)
{
    return *cardRect(edge, int(cell), detailCardHeight(cell));
}

int activitySlots(int rows)
{
    return std::clamp(rows, 1, 3);
}

QRectF activityRect(SidebarDockSide edge, int rows)
{
    const double height = activitySlots(rows) * activitySlotHeight + activityChromeHeight;
    const double half = height / 2;
    // One row gives height 125 and the middle 74, level with the collapsed notch's; three give 193
    // and the middle 96.5 + 6 = 102.5.
    const double centre =
        std::min(std::max(half + cardInset, activityMinimumCentre), openNotch.height() - half - cardInset);
    return {activityContainerX(edge), centre - half, cardWidth, height};
}

double detailCardTailOffset(ZavikSidebarDetailCell cell)
{
    // Either edge gives the same result: docking changes only a card's x, and the offset is
    // vertical.
    return tailOffsetToward(firstCellMiddle + int(cell) * cellPitch, detailCardRect(SidebarDockSide::right, cell));
}

double activityTailOffset(SidebarDockSide edge, int rows)
{
    return tailOffsetToward(collapsedNotch.height() / 2, activityRect(edge, rows));
}

QPainterPath notchOutline(SidebarDockSide edge, bool isOpen)
{
    return withOutline(EdgeNotchShape{edge, notchCurlRadius, notchCornerRadius}.path(notchRect(edge, isOpen)));
}

QPainterPath cardOutline(SidebarDockSide edge, const QRectF &frame, double tailOffset)
{
    const bool rightEdge = edge == SidebarDockSide::right;
    const double bodyX = rightEdge ? frame.left() : frame.right() - cardBodyWidth;
    const double tailX = rightEdge ? bodyX + cardBodyWidth : frame.left();
    QPainterPath body;
    body.addRoundedRect(QRectF(bodyX, frame.top(), cardBodyWidth, frame.height()), cardCornerRadius,
                        cardCornerRadius);
    // The offset is already in this rectangle, so the shape gets 0; passing it there too would
    // shift the tail twice.
    const QRectF tail(QPointF(tailX, frame.center().y() - cardTail.height() / 2 + tailOffset), cardTail);
    return withOutline(body.united(EdgeCardTail{rightEdge, 0}.path(tail)));
}

} // namespace EdgeGeometry

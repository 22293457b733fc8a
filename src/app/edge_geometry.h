#pragma once

#include "model/observable_cases.h"
#include "model/sidebar_detail_cell.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Where the sidebar's parts lie inside its 382 × 498 panel (top-left origin, y down), drawn for the right
// edge and mirrored for the left.
namespace EdgeGeometry {

inline constexpr QSizeF panelSize{382, 498};
inline constexpr QSizeF collapsedNotch{56, 148};
inline constexpr QSizeF openNotch{132, 480};
inline constexpr double cardWidth = 250;
inline constexpr double orbHitRadius = 18;

// The notch: against the docked edge, at the panel's top.
QRectF notchRect(SidebarDockSide edge, bool isOpen);
// The detail card of ring cell `cellIndex` (0…3) beside the open notch; none without a cell.
std::optional<QRectF> cardRect(SidebarDockSide edge, std::optional<int> cellIndex, double height);
// The settings orb's centre: 15 points in from the screen edge, on the notch's bottom edge.
QPointF orbCenter(SidebarDockSide edge, bool isOpen);
// The activity card's left edge, directly beside the collapsed notch.
double activityContainerX(SidebarDockSide edge);
// The height a detail card's hit region reserves: the overview card is the tall one.
double detailCardHeight(ZavikSidebarDetailCell cell);
// The activity card's frame for a feed of `rows` rows (reserving one to three slots).
QRectF activityRect(SidebarDockSide edge, int rows);

} // namespace EdgeGeometry

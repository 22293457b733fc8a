#pragma once

#include "model/observable_cases.h"
#include "model/sidebar_detail_cell.h"

#include <QPainterPath>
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
// The orb's disc, which also holds its resting arc.
inline constexpr double orbDiscRadius = 12;
inline constexpr double notchCurlRadius = 15;
inline constexpr double notchCornerRadius = 18;
// A card is its body and, towards the notch, a tail at the body's middle (shifted by the tail offset).
inline constexpr double cardBodyWidth = 226;
inline constexpr QSizeF cardTail{24, 28};
inline constexpr double cardCornerRadius = 16;
// The outlines are stroked 2 points wide, half of it outside the shape.
inline constexpr double outlineWidth = 2;
// One row of the activity card.
inline constexpr double activitySlotHeight = 34;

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
// The detail card of `cell` beside the open notch, at its height.
QRectF detailCardRect(SidebarDockSide edge, ZavikSidebarDetailCell cell);
// The rows the activity card reserves room for, whatever the feed holds: one to three.
int activitySlots(int rows);
// The activity card's frame for a feed of `rows` rows.
QRectF activityRect(SidebarDockSide edge, int rows);
// How far a detail card's tail sits below its middle: level with its ring cell, clear of the rounded corners.
double detailCardTailOffset(ZavikSidebarDetailCell cell);
// How far the activity card's tail sits below its middle: level with the collapsed notch's middle.
double activityTailOffset(SidebarDockSide edge, int rows);

// What the window draws, outlines included, for the parts a window without a compositor is cut to: the
// notch, and a card (body and tail) in its frame.
QPainterPath notchOutline(SidebarDockSide edge, bool isOpen);
QPainterPath cardOutline(SidebarDockSide edge, const QRectF &frame, double tailOffset);

} // namespace EdgeGeometry

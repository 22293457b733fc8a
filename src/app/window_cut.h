#pragma once

#include <QPainterPath>
#include <QRegion>

// Windows whose outline is no rectangle: the sidebar's notch and cards, the quick panel's rounded card. On
// X11 without a compositing manager their see-through pixels show black, so there they are cut to what
// they draw; elsewhere they keep their whole bounds and the transparency does the rest.
namespace WindowCut {

// Whether a window shown now must be cut. Asked at each showing, not at each shape: a compositing manager
// may have started or stopped meanwhile.
bool isNeeded();
// The pixels a shape covers, in the shape's coordinates.
QRegion regionOf(const QPainterPath &shape);

} // namespace WindowCut

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWindow;

// Placement of the floating review panel for what a removed application left behind; the panel itself
// belongs to the clean-up tools, which call this when they show it.
namespace ZavikAppSweepPanelController {

// The panel's top-left corner on a screen whose available area is `available` (top-left origin): its right
// edge 56 from the screen's, but no further right than 120 past the middle, and at least 16 from the left;
// its top 72 below the available top unless the screen is too low, then its bottom 16 above the bottom.
// None without a screen: the panel is centred instead.
std::optional<QPoint> position(std::optional<QRect> available, QSize panel);
// Places the window on the primary screen (else the first one) as above, or centres it.
void position(QWindow &panel);

} // namespace ZavikAppSweepPanelController

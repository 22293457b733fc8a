#pragma once

#include <QPainterPath>
#include <QRegion>
#include <QSize>

class QWindow;

// Windows whose outline is no rectangle: the sidebar's notch and cards, the rounded cards of the quick panel
// and the App Sweep panel. On X11 without a compositing manager their see-through pixels show black, so
// there they are cut to what they draw; elsewhere they keep their whole bounds and the transparency does
// the rest.
namespace WindowCut {

// Whether a window shown now must be cut. Asked at each showing, not at each shape: a compositing manager
// may have started or stopped meanwhile.
bool isNeeded();
// The pixels a shape covers, in the shape's coordinates.
QRegion regionOf(const QPainterPath &shape);
// The pixels of a card that fills `size` and has corners of `cornerRadius`.
QRegion roundedCard(QSize size, qreal cornerRadius);
// Cuts `window` to such a card of `size` where `isCut`, and gives it back its whole bounds elsewhere. Only a
// change is handed on: window systems without shapes warn of any mask, an empty one too.
void cutToRoundedCard(QWindow &window, QSize size, qreal cornerRadius, bool isCut);

} // namespace WindowCut

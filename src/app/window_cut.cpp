#include "app/window_cut.h"

#include "app/x11_window_properties.h"

#include <QWindow>

#include <algorithm>
#include <cmath>

namespace WindowCut {

bool isNeeded()
{
    return X11WindowProperties::connection() && !X11WindowProperties::hasCompositingManager();
}

QRegion regionOf(const QPainterPath &shape)
{
    QRegion region;
    for (const QPolygonF &polygon : shape.toFillPolygons())
        region += QRegion(polygon.toPolygon(), Qt::WindingFill);
    return region;
}

// Row by row, the pixels whose centres lie inside the card: alike at all four corners. The fill of the
// card's outline as a polygon takes one row more at the bottom corners, pixels the card barely touches,
// which show black.
QRegion roundedCard(QSize size, qreal cornerRadius)
{
    const qreal radius = std::clamp(cornerRadius, 0.0, std::min(size.width(), size.height()) / 2.0);
    QRegion region;
    for (int y = 0; y < size.height(); ++y) {
        const qreal centre = y + 0.5;
        const qreal intoCorner = std::max({radius - centre, centre - (size.height() - radius), 0.0});
        const qreal inset = radius - std::sqrt(std::max(radius * radius - intoCorner * intoCorner, 0.0));
        const int left = int(std::ceil(inset - 0.5));
        if (size.width() > 2 * left) region += QRect(left, y, size.width() - 2 * left, 1);
    }
    return region;
}

void cutToRoundedCard(QWindow &window, QSize size, qreal cornerRadius, bool isCut)
{
    const QRegion outline = isCut ? roundedCard(size, cornerRadius) : QRegion();
    if (outline != window.mask()) window.setMask(outline);
}

} // namespace WindowCut

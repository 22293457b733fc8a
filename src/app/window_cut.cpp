#include "app/window_cut.h"

#include "app/x11_window_properties.h"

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

} // namespace WindowCut

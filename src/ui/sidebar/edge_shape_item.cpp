/*
 * Builds one outline path from the item's current size and properties, then strokes and fills it.
 * A property change schedules a repaint through changed().
 */
#include "ui/sidebar/edge_shape_item.h"

#include "app/edge_shapes.h"

#include <QPainter>

EdgeShapeItem::EdgeShapeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &EdgeShapeItem::changed, this, [this] { update(); });
}

void EdgeShapeItem::paint(QPainter *painter)
{
    const QRectF bounds(0, 0, width(), height());
    // The tail takes the negated edge flag and the notch a dock side, so the one leftEdge property
    // mirrors both shapes.
    const QPainterPath path = m_isTail ? EdgeCardTail{!m_leftEdge, m_offsetY}.path(bounds)
                                       : EdgeNotchShape{m_leftEdge ? SidebarDockSide::left : SidebarDockSide::right,
                                                        m_curlRadius, m_cornerRadius}
                                             .path(bounds);
    painter->setRenderHint(QPainter::Antialiasing);
    // The stroke first, the fill over it: only the outer half of the line shows.
    if (m_strokeWidth > 0 && m_strokeColor.alpha() > 0) painter->strokePath(path, QPen(m_strokeColor, m_strokeWidth));
    // A stroke 2 wide is centred on the path, so 1 of it lies inside and is covered wherever the
    // fill is opaque.
    painter->fillPath(path, m_fillColor);
}

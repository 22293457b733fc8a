#include "ui/kit/kit_geometry.h"

#include <algorithm>

namespace {
constexpr qreal pillWidth = 5;
constexpr qreal verticalInset = 4;
} // namespace

std::optional<QRectF> scrollerPill(const QRectF &part)
{
    const qreal width = std::min(part.width(), pillWidth);
    const qreal height = part.height() - 2 * verticalInset;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return QRectF(part.center().x() - width / 2, part.top() + verticalInset, width, height);
}

QRectF KitGeometry::scrollerPill(const QRectF &part) const
{
    return ::scrollerPill(part).value_or(QRectF());
}

/*
 * Builds the closed paths of the notch and of a card's tail. The notch is drawn once, for the
 * right edge, with radii first cut down to fit its rectangle, then mirrored if needed and moved
 * into place; the tail picks its base and tip sides directly.
 */
#include "app/edge_shapes.h"

#include <QTransform>

#include <algorithm>

EdgeNotchShape::Radii EdgeNotchShape::effectiveRadii(double width, double height, double curl, double corner)
{
    // The order matters: each radius is bounded by what the earlier one left, so curl + corner
    // fits the width and twice their sum the height. For 20 × 40 with curl 15 and corner 18, k1 is
    // 10, c is 10 and k stays 10.
    const double k1 = std::max(0.0, std::min(width / 2, corner));
    const double c = std::max(0.0, std::min(width - k1, std::min(height / 2, curl)));
    const double k = std::max(0.0, std::min((height - 2 * c) / 2, k1));
    return {c, k};
}

// Qt's arcTo measures angles counter-clockwise on screen (y down), so a y-down angle a is -a here.
QPainterPath EdgeNotchShape::canonicalPath(const QRectF &r, double curl, double corner)
{
    const auto [c, k] = effectiveRadii(r.width(), r.height(), curl, corner);
    const double top = r.top() + c, bottom = r.bottom() - c;
    const auto arc = [](QPainterPath &path, QPointF centre, double radius, double from, double to) {
        path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), -from, -(to - from));
    };
    // Runs from the top right corner round the left side to the bottom right; closing it draws the
    // straight side on the screen edge.
    QPainterPath path(QPointF(r.right(), r.top()));
    if (c > 0) arc(path, {r.right() - c, r.top()}, c, 0, 90);
    path.lineTo(r.left() + k, top);
    arc(path, {r.left() + k, top + k}, k, 270, 180);
    path.lineTo(r.left(), bottom - k);
    arc(path, {r.left() + k, bottom - k}, k, 180, 90);
    path.lineTo(r.right() - c, bottom);
    if (c > 0) arc(path, {r.right() - c, r.bottom()}, c, 270, 360);
    path.closeSubpath();
    return path;
}

QPainterPath EdgeNotchShape::path(const QRectF &rect) const
{
    const QRectF local(0, 0, rect.width(), rect.height());
    QPainterPath outline = canonicalPath(local, curlRadius, cornerRadius);
    // Maps x to width - x, which keeps the shape in its rectangle only while that starts at 0;
    // hence the translation comes last.
    if (edge == SidebarDockSide::left) outline = QTransform(-1, 0, 0, 1, rect.width(), 0).map(outline);
    return outline.translated(rect.topLeft());
}

QPainterPath EdgeCardTail::path(const QRectF &rect) const
{
    const QRectF r = rect.translated(0, offsetY);
    const double w = r.width(), h = r.height(), inset = 0.42 * w;
    const double base = pointsRight ? r.left() : r.right();
    const double tip = pointsRight ? r.right() : r.left();
    const double inner = pointsRight ? r.right() - inset : r.left() + inset;
    const double mid = r.center().y();
    QPainterPath path(QPointF(base, r.top()));
    // The first control point lies straight below the base corner, so the curve leaves along the
    // card's side without a kink there.
    path.cubicTo(QPointF(base, r.top() + h / 4), QPointF(inner, mid - 0.12 * h), QPointF(tip, mid));
    path.cubicTo(QPointF(inner, mid + 0.12 * h), QPointF(base, r.bottom() - h / 4), QPointF(base, r.bottom()));
    path.closeSubpath();
    return path;
}

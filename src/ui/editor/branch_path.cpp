/*
 * Builds a connector as a start point and a list of line and quad segments, which svg() and
 * painterPath() both walk, so the text and the drawn form follow the same geometry.
 */
#include "ui/editor/branch_path.h"

#include <algorithm>
#include <cmath>

BranchPath BranchPath::between(const QRectF &pill, const QRectF &target)
{
    const QPointF start = pill.center();
    const QPointF end(target.left(), target.center().y());
    BranchPath path{start, {}};
    const qreal dy = end.y() - start.y();
    // With less than one unit of height difference the elbows are left out and only the closing
    // line remains.
    if (std::abs(dy) >= 1) {
        // Rows close to the pill still get a trunk a little way out, so the elbows never fold back.
        const qreal reach = std::max(end.x() - start.x(), 18.0);
        const qreal trunk = start.x() + 0.54 * reach;
        // The radius stays below a quarter of the height, so the two elbows cannot meet on the
        // trunk. From (0,0) to (100,40): reach is 100, trunk 54 and radius min(9.6, 22, 8) = 8, so
        // the line runs to (46,0), bends to (54,8), drops to (54,32), bends to (62,40) and ends at
        // (100,40).
        const qreal radius = std::min({0.24 * std::abs(dy), 0.22 * reach, 8.0});
        const qreal signedRadius = dy > 0 ? radius : -radius;
        path.segments = {
            {BranchSegment::Kind::line, {}, {trunk - radius, start.y()}},
            {BranchSegment::Kind::quad, {trunk, start.y()}, {trunk, start.y() + signedRadius}},
            {BranchSegment::Kind::line, {}, {trunk, end.y() - signedRadius}},
            {BranchSegment::Kind::quad, {trunk, end.y()}, {trunk + radius, end.y()}},
        };
    }
    path.segments.append({BranchSegment::Kind::line, {}, end});
    return path;
}

QString BranchPath::svg() const
{
    const auto number = [](qreal value) { return QString::number(value, 'f', 2); };
    const auto point = [&](const QPointF &p) { return number(p.x()) + QLatin1Char(' ') + number(p.y()); };
    QString data = QStringLiteral("M ") + point(start);
    for (const BranchSegment &segment : segments)
        data += segment.kind == BranchSegment::Kind::line
                    ? QStringLiteral(" L ") + point(segment.end)
                    : QStringLiteral(" Q ") + point(segment.control) + QLatin1Char(' ') + point(segment.end);
    return data;
}

QPainterPath BranchPath::painterPath() const
{
    QPainterPath drawn(start);
    for (const BranchSegment &segment : segments) {
        if (segment.kind == BranchSegment::Kind::line) drawn.lineTo(segment.end);
        else drawn.quadTo(segment.control, segment.end);
    }
    return drawn;
}

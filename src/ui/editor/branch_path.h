#pragma once

// The connector from a branch's relation pill to one of its rows: a straight line when the row sits level
// with the pill, else a line along the pill's middle, a rounded elbow onto a vertical trunk, and a second
// elbow onto the row's leading edge. Rectangles are in one coordinate space.

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

struct BranchSegment {
    enum class Kind { line, quad };
    Kind kind = Kind::line;
    QPointF control; // quads only
    QPointF end;
    bool operator==(const BranchSegment &) const = default;
};

struct BranchPath {
    QPointF start;
    QList<BranchSegment> segments;
    bool operator==(const BranchPath &) const = default;

    static BranchPath between(const QRectF &pill, const QRectF &target);
    // The path as SVG path data ("M … L … Q …"), for a ShapePath.
    QString svg() const;
    QPainterPath painterPath() const;
};

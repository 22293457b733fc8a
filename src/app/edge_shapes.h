#pragma once

#include "model/observable_cases.h"

#include <QPainterPath>
#include <QRectF>

// The notch that hugs the screen edge: rounded on the side away from the edge, flaring into the edge with
// two concave curls. Drawn for the right edge and mirrored for the left.
struct EdgeNotchShape {
    SidebarDockSide edge = SidebarDockSide::right;
    double curlRadius = 15;
    double cornerRadius = 18;

    QPainterPath path(const QRectF &rect) const;

    // The radii the outline uses in a w × h rectangle: corner reduced to half the width, curl to what is
    // left and to half the height, corner again to what the curls leave; negatives act as 0.
    struct Radii {
        double curl = 0;
        double corner = 0;
    };
    static Radii effectiveRadii(double width, double height, double curl, double corner);
    static QPainterPath canonicalPath(const QRectF &rect, double curl, double corner);
};

// The tail joining a card to the notch: a rounded arrowhead whose base touches the card and whose tip
// touches the opposite side at mid-height.
struct EdgeCardTail {
    bool pointsRight = true;
    double offsetY = 0;

    QPainterPath path(const QRectF &rect) const;
};

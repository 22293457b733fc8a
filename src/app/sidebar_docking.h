#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// Where a let-go sidebar comes to rest. Works in y-up numbers (a rectangle's minY is its bottom edge), the
// way the docking rule is stated; the controller converts Qt's y-down frames around it.
namespace SidebarDocking {

// Rectangle edges in y-up terms.
struct UpRect {
    double minX = 0, minY = 0, width = 0, height = 0;
    double maxY() const { return minY + height; }
    double midY() const { return minY + height / 2; }
};

// The bottom edge at which a panel of `height` whose bottom edge was let go at `y` rests in `screenVisible`:
// kept 8 points inside it and snapped to the top, middle or bottom anchor within 28 points.
double anchoredY(double y, double height, const UpRect &screenVisible);
// The lowest and highest bottom edges (y-up) a panel of `height` may take, a margin inside the screen.
std::pair<double, double> bottomEdgeRange(const UpRect &screenVisible, double height);

// A y-down Qt rectangle (global coordinates) in y-up terms, and a y-up bottom edge back to a y-down top.
UpRect upRect(const QRectF &rect);
double topFromBottomEdge(double upBottomEdge, double height);
double bottomEdgeFromTop(double top, double height);

} // namespace SidebarDocking

// What a drop on the sidebar whitelists: folders, a file's containing folder, never the root folder.
namespace SidebarDropNormalizer {

// File URLs of folders in first-seen order, without repeats; anything unusable is left out.
QList<QUrl> normalize(const QList<QUrl> &urls);
// The folder that stands for one URL: itself, or a file's folder; none when it cannot be read or a file
// lies directly in the root folder. A link counts as a file, so its own folder is taken.
std::optional<QUrl> directory(const QUrl &url);
// The path without trailing slashes; "/" stays.
QString cleanedPath(const QUrl &url);
// Whether something is at the path and is a folder (not following a link); none when nothing is there.
std::optional<bool> isDirectory(const QString &path);

} // namespace SidebarDropNormalizer

/*
 * Computes where a released panel rests and which folders a drop stands for. Docking clamps the
 * bottom edge into the screen's range, then snaps it to a near anchor. Dropping maps each URL to a
 * folder through `directory`, and `normalize` removes repeats by cleaned path.
 */
#include "app/sidebar_docking.h"

#include "model/standardized_path.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace SidebarDocking {

namespace {
constexpr double margin = 8;
constexpr double anchorInset = 16;
constexpr double snapDistance = 28;
} // namespace

std::pair<double, double> bottomEdgeRange(const UpRect &screenVisible, double height)
{
    const double lo = screenVisible.minY + margin;
    // A panel too tall for the screen would put the top limit under the bottom one; both then
    // become `lo`.
    return {lo, std::max(screenVisible.maxY() - height - margin, lo)};
}

double anchoredY(double y, double height, const UpRect &screenVisible)
{
    const auto [lo, hi] = bottomEdgeRange(screenVisible, height);
    const double c = std::min(std::max(y, lo), hi);
    // For a screen from 0 to 1000 and a height of 200 the anchors are 784, 400 and 16: 770 snaps
    // to 784, while 700 is 84 away and stays.
    const double anchors[] = {screenVisible.maxY() - height - anchorInset, screenVisible.midY() - height / 2,
                              screenVisible.minY + anchorInset};
    double best = anchors[0];
    // Strictly nearer only: on a tie the earlier anchor (top, then middle) keeps its place.
    for (const double anchor : anchors)
        if (std::abs(anchor - c) < std::abs(best - c)) best = anchor;
    // Clamped again because on a short screen an anchor can lie outside the range.
    if (std::abs(best - c) <= snapDistance) return std::min(std::max(best, lo), hi);
    return c;
}

UpRect upRect(const QRectF &rect)
{
    // Negating y flips the axis: top 100 with height 50 gives minY -150 and maxY -100.
    return {rect.x(), -(rect.y() + rect.height()), rect.width(), rect.height()};
}

double topFromBottomEdge(double upBottomEdge, double height)
{
    return -upBottomEdge - height;
}

double bottomEdgeFromTop(double top, double height)
{
    return -(top + height);
}

} // namespace SidebarDocking

namespace SidebarDropNormalizer {

std::optional<bool> isDirectory(const QString &path)
{
    struct stat status {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &status) != 0) return std::nullopt;
    return S_ISDIR(status.st_mode);
}

QString cleanedPath(const QUrl &url)
{
    QString path = url.path();
    while (path.size() >= 2 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

std::optional<QUrl> directory(const QUrl &url)
{
    const QUrl standardized = zavik::standardizedFileURL(url);
    const std::optional<bool> folder = isDirectory(standardized.toLocalFile());
    if (!folder) return std::nullopt;
    if (*folder) return standardized;
    // Removing the file name leaves "/a/" from "/a/b.txt", cleaned to "/a"; "/b.txt" leaves the
    // root and is refused.
    const QString parent = cleanedPath(standardized.adjusted(QUrl::RemoveFilename));
    if (parent.isEmpty() || parent == u"/") return std::nullopt;
    return QUrl::fromLocalFile(parent);
}

QList<QUrl> normalize(const QList<QUrl> &urls)
{
    QSet<QString> seen;
    QList<QUrl> folders;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile()) continue;
        const std::optional<QUrl> folder = directory(url);
        if (!folder) continue;
        const QString path = cleanedPath(*folder);
        // `directory` hands back the root folder when it is dropped itself, so it is refused here.
        if (path == u"/" || seen.contains(path)) continue;
        seen.insert(path);
        folders.append(QUrl::fromLocalFile(path));
    }
    return folders;
}

} // namespace SidebarDropNormalizer

#include "ui/kit/kit_geometry.h"

#include <QFontMetricsF>

#include <algorithm>

using namespace Qt::StringLiterals;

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

QString elidedFolders(const QString &folders, const QFontMetricsF &metrics, qreal width)
{
    if (metrics.horizontalAdvance(folders) <= width)
        return folders;
    // The separators a cut may start at: never the last one, which only ends the innermost folder.
    const qsizetype last = folders.endsWith(u'/') ? folders.size() - 1 : folders.size();
    qsizetype innermost = 0;
    for (qsizetype at = folders.indexOf(u'/', 1); at >= 0 && at < last; at = folders.indexOf(u'/', at + 1)) {
        const QString cut = u"\u2026"_s + folders.mid(at);
        if (metrics.horizontalAdvance(cut) <= width)
            return cut;
        innermost = at;
    }
    return innermost > 0 ? u"\u2026"_s + folders.mid(innermost) : folders;
}

QString KitGeometry::elidedFolders(const QString &folders, const QFont &font, qreal width) const
{
    // A text item lays a line out a pixel wider than the line's advance.
    return ::elidedFolders(folders, QFontMetricsF(font), width - 1);
}

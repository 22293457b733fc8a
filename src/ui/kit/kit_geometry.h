#pragma once

#include <QFont>
#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The overlay scroller's capsule inside a knob or track rectangle: at most 5 wide, centred, 4 in
// from both ends; nothing when that leaves no width or height.
std::optional<QRectF> scrollerPill(const QRectF &part);

class QFontMetricsF;

// A path's folders ("/home/u/Downloads/Images/") cut at their start to fit `width`: whole folders after "…",
// never part of a folder's name. The innermost folder stays even where it alone does not fit.
QString elidedFolders(const QString &folders, const QFontMetricsF &metrics, qreal width);

// Geometry the kit's QML components take from here rather than compute in a binding.
class KitGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr qreal scrollerWidth = 9;

    using QObject::QObject;
    // The capsule for a part rectangle; an empty rectangle when none is drawn.
    Q_INVOKABLE QRectF scrollerPill(const QRectF &part) const;
    Q_INVOKABLE QString elidedFolders(const QString &folders, const QFont &font, qreal width) const;
};

/*
 * Draws a named SVG symbol in a single colour as a centred square inside a Qt Quick item. The
 * setters store a value and ask for a repaint; paint then works out the size in device pixels and
 * has render rasterise the SVG anew, so no image is kept between paints.
 */
#include "ui/symbol_image.h"

#include "ui/symbol_table.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

SymbolImage::SymbolImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(16, 16);
}

void SymbolImage::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    // An unknown name is still stored and announced; render then returns a null image and the item
    // stays blank.
    if (!name.isEmpty() && !symbolResource(name))
        qWarning("No symbol named \"%s\"", qPrintable(name));
    update();
    Q_EMIT nameChanged();
}

void SymbolImage::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

QImage SymbolImage::render(const QString &name, const QColor &color, QSize pixelSize)
{
    const auto resource = symbolResource(name);
    if (!resource || pixelSize.isEmpty())
        return {};
    QSvgRenderer renderer(*resource);
    if (!renderer.isValid())
        return {};
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixelSize)));
    // The icons draw in one colour; keep their coverage and paint it in ours.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

void SymbolImage::paint(QPainter *painter)
{
    // Rendering in device pixels keeps the symbol sharp: a 16-unit side at ratio 1.5 gives a 24×24
    // image.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const qreal side = std::min(width(), height());
    const QSize pixels(qRound(side * ratio), qRound(side * ratio));
    QImage image = render(m_name, m_color, pixels);
    if (image.isNull())
        return;
    // Without the ratio, drawImage would take those 24 pixels as 24 units and draw past the item's
    // edges.
    image.setDevicePixelRatio(ratio);
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    painter->drawImage(origin, image);
}

#include "ui/kit/symbol_image.h"

#include "ui/kit/symbol_table.h"

#include <QCache>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace {

// Symbols drawn before, by name, colour and pixel size. A list shows the same few symbols in every row,
// and reading and drawing the SVG again for each row that scrolls in costs more than the row's texts.
// Windows on a threaded render loop draw on their own threads, hence the lock.
struct DrawnSymbols {
    QMutex lock;
    QCache<QString, QImage> images{2048}; // in KiB
};

DrawnSymbols &drawnSymbols()
{
    static DrawnSymbols symbols;
    return symbols;
}

QString drawnSymbolKey(const QString &name, const QColor &color, QSize pixelSize)
{
    return QStringLiteral("%1|%2|%3x%4").arg(name).arg(color.rgba64(), 0, 16).arg(pixelSize.width()).arg(pixelSize.height());
}

} // namespace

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
    if (pixelSize.isEmpty())
        return {};
    const QString key = drawnSymbolKey(name, color, pixelSize);
    DrawnSymbols &drawn = drawnSymbols();
    {
        const QMutexLocker locked(&drawn.lock);
        if (const QImage *image = drawn.images.object(key))
            return *image;
    }
    QImage image = draw(name, color, pixelSize);
    if (!image.isNull()) {
        const QMutexLocker locked(&drawn.lock);
        drawn.images.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    }
    return image;
}

QImage SymbolImage::draw(const QString &name, const QColor &color, QSize pixelSize)
{
    const auto resource = symbolResource(name);
    if (!resource)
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
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const qreal side = std::min(width(), height());
    const QSize pixels(qRound(side * ratio), qRound(side * ratio));
    QImage image = render(m_name, m_color, pixels);
    if (image.isNull())
        return;
    image.setDevicePixelRatio(ratio);
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    painter->drawImage(origin, image);
}

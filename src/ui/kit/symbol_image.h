#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A system symbol by name, drawn from its bundled SVG in one colour at the window's pixel density.
// An unknown name warns and draws nothing.
class SymbolImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit SymbolImage(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

    // The symbol drawn into an image of `pixelSize` pixels; a null image for an unknown name.
    static QImage render(const QString &name, const QColor &color, QSize pixelSize);

Q_SIGNALS:
    void nameChanged();
    void colorChanged();

private:
    static QImage draw(const QString &name, const QColor &color, QSize pixelSize);

    QString m_name;
    QColor m_color = Qt::black;
};

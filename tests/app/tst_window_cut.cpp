// The cut of a window drawn as one rounded card: exactly the pixels whose centres the card covers, so that
// no corner keeps a pixel the card barely touches (it would show black without a compositing manager).

#include "app/window_cut.h"

#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Whether a point lies inside a card of `size` with corners of `radius`, by the distance to the nearest
// corner's centre.
bool inCard(QPointF point, QSize size, qreal radius)
{
    const qreal cx = std::clamp(point.x(), radius, size.width() - radius);
    const qreal cy = std::clamp(point.y(), radius, size.height() - radius);
    return std::hypot(point.x() - cx, point.y() - cy) <= radius;
}

} // namespace

class TestWindowCut : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundedCardTakesThePixelsItCovers_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("drawnRadius");
        QTest::newRow("App Sweep panel") << QSize(400, 420) << 18.0 << 18.0;
        QTest::newRow("quick panel") << QSize(306, 525) << 14.0 << 14.0;
        QTest::newRow("odd sides, radius between pixels") << QSize(51, 33) << 9.5 << 9.5;
        QTest::newRow("square corners") << QSize(40, 30) << 0.0 << 0.0;
        QTest::newRow("radius beyond half the height: a stadium") << QSize(80, 20) << 30.0 << 10.0;
    }

    void roundedCardTakesThePixelsItCovers()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, radius);
        QFETCH(qreal, drawnRadius);
        const QRegion cut = WindowCut::roundedCard(size, radius);
        QStringList wrong;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (cut.contains(QPoint(x, y)) != inCard(QPointF(x + 0.5, y + 0.5), size, drawnRadius))
                    wrong.append(QStringLiteral("%1,%2").arg(x).arg(y));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TestWindowCut)
#include "tst_window_cut.moc"

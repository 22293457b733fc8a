/*
 * Checks that loading a picture as gray pixels respects a limit on decoded pixels. Each row
 * describes an image that the test draws, saves in the given format and loads again with that
 * row's limit. Depending on format and size, the picture is refused, scaled down or returned at
 * full size.
 */
#include "platform/gray_raster.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace zavik;
using namespace Qt::StringLiterals;

class TestGrayRaster : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void staysWithinTheDecodedLimit_data();
    void staysWithinTheDecodedLimit();
};

void TestGrayRaster::staysWithinTheDecodedLimit_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<qint64>("decodedLimit");
    QTest::addColumn<QSize>("decoded"); // an invalid size: not read at all
    QTest::addColumn<bool>("darkCorner");

    // One bit per pixel and almost all white: a few kilobytes on disk, 400 MB once decoded at 32 bits.
    QTest::newRow("100 megapixel PNG is not read")
        << u"png"_s << QSize(10'000, 10'000) << false << RasterLimits().maximumDecodedPixels << QSize() << true;
    // A million pixels against a limit of 250,000: halving both sides gives 1,000 x 250, which
    // meets the limit exactly.
    QTest::newRow("JPEG scaled while decoding, proportions kept")
        << u"jpg"_s << QSize(2'000, 500) << false << qint64(250'000) << QSize(1'000, 250) << true;
    QTest::newRow("format that cannot scale while decoding is not read")
        << u"bmp"_s << QSize(1'000, 1'000) << false << qint64(250'000) << QSize() << true;
    QTest::newRow("within the limit as it is")
        << u"png"_s << QSize(300, 200) << false << qint64(250'000) << QSize(300, 200) << true;
    QTest::newRow("transparent areas on white")
        << u"png"_s << QSize(64, 32) << true << qint64(250'000) << QSize(64, 32) << false;
}

void TestGrayRaster::staysWithinTheDecodedLimit()
{
    QFETCH(QString, format);
    QFETCH(QSize, size);
    QFETCH(bool, transparent);
    QFETCH(qint64, decodedLimit);
    QFETCH(QSize, decoded);
    QFETCH(bool, darkCorner);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"image."_s + format);
    {
        // At one bit per pixel even the 10,000 x 10,000 source takes only about 12.5 MB to draw.
        QImage image(size, transparent ? QImage::Format_ARGB32 : QImage::Format_Mono);
        if (transparent) {
            // Transparent pixels have black as their colour, so the corner would count as dark if
            // alpha were simply dropped.
            image.fill(Qt::transparent);
        } else {
            image.setColorCount(2);
            image.setColor(0, qRgb(0, 0, 0));
            image.setColor(1, qRgb(255, 255, 255));
            // For an indexed image this is a colour table index, not a colour.
            image.fill(1); // white
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    image.setPixel(x, y, 0); // a black mark in the corner
        }
        QVERIFY(image.save(path, format.toLatin1().constData()));
    }

    const auto raster = loadGrayRaster(path, RasterLimits{RasterLimits().maximumImagePixels, decodedLimit});
    if (!decoded.isValid()) {
        QVERIFY(!raster);
        return;
    }
    QVERIFY(raster);
    QCOMPARE(QSize(raster->width, raster->height), decoded);
    // One element per pixel, with no padding at the row ends.
    QCOMPARE(raster->pixels.size(), qsizetype(decoded.width()) * decoded.height());
    QCOMPARE(uchar(raster->pixels.at(0)) < 128, darkCorner);
}

QTEST_GUILESS_MAIN(TestGrayRaster)
#include "tst_gray_raster.moc"

#include "platform/gray_raster.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <leptonica/allheaders.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace zavik {

namespace {

void silenceLeptonica()
{
    static std::once_flag once;
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

struct PixDeleter {
    void operator()(PIX *pix) const { pixDestroy(&pix); }
};
using PixPointer = std::unique_ptr<PIX, PixDeleter>;

GrayRaster emptyRaster(int width, int height, int resolution)
{
    GrayRaster raster;
    raster.width = width;
    raster.height = height;
    raster.resolution = resolution;
    raster.pixels.resize(qsizetype(width) * height);
    return raster;
}

// At most `maximumPixels`, the proportions kept.
QSize fittedSize(QSize size, qint64 maximumPixels)
{
    const double factor = std::sqrt(double(maximumPixels) / (double(size.width()) * size.height()));
    return QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor)));
}

GrayRaster rasterFromImage(const QImage &decoded, int resolution)
{
    GrayRaster raster = emptyRaster(decoded.width(), decoded.height(), resolution);
    if (!decoded.hasAlphaChannel()) {
        const QImage gray = decoded.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < raster.height; ++y)
            std::memcpy(raster.pixels.data() + qsizetype(y) * raster.width, gray.constScanLine(y),
                        size_t(raster.width));
        return raster;
    }
    const QImage image = decoded.convertToFormat(QImage::Format_ARGB32);
    const auto onWhite = [](int channel, int alpha) { return (channel * alpha + 255 * (255 - alpha)) / 255; };
    for (int y = 0; y < raster.height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        char *target = raster.pixels.data() + qsizetype(y) * raster.width;
        for (int x = 0; x < raster.width; ++x) {
            const int alpha = qAlpha(line[x]);
            target[x] = char(qGray(onWhite(qRed(line[x]), alpha), onWhite(qGreen(line[x]), alpha),
                                   onWhite(qBlue(line[x]), alpha)));
        }
    }
    return raster;
}

// Formats the image reader does not know (TIFF here) go through leptonica, which cannot scale while
// decoding: only images already within the decoded limit.
std::optional<GrayRaster> leptonicaRaster(const QString &path, const RasterLimits &limits)
{
    silenceLeptonica();
    const QByteArray name = QFile::encodeName(path);
    l_int32 format = 0, width = 0, height = 0, bitsPerSample = 0, samplesPerPixel = 0, hasColormap = 0;
    if (pixReadHeader(name.constData(), &format, &width, &height, &bitsPerSample, &samplesPerPixel, &hasColormap) != 0)
        return std::nullopt;
    if (width <= 0 || height <= 0 || qint64(width) * height > limits.maximumDecodedPixels) return std::nullopt;
    PixPointer pix(pixRead(name.constData()));
    if (!pix) return std::nullopt;
    if (pixGetDepth(pix.get()) == 32 && pixGetSpp(pix.get()) == 4)
        pix.reset(pixAlphaBlendUniform(pix.get(), 0xffffff00));
    if (!pix) return std::nullopt;
    PixPointer gray(pixConvertTo8(pix.get(), 0));
    if (!gray) return std::nullopt;
    GrayRaster raster = emptyRaster(int(pixGetWidth(gray.get())), int(pixGetHeight(gray.get())),
                                    int(pixGetXRes(gray.get())));
    const l_uint32 *data = pixGetData(gray.get());
    const l_int32 wordsPerLine = pixGetWpl(gray.get());
    for (int y = 0; y < raster.height; ++y) {
        const l_uint32 *line = data + qsizetype(y) * wordsPerLine;
        char *target = raster.pixels.data() + qsizetype(y) * raster.width;
        for (int x = 0; x < raster.width; ++x)
            target[x] = static_cast<char>(GET_DATA_BYTE(line, x));
    }
    return raster;
}

} // namespace

std::optional<GrayRaster> loadGrayRaster(const QString &path, const RasterLimits &limits)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return leptonicaRaster(path, limits);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return leptonicaRaster(path, limits);
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > limits.maximumImagePixels) return std::nullopt;
    QSize target = size;
    if (pixels > limits.maximumDecodedPixels) {
        // Only JPEG really decodes at a reduced size. The other readers that accept a scaled size
        // (PNG among them) decode the whole image first, at up to 32 bits a pixel, and scale it after.
        if (reader.format() != "jpeg") return std::nullopt;
        target = fittedSize(size, limits.maximumDecodedPixels);
        reader.setScaledSize(target);
    }
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // Text keeps its size in inches when the image is scaled, so its resolution scales along.
    const double inches = double(size.width()) / (image.dotsPerMeterX() * 0.0254);
    const int resolution = image.dotsPerMeterX() > 0 ? int(std::lround(image.width() / inches)) : 0;
    return rasterFromImage(image, resolution);
}

} // namespace zavik

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zavik {

// An 8-bit grey image, rows packed without padding: what text recognition reads.
struct GrayRaster {
    int width = 0;
    int height = 0;
    QByteArray pixels;  // width * height bytes
    int resolution = 0; // pixels per inch, 0 when unknown

    bool isEmpty() const { return width <= 0 || height <= 0 || pixels.size() < qsizetype(width) * height; }
};

struct RasterLimits {
    qint64 maximumImagePixels = 100'000'000;  // an image whose header announces more is not read at all
    qint64 maximumDecodedPixels = 25'000'000; // a larger image is scaled down to this while it is decoded
};

// Decodes an image file into a grey raster, transparent areas on white. The size is read from the
// header first: an image beyond `maximumDecodedPixels` is scaled down while decoding where its format
// allows that (JPEG) and not read otherwise, so a small file that decodes to gigabytes never does.
// Nothing when the file cannot be decoded or is beyond the limits.
std::optional<GrayRaster> loadGrayRaster(const QString &path, const RasterLimits &limits = {});

} // namespace zavik

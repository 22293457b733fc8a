#pragma once

#include <QByteArray>

namespace zavik {

// An 8-bit grey image, rows packed without padding: what text recognition reads.
struct GrayRaster {
    int width = 0;
    int height = 0;
    QByteArray pixels;  // width * height bytes
    int resolution = 0; // pixels per inch, 0 when unknown

    bool isEmpty() const { return width <= 0 || height <= 0 || pixels.size() < qsizetype(width) * height; }
};

} // namespace zavik

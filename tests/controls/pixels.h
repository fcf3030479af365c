// Reading rendered displays back from their images.
#pragma once

#include <QImage>

#include "controls/ledtypes.h"

// The colour of one pixel as 0x00BBGGRR, or 0xFFFFFFFF outside the image.
inline TColor colourAt(const QImage& image, int x, int y) {
    if (!image.valid(x, y)) return 0xFFFFFFFF;
    const QRgb p = image.pixel(x, y);
    return TColor(qRed(p)) | TColor(qGreen(p)) << 8 | TColor(qBlue(p)) << 16;
}

// Property values for the display fuzzers: mostly the small values a window uses, often
// the extremes of the type, since a caller may set any value.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <QImage>
#include <cstdint>
#include <limits>

#include "support.h"

namespace fuzzsupport {

inline int anyInt(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return in.ConsumeIntegral<int>();
        case 1:
            return in.PickValueInArray({std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max(), -1, 0, 4096, 4097, 255,
                                        256});
        default:
            return in.ConsumeIntegralInRange(-8, 64);
    }
}

// The desktop scales the tester meets, and a few more.
inline double anyRatio(FuzzedDataProvider& in) {
    return in.PickValueInArray({1.0, 1.25, 1.5, 1.75, 2.0, 3.0, 0.5, 100.0});
}

// A repaint at the ratio fills an image of the control's size in device pixels, unless
// there is nothing to draw on.
inline void checkPicture(const QImage& image, int w, int h, double ratio) {
    if (image.isNull()) {
        check(w <= 0 || h <= 0, "a repaint with room to draw is abandoned");
        return;
    }
    check(image.width() >= w && image.height() >= h, "the picture covers the control");
    check(image.devicePixelRatio() >= 1.0 || ratio < 1.0, "the picture keeps its ratio");
}

}  // namespace fuzzsupport

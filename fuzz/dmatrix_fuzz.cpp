// Paints a dot-matrix display with any Value and any property values a caller can set,
// at several device pixel ratios: the repaint must end without overflow, fill the control
// and draw the same twice.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "controls/dmatrix.h"
#include "controls_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzsupport::anyInt;
    using fuzzsupport::check;
    FuzzedDataProvider in(data, size);
    TDotMatrix5x7 d;
    const int w = in.ConsumeIntegralInRange(0, 400), h = in.ConsumeIntegralInRange(0, 100);
    d.resize(w, h);
    d.setThickness(anyInt(in));
    d.setHorzSpace(anyInt(in));
    d.setVertSpace(anyInt(in));
    d.setNumberOfDigits(anyInt(in));
    d.setDotMode(TDotMode(anyInt(in)));
    d.setAlignment(TAlignment(anyInt(in)));
    d.setColor(in.ConsumeIntegral<TColor>());
    d.setOnColor(in.ConsumeIntegral<TColor>());
    d.setOffColor(in.ConsumeIntegral<TColor>());
    const double ratio = fuzzsupport::anyRatio(in);
    d.setValue(in.ConsumeRemainingBytesAsString());

    check(d.NumberOfDigits() >= 1 && d.NumberOfDigits() <= kMaxLedCells, "digits in range");
    const QImage image = d.renderAt(ratio);
    fuzzsupport::checkPicture(image, w, h, ratio);
    check(d.renderAt(ratio) == image, "the same picture twice");
    return 0;
}

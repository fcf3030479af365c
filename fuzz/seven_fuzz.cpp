// Paints a seven-segment display with any Value and any property values a caller can set,
// at several device pixel ratios: the repaint must end without overflow, fill the control,
// be abandoned exactly when a numeric Value is not a number, and draw the same twice.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "controls/Seven.h"
#include "controls/floattext.h"
#include "controls_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::startQt();
    setSevenSegmentErrorReport([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzsupport::anyInt;
    using fuzzsupport::check;
    FuzzedDataProvider in(data, size);
    TSevenSegment s;
    const int w = in.ConsumeIntegralInRange(0, 300), h = in.ConsumeIntegralInRange(0, 100);
    s.resize(w, h);
    s.setThickness(anyInt(in));
    s.setSpace(anyInt(in));
    s.setHorzSpace(anyInt(in));
    s.setVertSpace(anyInt(in));
    s.setNumberOfDigits(anyInt(in));
    s.setNumberOfDecimals(anyInt(in));
    s.setShowDecimalPoint(in.ConsumeBool());
    s.setShowPlusMinus(in.ConsumeBool());
    s.setLeadingZeros(in.ConsumeBool());
    s.setValueType(TValueType(anyInt(in)));
    s.setColor(in.ConsumeIntegral<TColor>());
    s.setOnColor(in.ConsumeIntegral<TColor>());
    s.setOffColor(in.ConsumeIntegral<TColor>());
    const double ratio = fuzzsupport::anyRatio(in);
    s.setValue(in.ConsumeRemainingBytesAsString());

    check(s.Thickness() >= 0 && s.Thickness() <= kMaxLedPixels, "Thickness in its range");
    check(s.NumberOfDigits() >= 1 && s.NumberOfDigits() <= kMaxLedCells, "digits in range");
    const QImage image = s.renderAt(ratio);
    const bool number = s.ValueType() == ssAlphaNumeric || floattext::parse(s.Value());
    if (!number) {
        check(image.isNull(), "a Value that is not a number abandons the repaint");
        return 0;
    }
    fuzzsupport::checkPicture(image, w, h, ratio);
    check(s.renderAt(ratio) == image, "the same picture twice");
    return 0;
}

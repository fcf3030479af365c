#include "decode.h"

#include "controls/Seven.h"
#include "format.h"

bool showIfUnticked(ValuePanel& panel) {
    if (panel.ticked()) return false;
    panel.display->setValue(untickedText);
    return true;
}

std::string readingText(const Reading& reading, std::uint8_t first, std::uint8_t second) {
    // The freeze-frame code has no display of its own; it is shown as the marker.
    if (reading.decode == nullptr) return {};
    return formatFixed(reading.decode(first, second), reading.width, reading.decimals);
}

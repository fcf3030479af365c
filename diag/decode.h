// Turning reply bytes into the text of a reading's display.
#pragma once

#include <cstdint>
#include <string>

#include "readings.h"

struct ValuePanel;

// Text of a display that this screen has not written yet, or that the car gave no value for:
// every cell dark.
inline constexpr const char* blankText = "";

// Text shown in the display of a reading whose check box is unticked.
inline constexpr const char* untickedText = "----";

// A reading whose check box is unticked is not asked for, live, in the freeze frame and in
// the demo alike: its display shows untickedText. True when `panel` is unticked.
bool showIfUnticked(ValuePanel& panel);

// The display text of a value reading (kind value or codeCount) from its two data bytes.
std::string readingText(const Reading& reading, std::uint8_t first, std::uint8_t second);

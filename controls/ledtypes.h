// Property types shared by the LED display controls.
#pragma once

#include <QColor>
#include <cstdint>

// Colours are 0x00BBGGRR: red in the low byte, as the tester's colour values are written.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clDarkGray = 0x404040;

inline QColor toQColor(TColor c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

enum TDotMode { dmCircle = 0, dmRectangle = 1 };
enum TValueType { ssNumeric = 0, ssAlphaNumeric = 1 };
enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

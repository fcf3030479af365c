// Property types shared by the LED display controls.
#pragma once

#include <QColor>
#include <algorithm>
#include <cstddef>
#include <cstdint>

// Colours are 0x00BBGGRR: red in the low byte, as the layout's colour values are written.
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

// Held in an int, so that any number a caller casts to them is a value the setters can
// look at and ignore when it names nothing.
enum TDotMode : int { dmCircle = 0, dmRectangle = 1 };
enum TValueType : int { ssNumeric = 0, ssAlphaNumeric = 1 };
enum TAlignment : int { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// The ranges the displays hold their numeric properties to. A setter stores the nearest
// value inside its range, so no sum of sizes can overflow the pixel arithmetic and no
// repaint can take long, whatever a caller sets:
//   Thickness, Space, HorzSpace, VertSpace   0 .. kMaxLedPixels (pixels)
//   NumberOfDigits                           1 .. kMaxLedCells
//   NumberOfDecimals                         -kMaxLedCells .. kMaxLedCells
// A stroke or gap wider than any screen shows nothing more, and 255 cells are more than
// any display of the tester shows.
constexpr int kMaxLedPixels = 4096;
constexpr int kMaxLedCells = 255;

inline int ledPixels(int v) {
    return std::clamp(v, 0, kMaxLedPixels);
}
inline int ledCells(int v) {
    return std::clamp(v, 1, kMaxLedCells);
}

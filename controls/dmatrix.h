// TDotMatrix5x7: a row of 5 x 7 dot-matrix LED character cells.
#pragma once

#include <QPainter>
#include <array>
#include <cstdint>
#include <string>

#include "graphiccontrol.h"
#include "ledtypes.h"

// The built-in font: glyph of code c is the 40-bit number (Font5x7Hi[c] << 8) | Font5x7Lo[c];
// the dot in row r, column c is lit when bit 39 - (5 r + c) is set.
extern const std::array<std::uint32_t, 128> Font5x7Hi;
extern const std::array<std::uint8_t, 128> Font5x7Lo;

// The sizes and NumberOfDigits are held to the ranges of ledtypes.h; a DotMode or an
// Alignment outside its enumeration is ignored. A Thickness larger than the dot pitches is
// drawn at the smaller pitch. Value may be any text: only its first
// NumberOfDigits characters are ever looked at.
class TDotMatrix5x7 : public TGraphicControl {
    Q_OBJECT
    // The published properties, in their published order, so they can be read and set
    // by name as any other property of the control.
    Q_PROPERTY(std::string Value READ Value WRITE setValue)
    Q_PROPERTY(int Thickness READ Thickness WRITE setThickness)
    Q_PROPERTY(TDotMode DotMode READ DotMode WRITE setDotMode)
    Q_PROPERTY(int HorzSpace READ HorzSpace WRITE setHorzSpace)
    Q_PROPERTY(int VertSpace READ VertSpace WRITE setVertSpace)
    Q_PROPERTY(int NumberOfDigits READ NumberOfDigits WRITE setNumberOfDigits)
    Q_PROPERTY(TColor Color READ Color WRITE setColor)
    Q_PROPERTY(TColor OnColor READ OnColor WRITE setOnColor)
    Q_PROPERTY(TColor OffColor READ OffColor WRITE setOffColor)
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE setAlignment)
public:
    explicit TDotMatrix5x7(QWidget* owner = nullptr);

    // Value is a string of 8-bit characters, one per cell.
    const std::string& Value() const { return value_; }
    void setValue(const std::string& v);
    int Thickness() const { return thickness_; }
    void setThickness(int v);
    TDotMode DotMode() const { return dotMode_; }
    void setDotMode(TDotMode v);
    int HorzSpace() const { return horzSpace_; }
    void setHorzSpace(int v);
    int VertSpace() const { return vertSpace_; }
    void setVertSpace(int v);
    int NumberOfDigits() const { return numberOfDigits_; }
    void setNumberOfDigits(int v);  // held to 1..kMaxLedCells
    TColor OnColor() const { return onColor_; }
    void setOnColor(TColor v);
    TColor OffColor() const { return offColor_; }
    void setOffColor(TColor v);
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment v);

protected:
    QImage paintPicture() override;

private:
    // Draws one cell: index is the 1-based position in Value of its character, -1 blank.
    // Of the cell only the left and top are used.
    void DrawChar(int index, QPainter& canvas, const QRect& cell);
    void drawDot(QPainter& canvas, int x, int y) const;
    void layOutDots(int cellWidth, int height);  // the pitches and offsets of the dots
    int dotSize() const;                         // the side of a dot as drawn
    int leadCells(int length) const;             // blank cells before a text shorter than the row

    std::string value_ = "0";
    int thickness_ = 4;
    TDotMode dotMode_ = dmRectangle;
    int horzSpace_ = 4;
    int vertSpace_ = 2;
    int numberOfDigits_ = 12;
    TColor onColor_ = clRed;
    TColor offColor_ = clDarkGray;
    TAlignment alignment_ = taLeftJustify;
    int DotPitchX = 0, DotPitchY = 0, DotOffsetX = 0, DotOffsetY = 0;
};

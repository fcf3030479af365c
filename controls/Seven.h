// TCustomSevenSegment and TSevenSegment: a row of seven-segment LED digits.
#pragma once

#include <QPainter>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "graphiccontrol.h"
#include "ledtypes.h"

// One byte per segment code 0..37; bit i lights segment i (a..g).
extern const std::array<std::uint8_t, 38> SegmentPatterns;

// Where a numeric-mode conversion error is reported ("'abc' is not a valid floating
// point value"). The default writes a Qt warning; the program may install its own.
using SevenSegmentErrorReport = std::function<void(const std::string& message)>;
void setSevenSegmentErrorReport(SevenSegmentErrorReport report);

// The properties are held to the ranges of ledtypes.h; NumberOfDecimals to
// -kMaxLedCells..kMaxLedCells. Of a display text (Value as text, or the number's text)
// longer than kMaxShownText characters only its last kMaxShownText are drawn: the text is
// right-aligned, so everything further left is cut off in any row of kMaxLedCells cells.
// A stroke too thick for its cell is cut at the edges of the digit, and the marks are
// never thicker than their cell, so a repaint costs about the control's area at most.
constexpr std::size_t kMaxShownText = 1024;

class TCustomSevenSegment : public TGraphicControl {
    Q_OBJECT
    // The published properties, in their published order, so they can be read and set
    // by name as any other property of the control.
    Q_PROPERTY(std::string Value READ Value WRITE setValue)
    Q_PROPERTY(int Thickness READ Thickness WRITE setThickness)
    Q_PROPERTY(int Space READ Space WRITE setSpace)
    Q_PROPERTY(int HorzSpace READ HorzSpace WRITE setHorzSpace)
    Q_PROPERTY(int VertSpace READ VertSpace WRITE setVertSpace)
    Q_PROPERTY(TColor Color READ Color WRITE setColor)
    Q_PROPERTY(TColor OnColor READ OnColor WRITE setOnColor)
    Q_PROPERTY(TColor OffColor READ OffColor WRITE setOffColor)
    Q_PROPERTY(int NumberOfDigits READ NumberOfDigits WRITE setNumberOfDigits)
public:
    explicit TCustomSevenSegment(QWidget* owner = nullptr);

    const std::string& Value() const { return value_; }
    void setValue(const std::string& v);
    int Thickness() const { return thickness_; }
    void setThickness(int v);
    int Space() const { return space_; }
    void setSpace(int v);
    int HorzSpace() const { return horzSpace_; }
    void setHorzSpace(int v);
    int VertSpace() const { return vertSpace_; }
    void setVertSpace(int v);
    TColor OnColor() const { return onColor_; }
    void setOnColor(TColor v);
    TColor OffColor() const { return offColor_; }
    void setOffColor(TColor v);
    int NumberOfDigits() const { return numberOfDigits_; }
    virtual void setNumberOfDigits(int v);  // held to 1..kMaxLedCells

    static int CharToSegmentCode(char ch);

protected:
    void DrawDigit(int code, QPainter& canvas,
                   const QRect& cell);  // cell: left, top, right, bottom
    static void AdvanceCell(QRect& cell, int cellWidth);
    // The stroke of the points, colons and sign bars in a cell: Thickness, but never more
    // than the cell is wide or high, so a mark covers at most about one cell.
    int markThickness(const QRect& cell) const;

    std::string value_ = "0";
    int thickness_ = 5;
    int space_ = 2;
    int horzSpace_ = 8;
    int vertSpace_ = 6;
    TColor onColor_ = clRed;
    TColor offColor_ = clDarkGray;
    int numberOfDigits_ = 6;
};

class TSevenSegment : public TCustomSevenSegment {
    Q_OBJECT
    Q_PROPERTY(int NumberOfDecimals READ NumberOfDecimals WRITE setNumberOfDecimals)
    Q_PROPERTY(bool ShowDecimalPoint READ ShowDecimalPoint WRITE setShowDecimalPoint)
    Q_PROPERTY(bool ShowPlusMinus READ ShowPlusMinus WRITE setShowPlusMinus)
    Q_PROPERTY(bool LeadingZeros READ LeadingZeros WRITE setLeadingZeros)
    Q_PROPERTY(TValueType ValueType READ ValueType WRITE setValueType)
public:
    explicit TSevenSegment(QWidget* owner = nullptr);

    int NumberOfDecimals() const { return numberOfDecimals_; }
    void setNumberOfDecimals(int v);
    bool ShowDecimalPoint() const { return showDecimalPoint_; }
    void setShowDecimalPoint(bool v);
    bool ShowPlusMinus() const { return showPlusMinus_; }
    void setShowPlusMinus(bool v);
    bool LeadingZeros() const { return leadingZeros_; }
    void setLeadingZeros(bool v);
    TValueType ValueType() const { return valueType_; }
    void setValueType(TValueType v);  // a value outside the enumeration is ignored

protected:
    // Returns a null image when the repaint is abandoned (numeric Value that is not a number).
    QImage paintPicture() override;

private:
    struct DisplayText {
        std::string s;  // the characters and marks to place in the row
        bool negative;  // the number is below zero (lights the sign cell's minus)
    };
    // Empty when a numeric Value is not a number.
    std::optional<DisplayText> displayText() const;
    std::string numberPicture() const;
    bool hasSignCell() const;
    void drawSign(QPainter& canvas, const QRect& cell, bool negative);
    int countMarks(const std::string& s) const;
    void drawText(QPainter& canvas, QRect& cell, int cw, const std::string& s);
    void drawPoint(QPainter& canvas, const QRect& cell, bool lit);
    void drawColon(QPainter& canvas, const QRect& cell);

    int numberOfDecimals_ = 0;
    bool showDecimalPoint_ = true;
    bool showPlusMinus_ = false;
    bool leadingZeros_ = false;
    TValueType valueType_ = ssNumeric;
};

#include "dmatrix.h"

#include <QPainter>
#include <algorithm>

#include "canvas.h"

namespace {

constexpr int kColumns = 5;
constexpr int kRows = 7;

// The 40-bit glyph of a character; codes 128 and above have none, so their cell shows
// only unlit dots, as a blank cell does.
std::uint64_t glyphOf(unsigned char code) {
    if (code >= 128) return 0;
    return (std::uint64_t(Font5x7Hi[code]) << 8) | Font5x7Lo[code];
}

bool dotLit(std::uint64_t glyph, int row, int column) {
    return (glyph >> (39 - (kColumns * row + column))) & 1;
}

}  // namespace

TDotMatrix5x7::TDotMatrix5x7(QWidget* owner) : TGraphicControl(owner) {
    resize(300, 36);
}

void TDotMatrix5x7::setValue(const std::string& v) {
    changeProperty(value_, v);
}

void TDotMatrix5x7::setThickness(int v) {
    changeProperty(thickness_, ledPixels(v));
}

void TDotMatrix5x7::setDotMode(TDotMode v) {
    if (v != dmCircle && v != dmRectangle) return;
    changeProperty(dotMode_, v);
}

void TDotMatrix5x7::setHorzSpace(int v) {
    changeProperty(horzSpace_, ledPixels(v));
}

void TDotMatrix5x7::setVertSpace(int v) {
    changeProperty(vertSpace_, ledPixels(v));
}

void TDotMatrix5x7::setNumberOfDigits(int v) {
    changeProperty(numberOfDigits_, ledCells(v));
}

void TDotMatrix5x7::setOnColor(TColor v) {
    changeProperty(onColor_, v);
}

void TDotMatrix5x7::setOffColor(TColor v) {
    changeProperty(offColor_, v);
}

void TDotMatrix5x7::setAlignment(TAlignment v) {
    if (v != taLeftJustify && v != taRightJustify && v != taCenter) return;
    changeProperty(alignment_, v);
}

QImage TDotMatrix5x7::paintPicture() {
    const int w = width(), h = height();
    QImage image = ledcanvas::blank(w, h, Color(), device());
    if (image.isNull()) return image;
    QPainter canvas(&image);
    ledcanvas::prepare(canvas);

    const int cw = w / numberOfDigits_;
    QRect cell(QPoint((w - cw * numberOfDigits_) / 2 + horzSpace_ / 2, vertSpace_ / 2),
               QSize(cw, h));
    layOutDots(cw, h);

    // A text at least as long as the row shows its first cells whatever the alignment,
    // so its length need not be known beyond that.
    const int length = int(std::min(value_.size(), std::size_t(numberOfDigits_)));
    const int lead = leadCells(length);
    for (int i = 1; i <= numberOfDigits_; ++i) {
        const bool blank = i <= lead || i - lead > length;
        DrawChar(blank ? -1 : i - lead, canvas, cell);
        cell.translate(cw, 0);
    }
    return image;
}

// Each offset first centres the block of 5 (or 7) pitches in the space the cell leaves,
// then centres a dot in its pitch.
void TDotMatrix5x7::layOutDots(int cellWidth, int height) {
    DotPitchX = (cellWidth - horzSpace_) / kColumns;
    DotPitchY = (height - vertSpace_) / kRows;
    const int t = dotSize();
    DotOffsetX = ((cellWidth - horzSpace_) - kColumns * DotPitchX) / 2 + (DotPitchX - t) / 2;
    DotOffsetY = ((height - vertSpace_) - kRows * DotPitchY) / 2 + (DotPitchY - t) / 2;
}

// Thickness, but never larger than the pitches (every display of the tester keeps its dots
// within them), so dots never pile up on each other and a repaint never costs more than
// about the control's area.
int TDotMatrix5x7::dotSize() const {
    return std::max(0, std::min({thickness_, DotPitchX, DotPitchY}));
}

int TDotMatrix5x7::leadCells(int length) const {
    int lead = 0;
    if (alignment_ == taRightJustify) lead = numberOfDigits_ - length;
    if (alignment_ == taCenter) lead = (numberOfDigits_ - length) / 2;
    return lead < 0 ? 0 : lead;
}

// Lit dots first, then the unlit ones, so the brush changes only twice per cell.
void TDotMatrix5x7::DrawChar(int index, QPainter& canvas, const QRect& cell) {
    const std::uint64_t glyph =
        index < 0 ? 0 : glyphOf(static_cast<unsigned char>(value_[std::size_t(index - 1)]));
    // On a scaled desktop the dots keep one pitch and one size within the cell.
    const ledcanvas::DeviceScale& d = device();
    const int x0 = d.px(cell.left() + DotOffsetX), y0 = d.px(cell.top() + DotOffsetY);
    const int pitchX = d.px(DotPitchX), pitchY = d.px(DotPitchY);
    for (const bool litPass : {true, false}) {
        ledcanvas::setBrush(canvas, litPass ? onColor_ : offColor_);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                if (dotLit(glyph, r, c) != litPass) continue;
                drawDot(canvas, x0 + c * pitchX, y0 + r * pitchY);
            }
        }
    }
}

// x and y in device pixels.
void TDotMatrix5x7::drawDot(QPainter& canvas, int x, int y) const {
    const ledcanvas::DeviceScale& d = device();
    const int t = d.px(dotSize());
    if (dotMode_ == dmCircle)
        ledcanvas::fillEllipseBox(canvas, d, x, y, x + t, y + t);
    else
        ledcanvas::fillBox(canvas, d, x, y, x + t, y + t);
}

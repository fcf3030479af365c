#include "Seven.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "canvas.h"
#include "floattext.h"

namespace {

constexpr int kBlank = 36;
constexpr int kMinus = 37;
constexpr int kPoint = 38;
constexpr int kColon = 39;

SevenSegmentErrorReport& errorReport() {
    static SevenSegmentErrorReport report = [](const std::string& message) {
        qWarning("%s", message.c_str());
    };
    return report;
}

bool isMark(int code) {
    return code == kPoint || code == kColon;
}

}  // namespace

void setSevenSegmentErrorReport(SevenSegmentErrorReport report) {
    errorReport() = std::move(report);
}

// ---- TCustomSevenSegment ----------------------------------------------------------------

TCustomSevenSegment::TCustomSevenSegment(QWidget* owner) : TGraphicControl(owner) {
    resize(200, 50);
    setSpace(2);
    setHorzSpace(8);
    setVertSpace(6);
    setValue("0");
    setThickness(5);
    setNumberOfDigits(6);
    setColor(clBlack);
    setOnColor(clRed);
    setOffColor(clDarkGray);
}

void TCustomSevenSegment::setValue(const std::string& v) {
    changeProperty(value_, v);
}

void TCustomSevenSegment::setThickness(int v) {
    changeProperty(thickness_, ledPixels(v));
}

void TCustomSevenSegment::setSpace(int v) {
    changeProperty(space_, ledPixels(v));
}

void TCustomSevenSegment::setHorzSpace(int v) {
    changeProperty(horzSpace_, ledPixels(v));
}

void TCustomSevenSegment::setVertSpace(int v) {
    changeProperty(vertSpace_, ledPixels(v));
}

void TCustomSevenSegment::setOnColor(TColor v) {
    changeProperty(onColor_, v);
}

void TCustomSevenSegment::setOffColor(TColor v) {
    changeProperty(offColor_, v);
}

void TCustomSevenSegment::setNumberOfDigits(int v) {
    changeProperty(numberOfDigits_, ledCells(v));
}

// Only the 26 plain letters are folded to upper case; every other character without a
// shape of its own, including those above 127, is a blank cell.
int TCustomSevenSegment::CharToSegmentCode(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'Z') return 10 + (ch - 'A');
    if (ch >= 'a' && ch <= 'z') return 10 + (ch - 'a');
    if (ch == '-') return kMinus;
    if (ch == '.') return kPoint;
    if (ch == ':') return kColon;
    return kBlank;
}

// All seven segments are drawn, lit or unlit, so a digit fully replaces what the cell
// showed before.
// The corners are worked out in the control's pixels and each mapped to the device, so
// the 45-degree ends stay true at any desktop scale.
void TCustomSevenSegment::DrawDigit(int code, QPainter& canvas, const QRect& cell) {
    const ledcanvas::DeviceScale& d = device();
    const int T = d.px(cell.top()), B = d.px(cell.bottom());
    const int L = d.px(cell.left() + horzSpace_ / 2), R = d.px(cell.right() - horzSpace_ / 2);
    const int M = d.px((cell.top() + cell.bottom()) / 2);
    const int th = d.px(thickness_), sp = d.px(space_), hs = d.px(space_ / 2),
              ht = d.px(thickness_ / 2);
    const QPolygon segments[7] = {
        QPolygon({{L + sp, T}, {L + sp + th, T + th}, {R - sp - th, T + th}, {R - sp, T}}),
        QPolygon({{R, M - hs}, {R - th, M - hs - th}, {R - th, T + sp + th}, {R, T + sp}}),
        QPolygon({{R, B - sp}, {R - th, B - sp - th}, {R - th, M + hs + th}, {R, M + hs}}),
        QPolygon({{L + sp, B}, {L + sp + th, B - th}, {R - sp - th, B - th}, {R - sp, B}}),
        QPolygon({{L, M + hs}, {L + th, M + hs + th}, {L + th, B - sp - th}, {L, B - sp}}),
        QPolygon({{L, T + sp}, {L + th, T + sp + th}, {L + th, M - hs - th}, {L, M - hs}}),
        QPolygon({{L + sp, M},
                  {L + sp + ht, M - ht},
                  {R - sp - ht, M - ht},
                  {R - sp, M},
                  {R - sp - ht, M + ht},
                  {L + sp + ht, M + ht}}),
    };
    const std::uint8_t pattern =
        code >= 0 && code < int(SegmentPatterns.size()) ? SegmentPatterns[std::size_t(code)] : 0;
    // A digit of any sensible stroke lies inside L..R, T..B. Strokes too thick for the cell
    // stay inside it too, so a repaint never costs more than a few times the control's area.
    canvas.setClipRect(QRect(L, T, std::max(0, R - L), std::max(0, B - T)));
    for (int i = 0; i < 7; ++i) {
        ledcanvas::setBrush(canvas, (pattern >> i) & 1 ? onColor_ : offColor_);
        canvas.drawPolygon(segments[i]);
    }
    canvas.setClipping(false);
}

int TCustomSevenSegment::markThickness(const QRect& cell) const {
    return std::min(thickness_, std::max(0, std::min(cell.width(), cell.height())));
}

void TCustomSevenSegment::AdvanceCell(QRect& cell, int cellWidth) {
    cell.translate(cellWidth, 0);
}

// ---- TSevenSegment ----------------------------------------------------------------------

TSevenSegment::TSevenSegment(QWidget* owner) : TCustomSevenSegment(owner) {
    setShowDecimalPoint(true);
    setShowPlusMinus(false);
    setLeadingZeros(false);
    setValueType(ssNumeric);
    setNumberOfDecimals(0);
}

void TSevenSegment::setNumberOfDecimals(int v) {
    changeProperty(numberOfDecimals_, std::clamp(v, -kMaxLedCells, kMaxLedCells));
}

void TSevenSegment::setShowDecimalPoint(bool v) {
    changeProperty(showDecimalPoint_, v);
}

void TSevenSegment::setShowPlusMinus(bool v) {
    changeProperty(showPlusMinus_, v);
}

void TSevenSegment::setLeadingZeros(bool v) {
    changeProperty(leadingZeros_, v);
}

void TSevenSegment::setValueType(TValueType v) {
    if (v != ssNumeric && v != ssAlphaNumeric) return;
    changeProperty(valueType_, v);
}

bool TSevenSegment::hasSignCell() const {
    return showPlusMinus_ && valueType_ == ssNumeric;
}

// The picture that places the number in the row: with leading zeros the integer part is
// padded to the digits left of the point. A count of decimals outside 0..NumberOfDigits
// is held to that range (the point must fall inside the picture); a negative count
// without leading zeros rounds to a whole number.
std::string TSevenSegment::numberPicture() const {
    const int n = numberOfDigits_;
    if (!leadingZeros_) return "0." + std::string(std::size_t(std::max(numberOfDecimals_, 0)), '0');
    if (numberOfDecimals_ == 0)
        return std::string(std::size_t(n), '0') + "." + std::string(std::size_t(n), '#');
    std::string pic(std::size_t(n) + 1, '0');
    pic[std::size_t(n - std::clamp(numberOfDecimals_, 0, n))] = '.';
    return pic;
}

// Only the tail of a very long text can reach the cells, so the rest is never looked at.
std::optional<TSevenSegment::DisplayText> TSevenSegment::displayText() const {
    if (valueType_ == ssAlphaNumeric) {
        const std::size_t n = std::size_t(numberOfDigits_);
        if (value_.size() > kMaxShownText)
            return DisplayText{value_.substr(value_.size() - kMaxShownText), false};
        return DisplayText{
            value_.size() < n ? std::string(n - value_.size(), ' ') + value_ : value_, false};
    }
    const std::optional<double> v = floattext::parse(value_);
    if (!v) return std::nullopt;
    const double shown = showPlusMinus_ ? std::abs(*v) : *v;
    const bool picture = leadingZeros_ || numberOfDecimals_ != 0;
    return DisplayText{
        picture ? floattext::picture(shown, numberPicture()) : floattext::general(shown), *v < 0};
}

QImage TSevenSegment::paintPicture() {
    const std::optional<DisplayText> text = displayText();
    if (!text) {
        errorReport()("'" + value_ + "' is not a valid floating point value");
        return QImage();
    }
    const int W = width(), H = height();
    QImage image = ledcanvas::blank(W, H, Color(), device());
    if (image.isNull()) return image;
    QPainter canvas(&image);
    ledcanvas::prepare(canvas);

    const int cells = numberOfDigits_ + (hasSignCell() ? 1 : 0);
    const int cw = W / cells;
    const int X = (W - cw * cells) / 2;
    QRect cell(QPoint(X, vertSpace_ / 2), QPoint(X + cw, H - vertSpace_ / 2));
    if (hasSignCell()) {
        drawSign(canvas, cell, text->negative);
        AdvanceCell(cell, cw);
    }
    drawText(canvas, cell, cw, text->s);
    return image;
}

// A plus sign in the top square of the cell and a minus bar one sign size below it;
// the one that applies is lit, the other unlit.
void TSevenSegment::drawSign(QPainter& canvas, const QRect& cell, bool negative) {
    const ledcanvas::DeviceScale& d = device();
    const int size = std::min(cell.right() - cell.left(), cell.bottom() - cell.top());
    const int z = d.px(size), zh = d.px(size / 2), ht = d.px(markThickness(cell) / 2);
    const int cx = d.px(cell.left() + size / 2), cy = d.px(cell.top() + size / 2);
    ledcanvas::setBrush(canvas, negative ? offColor_ : onColor_);
    ledcanvas::fillBox(canvas, d, cx - ht, cy - zh, cx + ht, cy + zh);
    ledcanvas::fillBox(canvas, d, cx - zh, cy - ht, cx + zh, cy + ht);
    ledcanvas::setBrush(canvas, negative ? onColor_ : offColor_);
    ledcanvas::fillBox(canvas, d, cx - zh, cy + z - ht, cx + zh, cy + z + ht);
}

// Marks (points and colons) sit on cell boundaries and take no cell. Only a point that
// could still land inside the row counts as a mark; one further left falls in the part
// that is cut off.
int TSevenSegment::countMarks(const std::string& s) const {
    int marks = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const int after = int(s.size() - 1 - i);
        if ((s[i] == '.' && after <= numberOfDigits_) || s[i] == ':') ++marks;
    }
    return marks;
}

// The text is right-aligned, so a text longer than the row loses its leftmost characters.
void TSevenSegment::drawText(QPainter& canvas, QRect& cell, int cw, const std::string& s) {
    const int digits = numberOfDigits_;
    const int marks = countMarks(s);
    const int n = int(s.size()) - marks;  // characters that take a cell
    const int lead = digits - n;
    const int positions = digits + marks;
    bool previousWasMark = false;
    bool colonHere = false;  // a colon already drawn on this cell boundary
    for (int k = 1; k <= positions; ++k) {
        const int code = digits - k >= n ? kBlank : CharToSegmentCode(s[std::size_t(k - lead - 1)]);
        if (!isMark(code)) DrawDigit(code, canvas, cell);
        if (showDecimalPoint_ && !previousWasMark && horzSpace_ > thickness_ && k != 1)
            drawPoint(canvas, cell, code == kPoint);
        // A second colon on the same boundary would paint the same pixels again.
        if (code == kColon && !colonHere) drawColon(canvas, cell);
        colonHere = code == kColon || (colonHere && code == kPoint);
        previousWasMark = isMark(code);
        if (!previousWasMark) AdvanceCell(cell, cw);
    }
}

// The point sits at the foot of the cell's left edge, as wide as the stroke (the box
// reaches one unpainted column further). An unlit point shows only in numeric mode; as
// text it takes the background, so it cannot be mistaken for a value.
void TSevenSegment::drawPoint(QPainter& canvas, const QRect& cell, bool lit) {
    const ledcanvas::DeviceScale& d = device();
    const int x = d.px(cell.left()), B = d.px(cell.bottom());
    const int ht = d.px(markThickness(cell) / 2), th = d.px(markThickness(cell));
    const TColor unlit = valueType_ == ssNumeric ? offColor_ : Color();
    ledcanvas::setBrush(canvas, lit ? onColor_ : unlit);
    ledcanvas::fillBox(canvas, d, x - ht, B - th, x + ht + d.gap(), B);
}

// Two dots on the cell's left edge, 4 pixels above and below the centre line.
void TSevenSegment::drawColon(QPainter& canvas, const QRect& cell) {
    const ledcanvas::DeviceScale& d = device();
    const int x = d.px(cell.left()), yc = d.px(cell.bottom() / 2);
    const int ht = d.px(markThickness(cell) / 2), th = d.px(markThickness(cell)), off = d.px(4);
    const int right = x + ht + d.gap();
    ledcanvas::setBrush(canvas, onColor_);
    ledcanvas::fillBox(canvas, d, x - ht, yc - th - off, right, yc - off);
    ledcanvas::fillBox(canvas, d, x - ht, yc + off, right, yc + th + off);
}

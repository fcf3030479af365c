#include "trend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "canvas.h"
#include "dmatrix.h"

namespace {

constexpr int plotPitch = 4;
constexpr int labelPitch = 3;    // axis labels
constexpr int captionPitch = 5;  // caption
constexpr int valuePitch = 7;    // the current value
constexpr int unitPitch = 4;     // unit
constexpr int labelChars = 6;    // the widest axis label, "6553.5" or "-100.0"
constexpr int secondsPerTick = 10;

constexpr int charWidth(int pitch) {
    return 6 * pitch;
}
constexpr int charHeight(int pitch) {
    return 8 * pitch;
}
// Below the plot: a free row, the time axis, its ticks, a free row and the time labels.
constexpr int belowPlot = 4 * plotPitch + charHeight(labelPitch);

bool glyphDot(unsigned char code, int row, int column) {
    if (code >= 128) return false;
    const std::uint64_t glyph = (std::uint64_t(Font5x7Hi[code]) << 8) | Font5x7Lo[code];
    return (glyph >> (39 - (5 * row + column))) & 1;
}

std::string fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

int textWidth(const std::string& text, int pitch) {
    return int(text.size()) * charWidth(pitch);
}

}  // namespace

TTrend::TTrend(QWidget* owner) : TGraphicControl(owner) {
    resize(961, 433);
}

void TTrend::setCaption(const std::string& v) {
    changeProperty(caption_, v);
}
void TTrend::setUnit(const std::string& v) {
    changeProperty(unit_, v);
}
void TTrend::setValue(const std::string& v) {
    changeProperty(value_, v);
}
void TTrend::setMinimum(double v) {
    changeProperty(minimum_, v);
}
void TTrend::setMaximum(double v) {
    changeProperty(maximum_, v);
}
void TTrend::setDecimals(int v) {
    changeProperty(decimals_, std::clamp(v, 0, 6));
}
void TTrend::setSpan(int v) {
    changeProperty(spanMs_, std::max(v, 1000));
}
void TTrend::setOnColor(TColor v) {
    changeProperty(onColor_, v);
}
void TTrend::setOffColor(TColor v) {
    changeProperty(offColor_, v);
}
void TTrend::setAxisColor(TColor v) {
    changeProperty(axisColor_, v);
}

// Copied into the storage the control already holds, so a trend fed on every pass does
// not allocate once its history has been seen at full length.
void TTrend::setSamples(std::span<const TrendSample> samples, std::int64_t nowMs) {
    if (nowMs == nowMs_ &&
        std::equal(samples.begin(), samples.end(), samples_.begin(), samples_.end()))
        return;
    samples_.assign(samples.begin(), samples.end());
    nowMs_ = nowMs;
    update();
}

TTrend::Layout TTrend::layout() const {
    Layout l;
    l.pitch = plotPitch;
    l.textLeft = width() - width() / 4 + 2 * plotPitch;
    l.left = labelChars * charWidth(labelPitch) + 2 * plotPitch;
    l.top = 2 * plotPitch;
    l.columns = std::max(0, (l.textLeft - 4 * plotPitch - l.left) / plotPitch);
    l.rows = std::max(0, (height() - l.top - belowPlot) / plotPitch);
    return l;
}

// Minimum on the bottom row, Maximum on the top one; values beyond them stay on the edge
// rows, so a reading out of its usual range is still seen, pinned.
int TTrend::rowOf(double value, int rows) const {
    if (!(maximum_ > minimum_)) return rows - 1;
    const double share = (maximum_ - value) / (maximum_ - minimum_);
    const double row = std::round(share * (rows - 1));
    return int(std::clamp(row, 0.0, double(rows - 1)));
}

// Now in the last column, Span ago in the first; -1 for an older moment.
int TTrend::columnOf(std::int64_t ms, int columns) const {
    const std::int64_t age = std::max<std::int64_t>(0, nowMs_ - ms);
    if (age > spanMs_) return -1;
    return columns - 1 - int(std::llround(double(age) * (columns - 1) / spanMs_));
}

QImage TTrend::paintPicture() {
    QImage image = ledcanvas::blank(width(), height(), Color(), device());
    if (image.isNull()) return image;
    QPainter canvas(&image);
    ledcanvas::prepare(canvas);
    const Layout l = layout();
    if (l.columns >= 2 && l.rows >= 2) {
        drawAxes(canvas, l);
        drawTrace(canvas, l);
    }
    drawTexts(canvas, l);
    return image;
}

void TTrend::drawDot(QPainter& p, int x, int y, int pitch) const {
    const ledcanvas::DeviceScale& d = device();
    const int dx = d.px(x), dy = d.px(y), dp = d.px(pitch);
    ledcanvas::fillBox(p, d, dx, dy, dx + dp, dy + dp);
}

// Samples follow each other as a line: the columns between two of them light the rows
// between, and samples within one column light the rows they span. Samples further apart
// than a twentieth of the span (the reading was not answered for a while) leave a gap.
void TTrend::drawTrace(QPainter& p, const Layout& l) const {
    ledcanvas::setBrush(p, onColor_);
    const ledcanvas::DeviceScale& d = device();
    const int x0 = d.px(l.left), y0 = d.px(l.top), step = d.px(l.pitch);
    auto light = [&](int column, int from, int to) {
        for (int r = std::min(from, to); r <= std::max(from, to); ++r) {
            const int x = x0 + column * step, y = y0 + r * step;
            ledcanvas::fillBox(p, d, x, y, x + step, y + step);
        }
    };
    const std::int64_t breakMs = spanMs_ / 20;
    bool joined = false;
    TrendSample last;
    int lastColumn = 0, lastRow = 0;
    for (const TrendSample& s : samples_) {
        if (!std::isfinite(s.value)) continue;
        const int column = columnOf(s.ms, l.columns);
        if (column < 0) continue;
        const int row = rowOf(s.value, l.rows);
        if (!joined || s.ms - last.ms > breakMs || column < lastColumn) {
            light(column, row, row);
        } else if (column == lastColumn) {
            light(column, row, lastRow);
        } else {
            int from = lastRow;
            for (int c = lastColumn + 1; c <= column; ++c) {
                const double t = double(c - lastColumn) / (column - lastColumn);
                const int to = int(std::lround(lastRow + (row - lastRow) * t));
                light(c, from, to);
                from = to;
            }
        }
        joined = true;
        last = s;
        lastColumn = column;
        lastRow = row;
    }
}

// The value axis on the left with Maximum and Minimum beside its ends, the time axis below
// with a tick every ten seconds and the seconds before now under its ends and middle, and
// a faint graticule of quarter values and the ticks' moments across the plot.
void TTrend::drawAxes(QPainter& p, const Layout& l) const {
    const int right = l.left + (l.columns - 1) * l.pitch;
    const int bottom = l.top + (l.rows - 1) * l.pitch;
    const int axisRow = bottom + 2 * l.pitch;
    std::vector<int> tickColumns;
    for (int s = 0; s * 1000 <= spanMs_; s += secondsPerTick)
        tickColumns.push_back(l.columns - 1 -
                              int(std::llround(double(s) * 1000 * (l.columns - 1) / spanMs_)));

    ledcanvas::setBrush(p, offColor_);
    for (int q = 0; q <= 4; ++q) {
        const int row = int(std::lround(q * (l.rows - 1) / 4.0));
        for (int c = 0; c < l.columns; c += 2)
            drawDot(p, l.left + c * l.pitch, l.top + row * l.pitch, l.pitch);
    }
    for (const int c : tickColumns)
        for (int r = 0; r < l.rows; r += 2)
            drawDot(p, l.left + c * l.pitch, l.top + r * l.pitch, l.pitch);

    ledcanvas::setBrush(p, axisColor_);
    const int axisColumn = l.left - 2 * l.pitch;
    for (int r = 0; r <= l.rows + 1; ++r) drawDot(p, axisColumn, l.top + r * l.pitch, l.pitch);
    for (int x = axisColumn; x <= right; x += l.pitch) drawDot(p, x, axisRow, l.pitch);
    for (const int c : tickColumns) drawDot(p, l.left + c * l.pitch, axisRow + l.pitch, l.pitch);

    const int labelRight = axisColumn - l.pitch;
    const int half = charHeight(labelPitch) / 2;
    const std::string high = fixed(maximum_, decimals_), low = fixed(minimum_, decimals_);
    drawText(p, high, labelRight - textWidth(high, labelPitch), std::max(0, l.top - half),
             labelPitch);
    drawText(p, low, labelRight - textWidth(low, labelPitch), bottom + l.pitch / 2 - half,
             labelPitch);

    const int labelTop = axisRow + 3 * l.pitch;
    const int spanS = spanMs_ / 1000;
    const std::string oldest = "-" + std::to_string(spanS) + "s";
    const std::string middle = "-" + std::to_string(spanS / 2) + "s";
    drawText(p, oldest, l.left, labelTop, labelPitch);
    drawText(p, middle, (l.left + right) / 2 - textWidth(middle, labelPitch) / 2, labelTop,
             labelPitch);
    drawText(p, "0s", right + l.pitch - textWidth("0s", labelPitch), labelTop, labelPitch);
}

void TTrend::drawTexts(QPainter& p, const Layout& l) const {
    int y = l.top;
    ledcanvas::setBrush(p, axisColor_);
    drawText(p, caption_, l.textLeft, y, captionPitch);
    y += charHeight(captionPitch) + 2 * plotPitch;
    ledcanvas::setBrush(p, onColor_);
    drawText(p, value_, l.textLeft, y, valuePitch);
    y += charHeight(valuePitch) + 2 * plotPitch;
    ledcanvas::setBrush(p, axisColor_);
    drawText(p, unit_, l.textLeft, y, unitPitch);
}

void TTrend::drawText(QPainter& p, const std::string& text, int x, int y, int pitch) const {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        const int left = x + int(i) * charWidth(pitch);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                if (glyphDot(code, r, c)) drawDot(p, left + c * pitch, y + r * pitch, pitch);
    }
}

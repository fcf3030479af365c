// TTrend: a reading over time, drawn as lit LED dots on black. The newest moment is at the
// right edge, older ones run to the left over Span; the value axis runs from Minimum at the
// bottom row to Maximum at the top. Beside the plot stand the caption, the current value
// and the unit, in the 5 x 7 dot font of the dot-matrix display.
#pragma once

#include <QPainter>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graphiccontrol.h"
#include "ledtypes.h"

// One value at a moment of a millisecond clock.
struct TrendSample {
    std::int64_t ms = 0;
    double value = 0;
    bool operator==(const TrendSample&) const = default;
};

class TTrend : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE setCaption)
    Q_PROPERTY(std::string Unit READ Unit WRITE setUnit)
    Q_PROPERTY(std::string Value READ Value WRITE setValue)
    Q_PROPERTY(double Minimum READ Minimum WRITE setMinimum)
    Q_PROPERTY(double Maximum READ Maximum WRITE setMaximum)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(int Span READ Span WRITE setSpan)
    Q_PROPERTY(TColor Color READ Color WRITE setColor)
    Q_PROPERTY(TColor OnColor READ OnColor WRITE setOnColor)
    Q_PROPERTY(TColor OffColor READ OffColor WRITE setOffColor)
    Q_PROPERTY(TColor AxisColor READ AxisColor WRITE setAxisColor)
public:
    explicit TTrend(QWidget* owner = nullptr);

    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& v);
    const std::string& Unit() const { return unit_; }
    void setUnit(const std::string& v);
    // The current value as the reading's display shows it.
    const std::string& Value() const { return value_; }
    void setValue(const std::string& v);
    double Minimum() const { return minimum_; }
    void setMinimum(double v);
    double Maximum() const { return maximum_; }
    void setMaximum(double v);
    // Decimals of the value axis' labels, 0..6.
    int Decimals() const { return decimals_; }
    void setDecimals(int v);
    // The time the plot spans, in milliseconds (at least 1 s).
    int Span() const { return spanMs_; }
    void setSpan(int v);
    TColor OnColor() const { return onColor_; }
    void setOnColor(TColor v);
    // The graticule's dots.
    TColor OffColor() const { return offColor_; }
    void setOffColor(TColor v);
    // The axes, their labels, the caption and the unit.
    TColor AxisColor() const { return axisColor_; }
    void setAxisColor(TColor v);

    // The samples in time order and the moment the right edge stands for. Samples older than
    // Span are not drawn; later ones stand at the right edge.
    const std::vector<TrendSample>& Samples() const { return samples_; }
    std::int64_t Now() const { return nowMs_; }
    void setSamples(std::span<const TrendSample> samples, std::int64_t nowMs);

    // Where the plot's dots stand, in the control's pixels: the dot of column c (0 the
    // oldest, columns - 1 now) and row r (0 Maximum, rows - 1 Minimum) fills the box from
    // (left + c * pitch, top + r * pitch), one pitch wide and high less its right column and
    // bottom row.
    struct Layout {
        int pitch = 0;
        int left = 0, top = 0;
        int columns = 0, rows = 0;
        int textLeft = 0;  // the column of caption, value and unit
    };
    Layout layout() const;

protected:
    QImage paintPicture() override;

private:
    int rowOf(double value, int rows) const;
    int columnOf(std::int64_t ms, int columns) const;
    void drawTrace(QPainter& p, const Layout& l) const;
    void drawAxes(QPainter& p, const Layout& l) const;
    void drawTexts(QPainter& p, const Layout& l) const;
    // Text in the 5 x 7 font, each dot one pitch; (x, y) the top left of the first cell.
    void drawText(QPainter& p, const std::string& text, int x, int y, int pitch) const;
    void drawDot(QPainter& p, int x, int y, int pitch) const;

    std::string caption_;
    std::string unit_;
    std::string value_;
    double minimum_ = 0;
    double maximum_ = 100;
    int decimals_ = 0;
    int spanMs_ = 60000;
    TColor onColor_ = clRed;
    TColor offColor_ = 0x303030;
    TColor axisColor_ = clLime;
    std::vector<TrendSample> samples_;
    std::int64_t nowMs_ = 0;
};

// Drawing primitives shared by the LED displays. The displays lay out their shapes as
// boxes (x1, y1)-(x2, y2) whose outline-free fill leaves the right column and bottom row
// unpainted; that one pixel is what separates neighbouring dots and segments.
#pragma once

#include <QImage>
#include <QPainter>

#include "ledtypes.h"

namespace ledcanvas {

// Where a layout worked out in the control's own pixels lands on the device's pixels on a
// scaled desktop (device pixel ratio 1.25, 1.5, 2, ...). Each position and each length is
// scaled and rounded on its own, so every dot and stroke of one size keeps one size, and
// the shapes are drawn at the device's resolution instead of being stretched afterwards.
// At ratio 1 every value maps to itself. Ratios are held to 1..8.
class DeviceScale {
public:
    explicit DeviceScale(qreal ratio = 1.0);

    qreal ratio() const { return ratio_; }
    // A position or a length of the layout, in device pixels.
    int px(int v) const;
    // The unpainted column and row of a box: one pixel of the control, rounded down, so at
    // least one device pixel.
    int gap() const { return gap_; }

private:
    qreal ratio_;
    int gap_;
};

// An off-screen image of a w x h control in device pixels, filled with the background, so
// a repaint can be copied to the screen in one step without showing intermediate states.
// It is painted in device pixels; the ratio is set on it once the painting is done.
QImage blank(int w, int h, TColor background, const DeviceScale& scale);

// Prepares a painter the way the displays draw: aliased, no outline.
void prepare(QPainter& p);

// The shapes below fill with the painter's current brush, so a run of shapes in one
// colour costs a single brush change.
void setBrush(QPainter& p, TColor c);

// The box in device pixels less its unpainted column and row: x1..x2-gap-1, y1..y2-gap-1;
// an empty or inverted box paints nothing.
void fillBox(QPainter& p, const DeviceScale& scale, int x1, int y1, int x2, int y2);

// The filled ellipse inside the same pixels that fillBox would paint.
void fillEllipseBox(QPainter& p, const DeviceScale& scale, int x1, int y1, int x2, int y2);

}  // namespace ledcanvas

/*
 * Rounds layout values to device pixels and fills aliased shapes there. Callers scale coordinates
 * through DeviceScale first; the fill functions use it only for the gap.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace ledcanvas {

namespace {

// The box less its right column and bottom row; empty when nothing is to be painted.
QRect paintedPart(const DeviceScale& scale, int x1, int y1, int x2, int y2) {
    return QRect(x1, y1, x2 - x1 - scale.gap(), y2 - y1 - scale.gap());
}

}  // namespace

// A NaN or infinite ratio becomes 1. gap_ reads ratio_, so ratio_ must stay declared first.
DeviceScale::DeviceScale(qreal ratio)
    : ratio_(std::isfinite(ratio) ? std::clamp(ratio, qreal(1), qreal(8)) : qreal(1)),
      gap_(int(std::floor(ratio_))) {}

int DeviceScale::px(int v) const {
    // Halves round upward for negatives too: at ratio 1.5, 3 gives 5 and -3 gives -4.
    return int(std::floor(v * ratio_ + 0.5));
}

QImage blank(int w, int h, TColor background, const DeviceScale& scale) {
    // Rounding up keeps a fractional last pixel covered: 5 at 1.25 is 6.25, so 7.
    QImage image(int(std::ceil(w * scale.ratio())), int(std::ceil(h * scale.ratio())),
                 QImage::Format_RGB32);
    image.fill(toQColor(background));
    return image;
}

void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    // A pen would widen each shape into its gap.
    p.setPen(Qt::NoPen);
}

void setBrush(QPainter& p, TColor c) {
    p.setBrush(toQColor(c));
}

void fillBox(QPainter& p, const DeviceScale& scale, int x1, int y1, int x2, int y2) {
    const QRect r = paintedPart(scale, x1, y1, x2, y2);
    if (!r.isEmpty()) p.drawRect(r);
}

void fillEllipseBox(QPainter& p, const DeviceScale& scale, int x1, int y1, int x2, int y2) {
    const QRect r = paintedPart(scale, x1, y1, x2, y2);
    if (!r.isEmpty()) p.drawEllipse(r);
}

}  // namespace ledcanvas

#include "canvas.h"

namespace ledcanvas {

namespace {

// The box less its right column and bottom row; empty when nothing is to be painted.
QRect paintedPart(int x1, int y1, int x2, int y2) {
    return QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

}  // namespace

QImage blank(int w, int h, TColor background) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(toQColor(background));
    return image;
}

void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
}

void setBrush(QPainter& p, TColor c) {
    p.setBrush(toQColor(c));
}

void fillBox(QPainter& p, int x1, int y1, int x2, int y2) {
    const QRect r = paintedPart(x1, y1, x2, y2);
    if (!r.isEmpty()) p.drawRect(r);
}

void fillEllipseBox(QPainter& p, int x1, int y1, int x2, int y2) {
    const QRect r = paintedPart(x1, y1, x2, y2);
    if (!r.isEmpty()) p.drawEllipse(r);
}

}  // namespace ledcanvas

#include "canvas.h"

namespace ledcanvas {

QImage blank(int w, int h, TColor background) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(toQColor(background));
    return image;
}

void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
}

void fillBox(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c) {
    const int w = x2 - x1 - 1, h = y2 - y1 - 1;
    if (w > 0 && h > 0) p.fillRect(QRect(x1, y1, w, h), c);
}

void fillEllipseBox(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c) {
    const int w = x2 - x1 - 1, h = y2 - y1 - 1;
    if (w <= 0 || h <= 0) return;
    p.setBrush(c);
    p.drawEllipse(QRect(x1, y1, w, h));
}

}  // namespace ledcanvas

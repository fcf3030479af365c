#include "graphiccontrol.h"

#include <QMouseEvent>
#include <QPainter>

TGraphicControl::TGraphicControl(QWidget* owner) : QWidget(owner) {
    // The control paints every pixel itself; the parent need not erase beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGraphicControl::setColor(TColor v) {
    changeProperty(color_, v);
}

QImage TGraphicControl::renderAt(qreal ratio) {
    device_ = ledcanvas::DeviceScale(ratio);
    QImage image = paintPicture();
    if (!image.isNull()) image.setDevicePixelRatio(device_.ratio());
    return image;
}

QImage TGraphicControl::paintPicture() {
    return QImage();
}

// ShowToParent and HideToParent come when the control's own visibility is switched,
// not when an ancestor is shown or hidden.
bool TGraphicControl::event(QEvent* e) {
    if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) update();
    return QWidget::event(e);
}

// The picture is finished off-screen and copied in one step, so no intermediate state
// ever flickers on the screen.
void TGraphicControl::paintEvent(QPaintEvent*) {
    if (!isVisible()) return;
    // Drawn at the screen's resolution, so a scaled desktop shows crisp segments and dots
    // rather than a stretched picture.
    const QImage image = renderAt(devicePixelRatioF());
    if (image.isNull()) return;
    QPainter(this).drawImage(0, 0, image);
}

// Accepting the press keeps the release with this control, as a button click would.
void TGraphicControl::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        e->accept();
    else
        QWidget::mousePressEvent(e);
}

// A click is a left-button release over the control.
void TGraphicControl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return QWidget::mouseReleaseEvent(e);
    e->accept();
    emit clicked();
}

#include "scheme.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

QColor buttonFace() {
    return QApplication::palette().color(QPalette::Button);
}
// Windows paints its application workspace in a mid grey; Mid is the palette's nearest role.
QColor appWorkspace() {
    return QApplication::palette().color(QPalette::Mid);
}
QColor buttonText() {
    return QApplication::palette().color(QPalette::ButtonText);
}
QColor windowText() {
    return QApplication::palette().color(QPalette::WindowText);
}

QFont pixelFont(const char* family, int pixelSize, bool bold) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void fillBackground(QWidget& control, const QColor& color) {
    QPalette palette = control.palette();
    palette.setColor(QPalette::Window, color);
    control.setPalette(palette);
    control.setAutoFillBackground(true);
}

void setTextColor(QWidget& control, const QColor& color) {
    QPalette palette = control.palette();
    palette.setColor(QPalette::WindowText, color);
    control.setPalette(palette);
}

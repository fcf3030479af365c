// The few kinds of plain Qt control the window is made of, shared by the window's layout and
// its value panels so each kind is set up in one place.
#pragma once

#include <QString>

class QFrame;
class QLabel;
class QRect;
class QWidget;
class QColor;

// Gives the control its short name, so it can be found by that name.
template <typename T>
T* named(T* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A raised panel with a one-pixel bevel, filled in `color`.
QFrame* makePanel(QWidget* parent, const char* name, const QRect& rect, const QColor& color);

// A white Verdana caption at (left, top), sized to its text.
QLabel* makeWhiteLabel(QWidget* parent, const char* caption, int pixelSize, int left, int top);

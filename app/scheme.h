// Colours and fonts of the tester's window. Four colours follow the desktop's scheme and are
// named by their role; the rest are fixed.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

class QWidget;

QColor buttonFace();
QColor appWorkspace();
QColor buttonText();
QColor windowText();

// A font by face name and character height in pixels.
QFont pixelFont(const char* family, int pixelSize, bool bold = false);

// Paints the control's background in `color` (panels, check boxes).
void fillBackground(QWidget& control, const QColor& color);
// Sets the colour of a label's text.
void setTextColor(QWidget& control, const QColor& color);

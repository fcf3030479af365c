// Captions and hints come from a single-byte text file; how its bytes above 127 read depends
// on the character set of the font that shows them, as on a Windows desktop.
#pragma once

#include <QString>
#include <string>

class QWidget;

enum class Charset {
    western,  // Windows-1252, also the desktop default for controls without a set of their own
    turkish,  // Windows-1254
};

QString decodeText(const std::string& bytes, Charset charset);

// The character set of a control's font, kept on the control by the layout.
void setCharset(QWidget& control, Charset charset);
Charset charsetOf(const QWidget& control);

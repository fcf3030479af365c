// The menu text file: wording of the window and the COM port choice.
#pragma once

#include <string>

class TForm1;

inline constexpr const char* menuTextFileName = "menutexts.txt";
#include "diag/paneltexts.h"

// The lines every file has (a shorter file reads as empty lines), then those of the
// trouble-code panel's pages (a shorter file keeps their built-in wording).
constexpr int menuTextLineCount = 71;
constexpr int lastMenuTextLine = firstPanelTextLine + static_cast<int>(panelTextCount) - 1;

// Step of ScreenState::menuTexts: shows Exit, reads the file line by line into the controls
// and the screen state, opens the chosen port and goes on to the start screen. A file that
// cannot be read throws InOutError after the lines already read have taken effect.
void loadMenuTextsStep(TForm1& form);

// What one line of the file feeds, applied as soon as it is read (lines count from 1).
void applyMenuLine(TForm1& form, int line, const std::string& text);

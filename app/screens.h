// The steps of the banner and the three menu screens.
#pragma once

#include <array>
#include <string_view>

class TForm1;

// The four banner lines, 20 characters each.
extern const std::array<std::string_view, 4> bannerLines;
// How long the banner stays before the menu text file is read.
constexpr int bannerPauseMs = 3000;

void bannerStep(TForm1& form);         // 0
void startScreenStep(TForm1& form);    // 5
void connectScreenStep(TForm1& form);  // 10
void noConnectionStep(TForm1& form);   // 21

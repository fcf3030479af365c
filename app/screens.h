// The steps of the banner and the three menu screens.
#pragma once

#include <array>
#include <string_view>

namespace diag {
struct StepContext;
}

// The four banner lines, 20 characters each.
extern const std::array<std::string_view, 4> bannerLines;
// How long the banner stays before the menu text file is read.
constexpr int bannerPauseMs = 3000;

void bannerStep(diag::StepContext& context);         // ScreenState::banner
void startScreenStep(diag::StepContext& context);    // ScreenState::startScreen
void connectScreenStep(diag::StepContext& context);  // ScreenState::connectScreen
void noConnectionStep(diag::StepContext& context);   // ScreenState::noConnection

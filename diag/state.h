// The program-wide state of the screens, one object per program (a test makes its own).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "codepages.h"
#include "demorandom.h"
#include "paneltexts.h"
#include "panels.h"
#include "screenstate.h"

struct AppState {
    ScreenState screenState = ScreenState::banner;
    bool demoMode = false;

    // From the menu text file.
    std::array<std::string, 24> menuTexts;  // six groups of four, one group per screen
    std::string dtcTemplate;
    PanelTexts panelTexts;  // the trouble-code panel's pages
    char portDigit = 0;
    // The COM port the digit chooses, as the port's index 0..7 ("1" to "8"); none for any
    // other digit.
    std::optional<std::uint8_t> chosenPort() const {
        if (portDigit < '1' || portDigit > '8') return std::nullopt;
        return static_cast<std::uint8_t>(portDigit - '1');
    }

    std::uint16_t demoTicks = 0;
    DemoRandom demoRandom;  // the demo readings; never seeded, same sequence every run

    // Mode 1 (or, on the freeze-frame screen, mode 2) supported-PID bitmaps.
    std::array<std::uint8_t, 8> supportedPids{};

    // Slot grid of the value area.
    std::uint8_t slotCount = 0;
    std::uint16_t slotLeft = 0;
    std::uint16_t slotTop = 0;

    // Trouble codes.
    std::array<std::uint16_t, 3> dtcCodes{};  // the codes on the rows ekd1..ekd3
    CodePanel codePanel;
    std::string dtcChars;  // five characters of the code last formatted
    bool dtcFound = false;
    std::uint16_t freezeDtc = 0;

    // When each live display last got a fresh value, by the clock of the step context; none
    // while it shows no live value (not written on this visit of the screen, or dashed).
    std::array<std::optional<std::int64_t>, panelCount> freshAtMs{};

    // The reading whose trend covers the value area; none while the panels show.
    std::optional<PanelId> trendPanel;
};

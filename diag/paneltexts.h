// The wording of the trouble-code panel's pages, from the lines of menutexts.txt after its
// first 71; a file that ends earlier leaves the built-in English wording of the lines it
// lacks, so every older file keeps working.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>

#include "readiness.h"

enum class PanelText : std::size_t {
    pageButton,      // caption of the button that turns the pages
    storedRange,     // fourth row: which stored codes are shown (%1-%2 of %3)
    noStored,        // fourth row: the car has no stored code
    pendingRange,    // fourth row of the pending codes, their mark
    noPending,       // fourth row: no pending code
    readinessTitle,  // fourth row of the readiness page the car does not support
    notComplete,     // fourth row: how many monitors are not complete (%1)
    completeMark,    // after a monitor's name
    incompleteMark,
    identityTitle,  // fourth row of the vehicle identity page
    vinLabel,
    calibrationLabel,
    notSupported,  // first row of a page the car does not support
    clearRefusedRunning,
    clearNoAnswer,
    clearRefused,
    firstMonitorName,  // then one line per Monitor, in its order
};

inline constexpr std::size_t panelTextCount =
    static_cast<std::size_t>(PanelText::firstMonitorName) + monitorCount;
// The line of menutexts.txt that holds the first of them.
inline constexpr int firstPanelTextLine = 72;

// clang-format off
inline constexpr std::array<const char*, panelTextCount> panelTextDefaults{
    "Next page",
    "Stored codes %1-%2 of %3",
    "No stored codes",
    "Pending codes %1-%2 of %3",
    "No pending codes",
    "Readiness monitors",
    "Monitors not complete: %1",
    "OK",
    "INC",
    "Vehicle identity",
    "VIN",
    "CALID",
    "Not supported by this car",
    "Not cleared: stop engine, leave ignition on",
    "Not cleared: no answer from the car",
    "Not cleared: refused by the car",
    "MIS", "FUEL", "CCM",
    "CAT", "HCAT", "EVAP", "AIR", "AC", "O2S", "HTR", "EGR",
    "NMHC", "NOX", "BOOST", "EGS", "PM",
};
// clang-format on

struct PanelTexts {
    std::array<std::string, panelTextCount> lines = defaults();

    const std::string& operator[](PanelText t) const { return lines[static_cast<std::size_t>(t)]; }
    const std::string& name(Monitor m) const {
        return lines[static_cast<std::size_t>(PanelText::firstMonitorName) +
                     static_cast<std::size_t>(m)];
    }

private:
    static std::array<std::string, panelTextCount> defaults() {
        std::array<std::string, panelTextCount> texts;
        for (std::size_t i = 0; i < panelTextCount; ++i) texts[i] = panelTextDefaults[i];
        return texts;
    }
};

// `pattern` with %1, %2, ... replaced by the values in order.
std::string fillIn(const std::string& pattern, std::initializer_list<std::string> values);

// The 22 value panels of the value area, named by the reading they show.
#pragma once

#include <cstddef>

class QFrame;
class QLabel;
class QCheckBox;
class TSevenSegment;

// In stacking order (the order the panels are created in the value area).
// clang-format off
enum class PanelId : std::size_t {
    load, rpm, speed, map, frp, adv, o2b1s1, dtcc, stft1, app, ltft1,
    baro, maf, ect, iat, stft2, ltft2, o2b1s2, o2b2s1, o2b2s2, egr, fli,
};
// clang-format on
constexpr std::size_t panelCount = 22;

// One framed reading panel: short name label, seven-segment display, unit labels and the
// check box that switches polling of the reading (none on dtcc).
struct ValuePanel {
    QFrame* panel = nullptr;           // e.g. load
    TSevenSegment* display = nullptr;  // e.g. loadd
    QLabel* name = nullptr;            // e.g. loadl
    QCheckBox* check = nullptr;        // e.g. loade; nullptr on dtcc

    // True when the reading is to be polled and shown (dtcc, without a box, always is).
    bool ticked() const;
};

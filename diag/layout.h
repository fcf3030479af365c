// The 15-slot grid of the value area and the layout of the value panels.
#pragma once

#include <array>
#include <cstdint>

struct AppState;
class QWidget;
class TForm1;

// Sets slotLeft and slotTop for slot 1..15; any other number changes nothing.
void slotPosition(AppState& state, std::uint8_t slot);

// Takes the next slot for `panel`: slotCount + 1, moved there and shown.
void placePanel(AppState& state, QWidget& panel);

// Hides all 22 value panels and cdtc.
void hideValuePanels(TForm1& form);

// Places the panels of the supported readings in layout order and writes the fuel text.
// slotCheckOnAll: the freeze frame checks for a free slot on every entry, the live screen
// only on the entries after the first fifteen.
void layoutSupportedPanels(TForm1& form, const std::array<std::uint8_t, 8>& supportedPids,
                           bool slotCheckOnAll);

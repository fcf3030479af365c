// The 15-slot grid of the value area and the layout of the value panels.
#pragma once

#include <array>
#include <cstdint>

struct AppState;
class QWidget;

namespace diag {
struct StepContext;
}

// Sets slotLeft and slotTop for slot 1..15; any other number changes nothing.
void slotPosition(AppState& state, std::uint8_t slot);

// Takes the next slot for `panel`: slotCount + 1, moved there and shown.
void placePanel(AppState& state, QWidget& panel);

// The start of every layout of the value area: closes a reading's trend, hides the trouble
// code panel, the 22 value panels and the freeze frame's code panel, darkens their displays and
// frees every slot.
void clearValueArea(diag::StepContext& context);

// Places the panels of the supported readings in the reading table's order and writes the
// fuel text. slotCheckOnAll: the freeze frame looks for a free slot before every panel, the
// live screen only before those whose place is whileFree.
void layoutSupportedPanels(diag::StepContext& context,
                           const std::array<std::uint8_t, 8>& supportedPids, bool slotCheckOnAll);

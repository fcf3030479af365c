// Live readings that stopped coming. When the car stops answering (ignition off, a cable
// pulled, an adapter gone) a display must not keep a value that looks live: a reading with no
// fresh answer for staleAfterMs shows dashes until an answer comes again, and the lamp's
// state is shown as unknown. Time is the step context's clock.
#pragma once

#include <cstdint>

#include "panels.h"

namespace diag {

struct StepContext;

inline constexpr std::int64_t staleAfterMs = 2000;

// Text of a live display whose value is too old to be shown: its minus segments.
inline constexpr const char* staleText = "----";

// A fresh value was just written into the display of `panel`.
void markFresh(StepContext& context, PanelId panel);

// After a live pass that began at passStartMs: a display that got no fresh value in that pass
// and whose last one is staleAfterMs old or older shows staleText from now on (and the lamp,
// for the code count, its unknown state), until a fresh value is written again. A display
// that never got a value in this visit of the screen keeps its text.
void dashStaleReadings(StepContext& context, std::int64_t passStartMs);

}  // namespace diag

// A reading's trend over the value area of the live data screen and of the demo: opened by a
// click on the reading's display, closed by a click on the trend or by Back; the poll goes on
// underneath, so every panel is current when it closes.
#pragma once

#include "panels.h"

namespace diag {

struct StepContext;

void openTrend(StepContext& context, PanelId panel);
void closeTrend(StepContext& context);
bool trendOpen(const StepContext& context);
// Brings the open trend up to date from the reading's history and its display's text.
void refreshTrend(StepContext& context);

}  // namespace diag

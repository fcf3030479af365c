#include "freshness.h"

#include "context.h"
#include "controls/Seven.h"
#include "indicators.h"

namespace diag {

void markFresh(StepContext& context, PanelId panel) {
    context.state.freshAtMs[static_cast<std::size_t>(panel)] = context.clock();
}

void dashStaleReadings(StepContext& context, std::int64_t passStartMs) {
    const std::int64_t now = context.clock();
    for (std::size_t i = 0; i < panelCount; ++i) {
        std::optional<std::int64_t>& freshAt = context.state.freshAtMs[i];
        // A value of this pass is live however long the pass took: a slow link lengthens the
        // passes, not the age of what they show.
        if (!freshAt || *freshAt >= passStartMs || now - *freshAt < staleAfterMs) continue;
        freshAt.reset();
        const auto panel = static_cast<PanelId>(i);
        context.screen.panel(panel).display->setValue(staleText);
        if (panel == PanelId::dtcc) showLampUnknown(context.screen);
    }
}

}  // namespace diag

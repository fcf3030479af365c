#include "trendview.h"

#include <array>

#include "context.h"
#include "controls/Seven.h"
#include "controls/trend.h"
#include "history.h"

namespace {

struct TrendNames {
    PanelId panel;
    const char* caption;
    const char* unit;
};

using enum PanelId;

// The panels' captions and units as the dot font writes them ("o" before "C" stands for
// the degree sign, as on the panels).
// clang-format off
constexpr std::array<TrendNames, panelCount> trendNames{{
    {load, "LOAD", "%"},     {rpm, "RPM", "1/m"},      {speed, "SPD", "km/h"},
    {map, "MAP", "kPa"},     {frp, "FRP", "Bar"},      {adv, "ADV", "o"},
    {o2b1s1, "O2 B1S1", "V"}, {dtcc, "DTC", ""},       {stft1, "STF1", "%"},
    {app, "ATP", "%"},       {ltft1, "LTF1", "%"},     {baro, "BARO", "Hg"},
    {maf, "MAF", "g/s"},     {ect, "ECT", "oC"},       {iat, "IAT", "oC"},
    {stft2, "STF2", "%"},    {ltft2, "LTF2", "%"},     {o2b1s2, "O2 B1S2", "V"},
    {o2b2s1, "O2 B2S1", "V"}, {o2b2s2, "O2 B2S2", "V"}, {egr, "EGR", "%"},
    {fli, "FLI", "%"},
}};
// clang-format on

consteval bool namesInIdOrder() {
    for (std::size_t i = 0; i < trendNames.size(); ++i)
        if (static_cast<std::size_t>(trendNames[i].panel) != i) return false;
    return true;
}
static_assert(namesInIdOrder(), "the names are addressed by PanelId");

}  // namespace

namespace diag {

void openTrend(StepContext& context, PanelId panel) {
    const TrendNames& names = trendNames[static_cast<std::size_t>(panel)];
    context.state.trendPanel = panel;
    context.screen.trend->setCaption(names.caption);
    context.screen.trend->setUnit(names.unit);
    refreshTrend(context);
    context.screen.trend->raise();
    context.screen.trend->show();
}

void closeTrend(StepContext& context) {
    context.state.trendPanel.reset();
    context.screen.trend->hide();
}

bool trendOpen(const StepContext& context) {
    return context.state.trendPanel.has_value();
}

void refreshTrend(StepContext& context) {
    if (!context.state.trendPanel) return;
    const PanelId panel = *context.state.trendPanel;
    const ReadingHistory& history = context.history.of(panel);
    TTrend& trend = *context.screen.trend;
    trend.setMinimum(history.scale.low);
    trend.setMaximum(history.scale.high);
    trend.setDecimals(history.scale.decimals);
    trend.setValue(context.screen.panel(panel).display->Value());
    const std::int64_t now = context.clock();
    history.copyRecent(now, LiveHistory::spanMs, context.history.scratch());
    trend.setSamples(context.history.scratch(), now);
}

}  // namespace diag

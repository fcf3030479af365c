// The demo: the live screens without a car or a box, with fixed identification texts,
// random readings, a lamp and a freeze frame that come on after a while, and a fixed code.
#include <QFrame>
#include <QPushButton>

#include "context.h"
#include "controls/Seven.h"
#include "controls/dmatrix.h"
#include "decode.h"
#include "format.h"
#include "history.h"
#include "indicators.h"
#include "layout.h"
#include "readings.h"
#include "steps.h"
#include "trendview.h"
#include "troublecodes.h"

namespace {

constexpr std::uint16_t demoCode = 0x0100;
// The lamp comes on in the 21st tick of the demo values.
constexpr std::uint16_t ticksBeforeLamp = 20;
constexpr int valuePauseMs = 500;

void showIdentity(diag::Screen& screen) {
    screen.pro->setValue("ISO9141-2");
    screen.tip->setValue("EOBD");
    screen.motor->setValue(dieselText);
    screen.cip->setValue("2600 v1.06");
}

// The demo's stored code lights the lamp and stores its freeze frame at the same moment.
void setIndicators(diag::Screen& screen, bool visible) {
    showLamp(screen, visible);
    showFreezeMarker(screen, visible);
}

void showCodeCount(diag::Screen& screen, const char* count) {
    screen.panel(PanelId::dtcc).display->setValue(count);
}

}  // namespace

namespace diag {

void demoScreenStep(StepContext& context) {
    AppState& s = context.state;
    Screen& screen = context.screen;
    clearValueArea(context);
    s.demoMode = true;
    screen.Panel3->show();
    screen.tamam->hide();
    screen.geri->show();
    showIdentity(screen);
    setMenuColor(screen, clLime);
    showMenuGroup(context, demoMenuGroup);
    // The code count first, then the panels of the demo readings in their order.
    placePanel(s, *screen.panel(PanelId::dtcc).panel);
    for (const DemoReading& reading : demoReadings)
        placePanel(s, *screen.panel(reading.panel).panel);
    s.screenState = ScreenState::demoValues;
    s.demoTicks = 0;
    showCodeCount(screen, "0");
}

void demoValuesStep(StepContext& context) {
    AppState& s = context.state;
    if (++s.demoTicks > ticksBeforeLamp) {
        s.demoTicks = 0;
        showCodeCount(context.screen, "1");
        setIndicators(context.screen, true);
    }
    for (const DemoReading& reading : demoReadings) {
        ValuePanel& panel = context.screen.panel(reading.panel);
        if (showIfUnticked(panel)) continue;
        const std::uint32_t drawn = s.demoRandom.below(reading.range);
        panel.display->setValue(formatFixed(drawn, 4, reading.decimals));
        context.history.record(reading.panel, context.clock(), drawn,
                               {0, double(reading.range - 1), reading.decimals});
    }
    refreshTrend(context);
    context.sleep(valuePauseMs);
}

void demoFreezeStep(StepContext& context) {
    AppState& s = context.state;
    Screen& screen = context.screen;
    clearValueArea(context);
    setIndicators(screen, false);
    showMenuGroup(context, freezeMenuGroup);
    screen.geri->show();
    placePanel(s, *screen.cdtc);
    for (const DemoFreezeValue& stored : demoFreezeValues)
        placePanel(s, *screen.panel(stored.panel).panel);
    screen.cdtcd->setValue(formatDtc(demoCode));
    for (const DemoFreezeValue& stored : demoFreezeValues)
        screen.panel(stored.panel).display->setValue(formatFixed(stored.value, 4, stored.decimals));
    s.screenState = ScreenState::demoFreezeShown;
}

void demoCodeStep(StepContext& context) {
    // Without DTCtexts.txt this fails with the error box and runs again on the next tick.
    lookupDtcText(context, *context.screen.codeRows[0], demoCode);
}

void demoClear(StepContext& context) {
    context.state.demoTicks = 0;
    showCodeCount(context.screen, "0");
    setIndicators(context.screen, false);
}

}  // namespace diag

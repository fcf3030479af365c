// The demo: the live screens without a car or a box, with fixed identification texts,
// random readings, a lamp and a freeze frame that come on after a while, and a fixed code.
#include <QFrame>
#include <QPushButton>

#include "app/Unit1.h"
#include "decode.h"
#include "format.h"
#include "indicators.h"
#include "layout.h"
#include "readings.h"
#include "steps.h"
#include "troublecodes.h"

namespace {

constexpr std::uint16_t demoCode = 0x0100;
// The lamp comes on in the 21st tick of the demo values.
constexpr std::uint16_t ticksBeforeLamp = 20;
constexpr int valuePauseMs = 500;

void showIdentity(TForm1& form) {
    form.pro->setValue("ISO9141-2");
    form.tip->setValue("EOBD");
    form.motor->setValue(dieselText);
    form.cip->setValue("2600 v1.06");
}

// The demo's stored code lights the lamp and stores its freeze frame at the same moment.
void setIndicators(TForm1& form, bool visible) {
    showLamp(form, visible);
    showFreezeMarker(form, visible);
}

void showCodeCount(TForm1& form, const char* count) {
    form.panel(PanelId::dtcc).display->setValue(count);
}

}  // namespace

namespace diag {

void demoScreenStep(TForm1& form) {
    AppState& s = form.state;
    form.dtc->hide();
    hideValuePanels(form);
    s.demoMode = true;
    form.Panel3->show();
    form.tamam->hide();
    form.geri->show();
    showIdentity(form);
    form.setMenuColor(clLime);
    form.showMenuGroup(demoMenuGroup);
    s.slotCount = 0;
    for (PanelId id : demoPanels) placePanel(s, *form.panel(id).panel);
    s.screenState = 101;
    s.demoTicks = 0;
    showCodeCount(form, "0");
}

void demoValuesStep(TForm1& form) {
    AppState& s = form.state;
    if (++s.demoTicks > ticksBeforeLamp) {
        s.demoTicks = 0;
        showCodeCount(form, "1");
        setIndicators(form, true);
    }
    for (const DemoReading& reading : demoReadings) {
        ValuePanel& panel = form.panel(reading.panel);
        if (!panel.ticked()) {
            panel.display->setValue(untickedText);
            continue;
        }
        const std::uint32_t drawn = s.demoRandom.below(reading.range);
        panel.display->setValue(formatFixed(drawn, 4, reading.decimals));
    }
    form.sleep(valuePauseMs);
}

void demoFreezeStep(TForm1& form) {
    AppState& s = form.state;
    form.dtc->hide();
    hideValuePanels(form);
    setIndicators(form, false);
    form.showMenuGroup(freezeMenuGroup);
    form.geri->show();
    s.slotCount = 0;
    placePanel(s, *form.cdtc);
    for (const DemoFreezeValue& stored : demoFreezeValues) {
        placePanel(s, *form.panel(stored.panel).panel);
    }
    form.cdtcd->setValue(formatDtc(demoCode));
    for (const DemoFreezeValue& stored : demoFreezeValues) {
        form.panel(stored.panel).display->setValue(formatFixed(stored.value, 4, 0));
    }
    s.screenState = 103;
}

void demoCodeStep(TForm1& form) {
    // Without DTCtexts.txt this fails with the error box and runs again on the next tick.
    lookupDtcText(form, *form.ekd1, demoCode);
}

void demoClear(TForm1& form) {
    form.state.demoTicks = 0;
    showCodeCount(form, "0");
    setIndicators(form, false);
}

}  // namespace diag

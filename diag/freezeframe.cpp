// The freeze frame screen: the readings the car stored with the code that set them
// (mode 2), shown once in the live panels with the code in its own panel in slot 1.
#include <QFrame>

#include "app/Unit1.h"
#include "decode.h"
#include "indicators.h"
#include "layout.h"
#include "obd.h"
#include "readings.h"
#include "steps.h"
#include "troublecodes.h"

namespace {

// Text of a reading the car refused to give from its freeze frame: every cell dark.
constexpr const char* notStoredText = "";

// A mode 2 answer carries the frame number in A, so its data begin at B.
constexpr std::size_t firstDataByte = reply::B;

void showStoredCode(TForm1& form) {
    AppState& s = form.state;
    s.slotCount = 0;
    placePanel(s, *form.cdtc);
    s.dtcChars = formatDtc(s.freezeDtc);
    form.cdtcd->setValue(s.dtcChars);
}

// Reads each supported stored value once. Returns false when the car stopped answering,
// so the whole screen is built again on the next tick.
bool readStoredValues(TForm1& form) {
    for (const Reading& reading : readingTable) {
        if (reading.kind != ReadingKind::value) continue;
        if (!isSupported(form.state.supportedPids, reading.pid)) continue;
        ValuePanel& panel = form.panel(*reading.panel);
        if (!panel.ticked()) {
            panel.display->setValue(untickedText);
            continue;
        }
        const bool answered = form.link.obdRequest(modeFreezeFrame, reading.pid);
        if (form.link.timedOut()) return false;
        // A refused request brings no stored value, and the link still holds the previous
        // reply: a dark display, never a value the car did not store.
        if (!answered) {
            panel.display->setValue(notStoredText);
            continue;
        }
        const auto& d = form.link.replyData;
        panel.display->setValue(readingText(reading, d[firstDataByte], d[firstDataByte + 1]));
    }
    return true;
}

}  // namespace

namespace diag {

void freezeBitmapsStep(TForm1& form) {
    readSupportBitmaps(form, modeFreezeFrame, firstDataByte);
    form.state.screenState = 142;
}

void freezeLayoutStep(TForm1& form) {
    form.dtc->hide();
    hideValuePanels(form);
    form.showMenuGroup(freezeMenuGroup);
    showStoredCode(form);
    layoutSupportedPanels(form, form.state.supportedPids, true);
    if (!readStoredValues(form)) return;
    form.state.screenState = 143;
}

void freezeWaitStep(TForm1& form) {
    showLamp(form, false);
    showFreezeMarker(form, false);
}

}  // namespace diag

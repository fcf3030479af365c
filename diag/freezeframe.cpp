// The freeze frame screen: the readings the car stored with the code that set them
// (mode 2), shown once in the live panels with the code in its own panel in slot 1.
#include <QFrame>

#include "context.h"
#include "controls/Seven.h"
#include "controls/dmatrix.h"
#include "decode.h"
#include "indicators.h"
#include "layout.h"
#include "obd.h"
#include "readings.h"
#include "steps.h"
#include "troublecodes.h"

namespace {

// A mode 2 answer carries the frame number in A, so its data begin at B.
constexpr std::size_t firstDataByte = reply::B;

void showStoredCode(diag::StepContext& context) {
    AppState& s = context.state;
    placePanel(s, *context.screen.cdtc);
    s.dtcChars = formatDtc(s.freezeDtc);
    context.screen.cdtcd->setValue(s.dtcChars);
}

// Reads each supported stored value once. Returns false when the car stopped answering,
// so the whole screen is built again on the next tick.
bool readStoredValues(diag::StepContext& context) {
    BoxLink& link = context.link;
    for (const Reading& reading : readingTable) {
        if (reading.kind != ReadingKind::value) continue;
        if (!isSupported(context.state.supportedPids, reading.pid)) continue;
        ValuePanel& panel = context.screen.panel(*reading.panel);
        if (showIfUnticked(panel)) continue;
        const bool answered = requestReading(link, modeFreezeFrame, reading, firstDataByte);
        if (link.timedOut()) return false;
        // A refused request, or a frame too short for the value, brings no stored value, and
        // the link still holds the previous reply: a dark display, never a value the car did
        // not store.
        if (!answered) {
            panel.display->setValue(blankText);
            continue;
        }
        const auto& d = link.replyData;
        panel.display->setValue(readingText(reading, d[firstDataByte], d[firstDataByte + 1]));
    }
    return true;
}

}  // namespace

namespace diag {

void freezeBitmapsStep(StepContext& context) {
    readSupportBitmaps(context, modeFreezeFrame, firstDataByte);
    context.state.screenState = ScreenState::freezeLayout;
}

void freezeLayoutStep(StepContext& context) {
    clearValueArea(context);
    showMenuGroup(context, freezeMenuGroup);
    showStoredCode(context);
    layoutSupportedPanels(context, context.state.supportedPids, true);
    if (!readStoredValues(context)) return;
    context.state.screenState = ScreenState::freezeShown;
}

void freezeWaitStep(StepContext& context) {
    showLamp(context.screen, false);
    showFreezeMarker(context.screen, false);
}

}  // namespace diag

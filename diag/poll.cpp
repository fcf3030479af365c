// The live data poll (state 50): one pass over the reading table per tick.
#include "app/Unit1.h"
#include "controls/Seven.h"
#include "decode.h"
#include "indicators.h"
#include "obd.h"
#include "readings.h"
#include "steps.h"

namespace {

constexpr std::uint8_t lampBit = 0x80;

// Shows a reading from the first two data bytes of its reply.
void showReading(TForm1& form, const Reading& reading, std::uint8_t a, std::uint8_t b) {
    if (reading.kind == ReadingKind::freezeCode) {
        form.state.freezeDtc = static_cast<std::uint16_t>(a * 256 + b);
        showFreezeMarker(form, form.state.freezeDtc != 0);
        return;
    }
    form.panel(*reading.panel).display->setValue(readingText(reading, a, b));
    if (reading.kind == ReadingKind::codeCount) showLamp(form, (a & lampBit) != 0);
}

bool isUnticked(TForm1& form, const Reading& reading) {
    return reading.panel && !form.panel(*reading.panel).ticked();
}

}  // namespace

namespace diag {

void pollStep(TForm1& form) {
    for (const Reading& reading : readingTable) {
        if (!isSupported(form.state.supportedPids, reading.pid)) continue;
        if (isUnticked(form, reading)) {
            form.panel(*reading.panel).display->setValue(untickedText);
            continue;
        }
        const bool answered = form.link.obdRequest(modeCurrentData, reading.pid);
        // A car that stops answering ends the pass; the next tick starts again at PID 01.
        if (form.link.timedOut()) return;
        // A refused request carries no data of this reading: its display keeps its text.
        if (!answered) continue;
        showReading(form, reading, form.link.replyData[reply::A], form.link.replyData[reply::B]);
    }
}

}  // namespace diag

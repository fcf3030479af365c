// The live data poll (ScreenState::livePoll): one pass over the reading table per tick.
#include "context.h"
#include "controls/Seven.h"
#include "decode.h"
#include "freshness.h"
#include "history.h"
#include "indicators.h"
#include "obd.h"
#include "readings.h"
#include "steps.h"
#include "trendview.h"

namespace {

constexpr std::uint8_t lampBit = 0x80;

// Shows a reading from the first two data bytes of its reply.
void showReading(diag::StepContext& context, const Reading& reading, std::uint8_t a,
                 std::uint8_t b) {
    if (reading.kind == ReadingKind::freezeCode) {
        context.state.freezeDtc = static_cast<std::uint16_t>(a * 256 + b);
        showFreezeMarker(context.screen, context.state.freezeDtc != 0);
        return;
    }
    context.screen.panel(*reading.panel).display->setValue(readingText(reading, a, b));
    diag::markFresh(context, *reading.panel);
    if (reading.kind == ReadingKind::codeCount) {
        showLamp(context.screen, (a & lampBit) != 0);
        return;
    }
    context.history.record(*reading.panel, context.clock(), reading.decode(a, b),
                           {reading.low, reading.high, reading.decimals});
}

// One pass over the reading table.
void pollPass(diag::StepContext& context) {
    BoxLink& link = context.link;
    for (const Reading& reading : readingTable) {
        if (!isSupported(context.state.supportedPids, reading.pid)) continue;
        if (reading.panel && showIfUnticked(context.screen.panel(*reading.panel))) continue;
        const bool answered = requestReading(link, modeCurrentData, reading, reply::A);
        // A car that stops answering ends the pass; the next tick starts again at PID 01.
        if (link.timedOut()) return;
        // A refused request, or a frame too short for the reading, carries no data of it:
        // its display keeps its text until that is too old to pass for live.
        if (!answered) continue;
        showReading(context, reading, link.replyData[reply::A], link.replyData[reply::B]);
    }
}

}  // namespace

namespace diag {

void pollStep(StepContext& context) {
    const std::int64_t passStart = context.clock();
    pollPass(context);
    dashStaleReadings(context, passStart);
    refreshTrend(context);
}

}  // namespace diag

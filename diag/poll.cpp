// The live data poll (ScreenState::livePoll): one pass over the reading table per tick.
#include <array>
#include <span>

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

// The rows a pass goes through: the supported readings in the table's order, each either
// asked for or unticked.
struct PassRow {
    const Reading* reading;
    bool asked;
};

void pollPass(diag::StepContext& context) {
    std::array<PassRow, readingTable.size()> rows{};
    std::array<PidAsk, readingTable.size()> asks{};
    std::size_t rowCount = 0, askCount = 0;
    for (const Reading& reading : readingTable) {
        if (!isSupported(context.state.supportedPids, reading.pid)) continue;
        const bool asked = !reading.panel || context.screen.panel(*reading.panel).ticked();
        rows[rowCount++] = {&reading, asked};
        if (asked) asks[askCount++] = {reading.pid, reading.answerBytes};
    }
    std::array<PidRead, readingTable.size()> reads{};

    // The rows are shown in their order as their reads become known, so the window shows
    // the first readings while the later ones are still asked for.
    std::size_t row = 0, next = 0;
    bool ended = false;
    const auto showKnown = [&](std::size_t known) {
        for (; !ended && row < rowCount; ++row) {
            const Reading& reading = *rows[row].reading;
            if (!rows[row].asked) {
                showIfUnticked(context.screen.panel(*reading.panel));
                continue;
            }
            if (next >= known) return;
            const PidRead& read = reads[next++];
            // A car that stops answering ends the pass; the next tick starts again at PID 01.
            if (read.outcome == PidOutcome::timedOut || read.outcome == PidOutcome::notAsked) {
                ended = true;
                return;
            }
            // A refused request, or a frame too short for the reading, carries no data of
            // it: its display keeps its text until that is too old to pass for live.
            if (read.outcome != PidOutcome::value || read.length < reading.bytes) continue;
            showReading(context, reading, read.data[reply::A], read.data[reply::B]);
        }
    };
    context.link.readCurrentData(std::span(asks.data(), askCount),
                                 std::span(reads.data(), askCount), showKnown);
    showKnown(askCount);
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

// The current data of a live data pass, through whichever interface is on the port.
#include <algorithm>

#include "link/Unit3.h"

// Fills out[i] for asks[i], so out needs at least as many entries as asks. An ELM327 gets the
// whole list at once; any other interface is asked PID by PID.
void BoxLink::readCurrentData(std::span<const PidAsk> asks, std::span<PidRead> out,
                              const ReadsDone& done) {
    // Calling an empty std::function throws, so a missing callback becomes one that does nothing.
    const ReadsDone tell = done ? done : [](std::size_t) {};
    std::fill(out.begin(), out.end(), PidRead{});
    const auto single = [this](const PidAsk& ask) {
        PidRead read;
        if (obdRequest(1, ask.pid)) {
            read.outcome = PidOutcome::value;
            read.length = dataLength;
            read.data = replyData;
        } else {
            read.outcome = timedOut() ? PidOutcome::timedOut : PidOutcome::refused;
        }
        return read;
    };
    if (isElm327()) {
        elm_.readCurrentData(asks, protocolMask, out, single, tell);
    } else {
        for (std::size_t i = 0; i < asks.size(); ++i) {
            out[i] = single(asks[i]);
            tell(i + 1);
            // The PIDs after it keep notAsked from the fill: a time-out at the third of five
            // leaves two unasked.
            if (out[i].outcome == PidOutcome::timedOut) break;
        }
    }
    // One timed-out read marks the whole pass, even when earlier PIDs brought values.
    timedOut_ = std::any_of(out.begin(), out.end(),
                            [](const PidRead& r) { return r.outcome == PidOutcome::timedOut; });
}

#include "link/elmgroup.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "link/elm327.h"

namespace {

constexpr std::uint8_t currentDataAnswer = 0x41;

}  // namespace

GroupSplit splitGroupedAnswer(std::span<const std::uint8_t> frame, ElmFamily family,
                              std::span<const PidAsk> asks) {
    GroupSplit split;
    if (family == ElmFamily::older || asks.size() > maxPidsPerRequest) return split;
    // Identifier (two bytes, or four on 29-bit CAN), then the length of the message that
    // begins with the service byte.
    const std::size_t lengthAt = family == ElmFamily::can29 ? 4 : 2;
    const std::size_t service = lengthAt + 1;
    if (frame.size() <= service || frame[service] != currentDataAnswer) return split;
    const std::size_t end = service + frame[lengthAt];
    if (frame[lengthAt] == 0 || end > frame.size()) return split;

    for (std::size_t i = 0; i < asks.size(); ++i) split.reads[i].outcome = PidOutcome::refused;
    for (std::size_t at = service + 1; at < end;) {
        const std::uint8_t pid = frame[at];
        const auto asked =
            std::find_if(asks.begin(), asks.end(), [pid](const PidAsk& a) { return a.pid == pid; });
        if (asked == asks.end()) return {};
        PidRead& read = split.reads[std::size_t(asked - asks.begin())];
        if (read.outcome == PidOutcome::value || at + 1 + asked->bytes > end) return {};
        read.outcome = PidOutcome::value;
        read.length = std::min<std::size_t>(asked->bytes, read.data.size());
        std::copy_n(frame.begin() + std::ptrdiff_t(at + 1), read.length, read.data.begin());
        at += 1 + asked->bytes;
    }
    split.splittable = true;
    return split;
}

// The adapter's side: requests of several PIDs, and when to stop making them.

void Elm327Commands::forgetGroups() {
    grouping_ = Grouping::untried;
    groupExpected_.clear();
}

bool Elm327Commands::readGroup(std::span<const PidAsk> group, std::uint16_t protocolMask,
                               std::span<PidRead> out, const SingleRead& single, bool& proven) {
    const RequestRead r = groupRequest(group, protocolMask, countDigit_);
    if (r.outcome == RequestOutcome::timedOut) {
        out[0].outcome = PidOutcome::timedOut;
        return true;
    }
    GroupSplit split;
    if (r.outcome == RequestOutcome::frame) {
        split =
            splitGroupedAnswer(std::span(r.frame.data(), r.length), elmFamily(protocolMask), group);
        if (!split.splittable) return false;
    } else {
        // NO DATA: not one of them came.
        for (std::size_t i = 0; i < group.size(); ++i) split.reads[i].outcome = PidOutcome::refused;
    }
    std::size_t values = 0;
    for (std::size_t i = 0; i < group.size(); ++i) {
        out[i] = split.reads[i];
        values += out[i].outcome == PidOutcome::value;
    }
    if (values >= 2) proven = true;
    if (grouping_ != Grouping::untried || values == group.size()) return true;
    // A car not yet seen to answer several PIDs a request: the PIDs its answer lacks are asked
    // on their own. One that answers so shows a car that takes one PID per request.
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (out[i].outcome == PidOutcome::value) continue;
        out[i] = single(group[i]);
        if (out[i].outcome == PidOutcome::timedOut) return true;
        if (out[i].outcome == PidOutcome::value) grouping_ = Grouping::singly;
    }
    return true;
}

void Elm327Commands::readCurrentData(std::span<const PidAsk> asks, std::uint16_t protocolMask,
                                     std::span<PidRead> out, const SingleRead& single,
                                     const ReadsDone& done) {
    // SAE J1979 allows several PIDs a request on CAN only.
    const bool can = elmFamily(protocolMask) != ElmFamily::older;
    bool proven = false;
    for (std::size_t i = 0; i < asks.size();) {
        const std::size_t n =
            can && grouping_ != Grouping::singly ? std::min(maxPidsPerRequest, asks.size() - i) : 1;
        if (n == 1) {
            out[i] = single(asks[i]);
            done(i + 1);
            if (out[i].outcome == PidOutcome::timedOut) return;
            ++i;
            continue;
        }
        const std::span<PidRead> reads = out.subspan(i, n);
        if (!readGroup(asks.subspan(i, n), protocolMask, reads, single, proven)) {
            // An answer that cannot be split: these PIDs again, and all from now on, singly.
            grouping_ = Grouping::singly;
            continue;
        }
        done(i + n);
        for (const PidRead& r : reads)
            if (r.outcome == PidOutcome::timedOut) return;
        i += n;
    }
    if (grouping_ == Grouping::untried && proven) grouping_ = Grouping::works;
}

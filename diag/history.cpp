/*
 * Keeps a fixed ring of timed samples for each value panel: record stores the scale and the
 * sample, and copyRecent unrolls a ring, oldest first, into the caller's vector.
 */
#include "history.h"

void ReadingHistory::add(const TrendSample& sample) {
    if (count_ < capacity) {
        ring_[(first_ + count_++) % capacity] = sample;
        return;
    }
    // Full: first_ is the oldest sample, so it is overwritten and its neighbour becomes the
    // oldest, while count_ stays at capacity.
    ring_[first_] = sample;
    first_ = (first_ + 1) % capacity;
}

void ReadingHistory::copyRecent(std::int64_t nowMs, std::int64_t spanMs,
                                std::vector<TrendSample>& out) const {
    out.clear();
    for (std::size_t i = 0; i < count_; ++i) {
        const TrendSample& s = ring_[(first_ + i) % capacity];
        if (nowMs - s.ms <= spanMs) out.push_back(s);
    }
}

LiveHistory::LiveHistory() : readings_(std::make_unique<std::array<ReadingHistory, panelCount>>()) {
    // Reserved up front, so copying even a full ring needs no reallocation.
    scratch_.reserve(ReadingHistory::capacity);
}

void LiveHistory::record(PanelId panel, std::int64_t ms, double value, const TrendScale& scale) {
    ReadingHistory& h = (*readings_)[static_cast<std::size_t>(panel)];
    h.scale = scale;
    h.add({ms, value});
}

void LiveHistory::clear() {
    for (ReadingHistory& h : *readings_) h.clear();
}

const ReadingHistory& LiveHistory::of(PanelId panel) const {
    return (*readings_)[static_cast<std::size_t>(panel)];
}

// The last minute of every reading while live data (or the demo) runs, so a reading's trend
// opens with its history: one ring of samples per value panel, its storage taken once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/trend.h"
#include "panels.h"

// The range a panel's trend is drawn over, and the decimals of its axis labels.
struct TrendScale {
    double low = 0;
    double high = 1;
    int decimals = 0;
};

// One reading's samples in the order they came. When the ring is full the oldest sample
// gives way; a pass runs at most once a tick (every 100 ms), so a minute fits.
class ReadingHistory {
public:
    static constexpr std::size_t capacity = 1024;

    void add(const TrendSample& sample);
    void clear() { first_ = count_ = 0; }
    std::size_t size() const { return count_; }
    // The samples taken less than spanMs before nowMs (and any later), oldest first, into
    // `out`, which keeps its storage.
    void copyRecent(std::int64_t nowMs, std::int64_t spanMs, std::vector<TrendSample>& out) const;

    TrendScale scale;  // of the reading that wrote the last sample

private:
    std::array<TrendSample, capacity> ring_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

class LiveHistory {
public:
    static constexpr std::int64_t spanMs = 60000;

    LiveHistory();
    void record(PanelId panel, std::int64_t ms, double value, const TrendScale& scale);
    void clear();
    const ReadingHistory& of(PanelId panel) const;
    // Room for one reading's recent samples, taken once, for the trend being shown.
    std::vector<TrendSample>& scratch() { return scratch_; }

private:
    std::vector<TrendSample> scratch_;
    std::unique_ptr<std::array<ReadingHistory, panelCount>> readings_;
};

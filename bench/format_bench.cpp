// Cost of the number texts: every display of every pass is written through formatFixed.
#include <benchmark/benchmark.h>

#include <array>

#include "diag/format.h"

namespace {

struct Sample {
    double value;
    int width;
    int decimals;
};

// Typical readings (engine speed, air flow, sensor volts, fuel trim) and an exact tie.
constexpr std::array<Sample, 5> samples{{
    {1726.0, 4, 0},
    {655.35, 4, 1},
    {0.45, 4, 3},
    {-0.78125, 3, 0},
    {12.5, 3, 0},
}};

void BM_FormatFixed(benchmark::State& state) {
    const Sample& s = samples[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(formatFixed(s.value, s.width, s.decimals));
}
BENCHMARK(BM_FormatFixed)->DenseRange(0, samples.size() - 1);

// A very small magnitude needs the longest exact expansion.
void BM_FormatFixedTiny(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(formatFixed(1e-300, 4, 3));
}
BENCHMARK(BM_FormatFixedTiny);

}  // namespace

// Cost of one repaint of the busiest displays of the main window: a 48-cell trouble-code
// line and a four-cell live-data panel, each drawn off-screen as a repaint does.
#include <benchmark/benchmark.h>

#include "controls/Seven.h"
#include "controls/dmatrix.h"

namespace {

void DotMatrixLine48(benchmark::State& state) {
    TDotMatrix5x7 d;
    d.resize(913, 33);
    d.setNumberOfDigits(48);
    d.setHorzSpace(1);
    d.setVertSpace(2);
    d.setThickness(3);
    d.setValue("P0301 Cylinder 1 misfire detected");
    for (auto _ : state) benchmark::DoNotOptimize(d.render());
}
BENCHMARK(DotMatrixLine48);

void SevenSegmentPanel(benchmark::State& state) {
    TSevenSegment s;
    s.resize(145, 49);
    s.setNumberOfDigits(4);
    s.setValueType(ssAlphaNumeric);
    s.setValue("0.450");
    for (auto _ : state) benchmark::DoNotOptimize(s.render());
}
BENCHMARK(SevenSegmentPanel);

}  // namespace

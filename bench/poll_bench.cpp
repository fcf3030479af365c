// One live data pass against the in-process simulated car: the program's own cost per pass
// (wall time) and the time the link would take at 9600 baud (the simulator's virtual clock,
// reported as link_ms per pass).
#include <benchmark/benchmark.h>

#include "app/Unit1.h"
#include "diag/steps.h"
#include "sim/simulator.h"

namespace {

class SilentMessages : public UserMessages {
public:
    void showMessage(const std::string&) override {}
    void showError(const std::string&) override {}
};

void pollPasses(benchmark::State& state, sim::Vehicle car) {
    sim::SimulatedBox box(car);
    box.openPort(0);
    SilentMessages messages;
    TForm1 form(
        box, [](int) {}, messages);
    form.Timer1->stop();
    form.link.protocolMask = car.protocolMask;
    form.state.supportedPids = sim::supportBitmaps(car.mode1Pids);
    diag::liveLayoutStep(form.context());
    const double startMs = box.nowMs();
    for (auto _ : state) diag::pollStep(form.context());
    state.counters["link_ms"] =
        benchmark::Counter((box.nowMs() - startMs) / static_cast<double>(state.iterations()));
}

void BM_PollPassPetrol(benchmark::State& state) {
    pollPasses(state, sim::petrolIso9141());
}
BENCHMARK(BM_PollPassPetrol);

void BM_PollPassEveryPid(benchmark::State& state) {
    pollPasses(state, sim::j1850AllPids());
}
BENCHMARK(BM_PollPassEveryPid);

}  // namespace

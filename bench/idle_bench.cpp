// Cost of the idle screens: the start, connect and no-connection steps write the same texts
// into their displays on every 100 ms tick. Each benchmark is one tick and the repaints it
// causes, in the real window under the offscreen platform; core_percent is the share of one
// core that ticking every 100 ms costs (CPU time of the process). The trouble codes shown
// have no step: the floor of a tick.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/Unit1.h"
#include "sim/simulator.h"

namespace {

class SilentMessages : public UserMessages {
public:
    void showMessage(const std::string&) override {}
    void showError(const std::string&) override {}
};

// The window reads menutexts.txt from the working directory: work in a scratch folder.
class ScratchFolder {
public:
    ScratchFolder() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "eobd-idle-XXXXXX");
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
        std::filesystem::copy_file(std::filesystem::path(EOBD_SOURCE_DIR) / "assets/menutexts.txt",
                                   path_ / "menutexts.txt");
        std::filesystem::current_path(path_);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }

private:
    std::filesystem::path previous_, path_;
};

void idleTicks(benchmark::State& state, ScreenState screen) {
    ScratchFolder folder;
    sim::SimulatedBox box(sim::petrolIso9141());
    SilentMessages messages;
    TForm1 form(
        box, [](int) {}, messages);
    form.Timer1->stop();
    form.show();
    form.state.screenState = ScreenState::menuTexts;
    form.ontimer();  // reads the menu texts
    form.state.screenState = screen;
    form.ontimer();  // the screen's first tick changes what is shown
    QApplication::processEvents();
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        form.state.screenState = screen;
        form.ontimer();
        QApplication::processEvents();
    }
    // The process's CPU time per tick over the 0.1 s between ticks, in percent.
    const double cpuSeconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["core_percent"] = cpuSeconds / double(state.iterations()) / 0.1 * 100.0;
}

void BM_IdleStartScreen(benchmark::State& state) {
    idleTicks(state, ScreenState::startScreen);
}
BENCHMARK(BM_IdleStartScreen);

void BM_IdleConnectScreen(benchmark::State& state) {
    idleTicks(state, ScreenState::connectScreen);
}
BENCHMARK(BM_IdleConnectScreen);

void BM_IdleNoConnectionScreen(benchmark::State& state) {
    idleTicks(state, ScreenState::noConnection);
}
BENCHMARK(BM_IdleNoConnectionScreen);

void BM_IdleScreenWithoutStep(benchmark::State& state) {
    idleTicks(state, ScreenState::codesShown);
}
BENCHMARK(BM_IdleScreenWithoutStep);

}  // namespace

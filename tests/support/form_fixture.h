// How to use: derive a test from FormFixture (or write `FormFixture(sim::dieselCan29())` in
// the constructor of a subclass for another car), call loadMenuTexts() to get past the
// banner and the file step, goToState(s) and runTicks(n) to drive the tick, then read the
// controls of `form`, the pauses in `pauses` and the boxes in `messages`.
//
// The window is a real TForm1 on an in-process SimulatedBox (virtual clock, no real time),
// shown under the offscreen platform, with its Timer1 stopped: a tick happens only when the
// test calls it. Each test runs in its own temporary working folder, so fixture files
// written with writeFile() are the ones the program reads.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "sim/simulator.h"
#include "temp_workdir.h"

// Failures name the state by its number.
inline void PrintTo(ScreenState s, std::ostream* os) {
    *os << static_cast<int>(s);
}

namespace testsupport {

inline std::filesystem::path sourceDir() {
    // This header sits in tests/support of the source tree.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// The sample menu text file shipped beside the program.
inline std::filesystem::path sampleMenuTexts() {
    return sourceDir() / "assets" / "menutexts.txt";
}
inline std::filesystem::path sampleDtcTexts() {
    return sourceDir() / "assets" / "DTCtexts.txt";
}

// Records every box instead of showing it.
class RecordingMessages : public UserMessages {
public:
    void showMessage(const std::string& text) override {
        shown.push_back(text);
        if (onMessage) onMessage();
    }
    void showError(const std::string& text) override {
        errors.push_back(text);
        if (onError) onError();
    }

    std::vector<std::string> shown;   // plain messages ("no port")
    std::vector<std::string> errors;  // error boxes, with their full stop
    // Run while the box would be on screen (e.g. to tick inside its modal loop).
    std::function<void()> onMessage;
    std::function<void()> onError;
};

}  // namespace testsupport

class FormFixture : public ::testing::Test {
protected:
    explicit FormFixture(sim::Vehicle vehicle = sim::petrolIso9141())
        : box(std::move(vehicle), sim::BoxOptions{}, messages.portMessages()),
          form(std::make_unique<TForm1>(
              box, [this](int ms) { pauses.push_back(ms); }, messages)) {
        form->clock = boxClock();
        form->Timer1->stop();
        form->show();
        // Lets the window be exposed, so an immediate repaint paints.
        QCoreApplication::processEvents();
    }
    // The same window with an ELM327 adapter on the port instead of the box.
    FormFixture(sim::Vehicle vehicle, sim::ElmOptions elm)
        : box(std::move(vehicle), std::move(elm), messages.portMessages()),
          form(std::make_unique<TForm1>(
              box, [this](int ms) { pauses.push_back(ms); }, messages)) {
        form->clock = boxClock();
        form->Timer1->stop();
        form->show();
        QCoreApplication::processEvents();
    }

    // Writes `bytes` as they are (no line-ending translation) into the working folder.
    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream out(dir.path() / name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    void copyFile(const std::filesystem::path& from, const std::string& name) {
        std::filesystem::copy_file(from, dir.path() / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The sample menutexts.txt (port digit 1) read by the step of ScreenState::menuTexts;
    // the box is then open and the next tick shows the start screen.
    void loadMenuTexts() {
        copyFile(testsupport::sampleMenuTexts(), "menutexts.txt");
        goToState(ScreenState::menuTexts);
        runTicks(1);
    }
    // The sample menu texts with another first character on line 2 ('0': no port).
    void writeSampleMenuTexts(char portDigit) {
        std::ifstream in(testsupport::sampleMenuTexts(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes[bytes.find('\n') + 1] = portDigit;
        writeFile("menutexts.txt", bytes);
    }
    // The sample DTCtexts.txt in the working folder.
    void writeDtcTexts() { copyFile(testsupport::sampleDtcTexts(), "DTCtexts.txt"); }

    // The window's clock: the simulator's virtual time.
    MsClock boxClock() {
        return [this] { return static_cast<std::int64_t>(box.nowUs() / 1000); };
    }

    void goToState(ScreenState s) { form->state.screenState = s; }
    ScreenState screenState() const { return form->state.screenState; }
    void runTicks(int n) {
        for (int i = 0; i < n; ++i) form->ontimer();
    }

    testsupport::TempWorkDir dir;  // first: the working folder exists before the window
    testsupport::RecordingMessages messages;
    std::vector<int> pauses;  // every pause of the sleeper, in milliseconds
    sim::SimulatedBox box;
    std::unique_ptr<TForm1> form;
};

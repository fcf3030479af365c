// eobd-boxsim serving an ELM327 adapter on a pseudo-terminal, read by the real serial port:
// it hears the PC only at its own rate, as the speed the PC set on its side of the line says.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "link/Unit3.h"
#include "tests/link/boxsim_program.h"
#include "tests/support/temp_workdir.h"

namespace {

namespace fs = std::filesystem;

class ElmSimulatorProgram : public ::testing::Test {
protected:
    void TearDown() override {
        if (child_ > 0) {
            kill(child_, SIGTERM);
            waitpid(child_, nullptr, 0);
        }
        if (said_) fclose(said_);
    }

    // Starts eobd-boxsim with these arguments and returns the line it printed when ready.
    std::string start(std::initializer_list<const char*> args) {
        std::vector<const char*> argv{"--dir", dir_.c_str()};
        argv.insert(argv.end(), args.begin(), args.end());
        const BoxSimProcess started = startBoxSim(argv);
        child_ = started.pid;
        said_ = started.said;
        if (said_ == nullptr) return {};
        char line[256] = {};
        if (fgets(line, sizeof line, said_) == nullptr) return {};
        return line;
    }

    // Sends a line and collects what comes back until the prompt or 1.5 s of silence.
    static std::string say(SerialPort& port, const std::string& line) {
        port.purgePort();
        for (const char c : line + "\r") port.writeByte(static_cast<std::uint8_t>(c));
        std::string text;
        for (;;) {
            const std::uint8_t b = port.readByte(1500);
            if (port.timedOut()) break;
            text += static_cast<char>(b);
            if (b == '>') break;
        }
        return text;
    }

    testsupport::TempWorkDir work_;  // first: the folder outlives the simulator linked in it
    const fs::path& dir_ = work_.path();
    pid_t child_ = -1;
    FILE* said_ = nullptr;
};

TEST_F(ElmSimulatorProgram, AnswersAtItsRateOnly) {
    const std::string ready = start({"--interface", "elm327", "--baud", "115200", "--port", "3",
                                     "--vehicle", "diesel", "--second-ecu"});
    EXPECT_EQ(ready.rfind("serving diesel behind an ELM327 v1.5 at 115200 baud on /dev/pts/", 0),
              0u)
        << ready;
    SerialPort port(nullptr);
    port.openPort(2);  // 9600, as every open
    EXPECT_EQ(say(port, "ATI"), "");
    ASSERT_TRUE(port.setSpeed(38400));
    EXPECT_EQ(say(port, "ATI"), "");
    ASSERT_TRUE(port.setSpeed(115200));
    EXPECT_EQ(say(port, "ATI"), "ATI\rELM327 v1.5\r\r>");
    EXPECT_EQ(say(port, "ATE0"), "ATE0\rOK\r\r>");
    EXPECT_EQ(say(port, "ATH1"), "OK\r\r>");
    EXPECT_EQ(say(port, "0100"),
              "SEARCHING...\r18 DA F1 10 06 41 00 D8 3B 80 11 00 \r"
              "18 DA F1 18 06 41 00 80 08 00 00 00 \r\r>");
    port.closePort();
}

TEST_F(ElmSimulatorProgram, OlderChipAndItsCommandLine) {
    const std::string ready =
        start({"--interface", "elm327", "--elm-version", "1.2", "--baud", "9600"});
    EXPECT_NE(ready.find("ELM327 v1.2 at 9600 baud"), std::string::npos) << ready;
    SerialPort port(nullptr);
    port.openPort(0);
    EXPECT_EQ(say(port, "ATI"), "ATI\rELM327 v1.2\r\r>");
    port.closePort();

    struct Row {
        const char* args;
        int exitCode;
    };
    const Row rows[] = {
        {"--interface usb", 2},  {"--baud 12345", 2}, {"--baud 1200", 2},
        {"--elm-version 15", 2}, {"--interface", 2},  {"--chip 0", 2},
        {"--firmware 70000", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args);
        const std::string command = std::string("'") + EOBD_BOXSIM + "' --dir '" + dir_.string() +
                                    "/none' " + row.args + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.exitCode);
    }
    FILE* help = popen((std::string("'") + EOBD_BOXSIM + "' --help").c_str(), "r");
    ASSERT_NE(help, nullptr);
    std::string text;
    char chunk[256];
    while (fgets(chunk, sizeof chunk, help) != nullptr) text += chunk;
    pclose(help);
    for (const char* option :
         {"--interface box|elm327", "--baud N", "--elm-version X.Y", "--second-ecu"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

// For a window test that compares a box with an ELM327 v1.5: the same identity.
TEST_F(ElmSimulatorProgram, BoxReportsTheChipAndFirmwareGiven) {
    start({"--chip", "327", "--firmware", "150"});
    SerialPort port(nullptr);
    port.openPort(0);
    BoxLink link(port);
    EXPECT_EQ(link.readBoxIdentity(), 1);
    EXPECT_EQ(link.chipNumber, 327);
    EXPECT_EQ(link.firmwareVersion, 150);
    port.closePort();
}

}  // namespace

// The POSIX serial port over a real pseudo-terminal, served by the simulated box. These
// tests take real time and measure "about its time-out" loosely.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/Unit3.h"
#include "sim/ptyserver.h"
#include "tests/link/boxsim_program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

void waitForAnswer() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// A temporary working folder holding COM1, linked to a box served from a thread.
class PtyPort : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/eobd-link-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        oldDir_ = fs::current_path();
        fs::current_path(dir_);
    }

    void TearDown() override {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        server_.reset();
        fs::current_path(oldDir_);
        fs::remove_all(dir_);
    }

    // Faults are armed before the serving thread starts: the core is then its alone.
    void serve(sim::Vehicle vehicle, const std::vector<sim::Fault>& faults = {}, int com = 1) {
        server_ = std::make_unique<sim::PtyServer>(std::move(vehicle));
        ASSERT_TRUE(server_->open()) << server_->error();
        ASSERT_TRUE(server_->linkAs(dir_.string(), com)) << server_->error();
        for (const sim::Fault& f : faults) server_->core().armFault(f);
        thread_ = std::thread([this] { server_->serve([this] { return !stop_.load(); }); });
    }

    // The cable plugged back: a new box on a new pseudo-terminal, linked as COM1 in place of
    // the old one.
    void replug(sim::Vehicle vehicle) {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        server_.reset();
        stop_ = false;
        serve(std::move(vehicle));
    }

    MessageSink recordTo(std::vector<std::string>& shown) {
        return [&shown](const std::string& text) { shown.push_back(text); };
    }

    fs::path dir_;
    fs::path oldDir_;
    std::unique_ptr<sim::PtyServer> server_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

TEST_F(PtyPort, FollowsTheComEntryToTheBox) {
    serve(sim::petrolIso9141());
    std::vector<std::string> shown;
    SerialPort port(recordTo(shown));
    port.openPort(0);
    EXPECT_TRUE(shown.empty());
    BoxLink link(port);
    EXPECT_EQ(link.readBoxIdentity(), 1);
    EXPECT_EQ(link.chipNumber, 2600);
    EXPECT_EQ(link.firmwareVersion, 106);
    ASSERT_TRUE(link.obdRequest(1, 0x0F));
    EXPECT_EQ(link.replyData[reply::A], 65);
    ASSERT_TRUE(link.obdRequest(3, noPid));
    EXPECT_EQ(link.rxBuffer[4], 0x01);  // P0100, high byte ahead of A
}

TEST_F(PtyPort, IndexSevenOpensCom8) {
    serve(sim::dieselCan29(), {}, 8);
    std::vector<std::string> shown;
    SerialPort port(recordTo(shown));
    port.openPort(7);
    EXPECT_TRUE(shown.empty());
    BoxLink link(port);
    EXPECT_EQ(link.readBoxIdentity(), 512);
}

TEST_F(PtyPort, PurgeDropsWhatCameBeforeIt) {
    serve(sim::petrolIso9141());
    SerialPort port(nullptr);
    port.openPort(0);
    port.writeByte(3);
    waitForAnswer();
    EXPECT_EQ(port.readByte(50), 3);  // status; two more bytes are waiting
    port.purgePort();
    port.readByte(50);
    EXPECT_TRUE(port.timedOut());
}

TEST_F(PtyPort, ByteZeroIsNotATimeOut) {
    serve(sim::petrolIso9141(), {{sim::FaultKind::replaceByte, sim::answer::idStatus, 0x00}});
    SerialPort port(nullptr);
    port.openPort(0);
    port.writeByte(3);
    EXPECT_EQ(port.readByte(500), 0);
    EXPECT_FALSE(port.timedOut());
}

TEST_F(PtyPort, ReadWaitsAboutItsTimeOutAndNoLongerThanTheByte) {
    serve(sim::petrolIso9141());
    SerialPort port(nullptr);
    port.openPort(0);

    auto start = Clock::now();
    port.readByte(50);
    const long silent = msSince(start);
    EXPECT_TRUE(port.timedOut());
    EXPECT_GE(silent, 45);
    EXPECT_LT(silent, 500);

    port.writeByte(3);
    waitForAnswer();
    start = Clock::now();
    port.readByte(1000);
    EXPECT_FALSE(port.timedOut());
    EXPECT_LT(msSince(start), 50);
}

TEST_F(PtyPort, SecondOpenOfAHeldPortFailsOnce) {
    serve(sim::petrolIso9141());
    std::vector<std::string> shown;
    SerialPort first(recordTo(shown));
    SerialPort second(recordTo(shown));
    first.openPort(0);
    second.openPort(0);
    EXPECT_EQ(shown, std::vector<std::string>{"no port"});

    const auto start = Clock::now();
    second.readByte(1000);
    EXPECT_TRUE(second.timedOut());
    EXPECT_LT(msSince(start), 50);

    BoxLink link(first);
    link.pingBox();
    EXPECT_FALSE(link.timedOut());
}

TEST_F(PtyPort, BoxServesAgainAfterThePortIsClosedAndReopened) {
    serve(sim::dieselCan29());
    std::vector<std::string> shown;
    {
        SerialPort port(recordTo(shown));
        port.openPort(0);
        BoxLink link(port);
        EXPECT_EQ(link.readBoxIdentity(), 512);
        port.closePort();
    }
    SerialPort again(recordTo(shown));
    again.openPort(0);
    BoxLink link(again);
    EXPECT_EQ(link.readBoxIdentity(), 512);
    EXPECT_TRUE(shown.empty());
}

TEST_F(PtyPort, IndexAboveSevenOpensNothing) {
    serve(sim::petrolIso9141());
    std::vector<std::string> shown;
    SerialPort port(recordTo(shown));
    port.openPort(8);
    EXPECT_TRUE(shown.empty());
    port.writeByte(3);
    const auto start = Clock::now();
    port.readByte(1000);
    EXPECT_TRUE(port.timedOut());
    EXPECT_LT(msSince(start), 50);
}

TEST_F(PtyPort, HangUpInMidFrameIsATimeOut) {
    serve(sim::petrolIso9141(), {{sim::FaultKind::hangUp, sim::answer::frame(3)}});
    SerialPort port(nullptr);
    port.openPort(0);
    BoxLink link(port);
    const auto start = Clock::now();
    EXPECT_FALSE(link.obdRequest(1, 0x0C));
    EXPECT_TRUE(link.timedOut());
    link.pingBox();  // the line is gone: reads fail, and do not wait
    EXPECT_TRUE(link.timedOut());
    EXPECT_LT(msSince(start), 1000);
}

// The cable pulled in the middle of a frame and plugged back: the descriptor of the old line
// reports the hang-up; a reopen before the replug finds nothing and says nothing; a reopen
// after it reaches the new box.
TEST_F(PtyPort, HungUpPortIsUnhealthyAndReopensOntoTheReplugged) {
    serve(sim::petrolIso9141(), {{sim::FaultKind::hangUp, sim::answer::frame(3)}});
    std::vector<std::string> shown;
    SerialPort port(recordTo(shown));
    EXPECT_FALSE(port.portHealthy());  // nothing open yet
    port.openPort(0);
    EXPECT_TRUE(port.portHealthy());
    BoxLink link(port);
    EXPECT_FALSE(link.obdRequest(1, 0x0C));
    EXPECT_TRUE(link.timedOut());
    EXPECT_FALSE(port.portHealthy());

    port.reopenPort(0);  // COM1 leads to a pseudo-terminal that is gone
    EXPECT_FALSE(port.portHealthy());

    replug(sim::dieselCan29());
    EXPECT_FALSE(port.portHealthy());
    link.pingBox();
    EXPECT_TRUE(link.timedOut());
    port.reopenPort(0);
    EXPECT_TRUE(port.portHealthy());
    EXPECT_EQ(link.readBoxIdentity(), 512);
    EXPECT_TRUE(port.portHealthy());
    EXPECT_TRUE(shown.empty());
}

// A healthy port reopened is a port closed and opened again: the exclusive hold is let go
// and taken anew, and the box still answers.
TEST_F(PtyPort, ReopenOfAHealthyPortKeepsItWorking) {
    serve(sim::petrolIso9141());
    std::vector<std::string> shown;
    SerialPort port(recordTo(shown));
    port.openPort(0);
    port.reopenPort(0);
    EXPECT_TRUE(port.portHealthy());
    BoxLink link(port);
    EXPECT_EQ(link.readBoxIdentity(), 1);
    SerialPort other(recordTo(shown));
    other.openPort(0);  // still held exclusively
    EXPECT_EQ(shown, std::vector<std::string>{"no port"});
    port.reopenPort(8);  // no COM9: closed, nothing opened
    EXPECT_FALSE(port.portHealthy());
}

// A COM entry that is no terminal is no port: nothing is written to it, read from it or
// truncated, "no port" is shown once, and nothing hangs.
TEST(NotATerminal, IsNoPortAndIsLeftUntouched) {
    char pattern[] = "/tmp/eobd-notty-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path oldDir = fs::current_path();
    fs::current_path(dir);
    const std::string contents = "\x06\x02\x08HqK\x41\x0D\x32 a file, not a box\n";
    {
        FILE* f = std::fopen("file", "wb");
        std::fwrite(contents.data(), 1, contents.size(), f);
        std::fclose(f);
    }
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    fs::create_directory("folder");

    for (const char* target : {"file", "fifo", "folder", "/dev/null", "missing"}) {
        SCOPED_TRACE(target);
        fs::remove("COM1");
        fs::create_symlink(target, "COM1");
        std::vector<std::string> shown;
        const auto start = Clock::now();
        {
            SerialPort port([&](const std::string& text) { shown.push_back(text); });
            port.openPort(0);
            EXPECT_FALSE(port.portHealthy());
            BoxLink link(port);
            link.pingBox();
            EXPECT_TRUE(link.timedOut());
            EXPECT_FALSE(link.obdRequest(1, 0x0D));
            port.reopenPort(0);
            EXPECT_FALSE(port.portHealthy());
        }
        EXPECT_LT(msSince(start), 1000);
        EXPECT_EQ(shown, std::vector<std::string>{"no port"});
    }
    std::ifstream in("file", std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, contents);

    fs::current_path(oldDir);
    fs::remove_all(dir);
}

TEST_F(PtyPort, KeepsStopBitsAndFlowControlAsFound) {
    serve(sim::petrolIso9141());
    const int fd = ::open(server_->slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(fd, &before), 0);
    before.c_cflag = (before.c_cflag & ~CSIZE) | CS7 | CSTOPB | PARENB | CRTSCTS;
    before.c_iflag |= IXON | IXOFF;
    cfsetispeed(&before, B2400);
    cfsetospeed(&before, B2400);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &before), 0);

    SerialPort port(nullptr);
    port.openPort(0);
    termios after{};
    ASSERT_EQ(tcgetattr(fd, &after), 0);
    close(fd);
    EXPECT_EQ(after.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(after.c_cflag & PARENB);
    EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B9600));
    EXPECT_TRUE(after.c_cflag & CSTOPB);
    EXPECT_TRUE(after.c_cflag & CRTSCTS);
    EXPECT_TRUE(after.c_iflag & IXON);
    EXPECT_TRUE(after.c_iflag & IXOFF);
    EXPECT_FALSE(after.c_lflag & (ICANON | ECHO));
}

// eobd-boxsim started as a user would start it, read by the real port; stopped by a kill or
// by closing its terminal, it removes its link.
TEST_F(PtyPort, BoxSimulatorProgramServesAVehicle) {
    for (const int stopSignal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(stopSignal);
        const auto [child, said] =
            startBoxSim({"--vehicle", "diesel", "--port", "2", "--dir", dir_.c_str()});
        ASSERT_GE(child, 0);
        char line[256] = {};
        ASSERT_NE(fgets(line, sizeof line, said), nullptr);
        const std::string text = line;
        EXPECT_EQ(text.rfind("serving diesel on /dev/pts/", 0), 0u) << text;
        EXPECT_NE(text.find(", linked as " + dir_.string() + "/COM2\n"), std::string::npos) << text;

        SerialPort port(nullptr);
        port.openPort(1);
        BoxLink link(port);
        EXPECT_EQ(link.readBoxIdentity(), 512);
        ASSERT_TRUE(link.obdRequest(1, 0x2F));
        EXPECT_EQ(link.replyData[reply::A], 0x9A);
        port.closePort();

        kill(child, stopSignal);
        int status = 0;
        waitpid(child, &status, 0);
        fclose(said);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "COM2")));
    }
}

// A command line eobd-boxsim cannot serve ends it at once, with nothing linked: a help
// request that went on to serve would leave a COM entry behind and never return.
TEST_F(PtyPort, BoxSimulatorProgramAnswersItsCommandLine) {
    struct Row {
        const char* args;
        int exitCode;  // 0: the help text on standard output; otherwise nothing there
    };
    const Row rows[] = {
        {"--help", 0}, {"--vehicle bus", 2}, {"--port 9", 2}, {"--port", 2}, {"--speed 9600", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args);
        const std::string command = std::string("'") + EOBD_BOXSIM + "' --dir '" + dir_.string() +
                                    "' " + row.args + " 2>/dev/null";
        FILE* out = popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string said;
        char chunk[256];
        while (fgets(chunk, sizeof chunk, out) != nullptr) said += chunk;
        const int status = pclose(out);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.exitCode);
        EXPECT_TRUE(row.exitCode == 0 ? said.starts_with("usage: eobd-boxsim") : said.empty())
            << said;
        EXPECT_TRUE(fs::is_empty(dir_));
    }
}

}  // namespace

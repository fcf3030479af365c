// The POSIX serial port over a real pseudo-terminal, served by the simulated box. These
// tests take real time and measure "about its time-out" loosely.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/tty.h>  // N_NULL
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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
#include "tests/support/temp_workdir.h"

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
    void TearDown() override {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        server_.reset();
    }

    // Faults are armed before the serving thread starts: the core is then its alone.
    void serve(sim::Vehicle vehicle, const std::vector<sim::Fault>& faults = {}, int com = 1) {
        server_ = std::make_unique<sim::PtyServer>(std::move(vehicle), options_);
        if (kernelTty_) server_->keepKernelSettings();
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

    testsupport::TempWorkDir work_;  // first: the working folder outlives everything served in it
    const fs::path& dir_ = work_.path();
    bool kernelTty_ = false;  // the PC's side as the kernel makes a new terminal
    sim::BoxOptions options_;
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
    const testsupport::TempWorkDir work;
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
}

// What a program that had the tty before may leave: XON/XOFF and hardware flow control, line
// editing and echo, CR and LF mapping, the eighth bit stripped, parity marks, output
// processing, 7 data bits with parity, two stop bits, another speed.
void leaveTtyAsAnotherProgramWould(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    tio.c_iflag |= IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | INPCK | IUCLC |
                   IGNBRK | BRKINT;
    tio.c_oflag |= OPOST | ONLCR | OCRNL | OLCUC;
    tio.c_lflag |= ICANON | ECHO | ECHONL | ISIG | IEXTEN;
    tio.c_cflag = (tio.c_cflag & ~CSIZE & ~CLOCAL) | CS7 | PARENB | PARODD | CSTOPB | CRTSCTS;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 5;
    cfsetispeed(&tio, B2400);
    cfsetospeed(&tio, B2400);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &tio), 0);
    close(fd);
}

// A plain line: no setting left that changes, drops or holds back a byte either way.
void expectPlainLine(const termios& t, speed_t speed) {
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | INPCK |
                           IUCLC | IGNBRK | BRKINT | IGNPAR),
              0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_TRUE(t.c_cflag & CREAD);
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(cfgetispeed(&t), speed);
    EXPECT_EQ(cfgetospeed(&t), speed);
}

termios settingsOf(const std::string& path) {
    termios t{};
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(tcgetattr(fd, &t), 0);
    close(fd);
    return t;
}

TEST_F(PtyPort, MakesAPlainLineOfWhatAnotherProgramLeft) {
    serve(sim::petrolIso9141());
    leaveTtyAsAnotherProgramWould(server_->slavePath());
    std::vector<std::string> shown;
    SerialPort port(recordTo(shown));
    port.openPort(0);
    EXPECT_TRUE(shown.empty());
    expectPlainLine(settingsOf(server_->slavePath()), B9600);
}

// The i-th PID of the line-check car answers the bytes 5i .. 5i + 4 (counted on past 0xFF
// from 0 again), so its 52 PIDs carry every byte value.
std::vector<std::uint8_t> lineCheckPids() {
    std::vector<std::uint8_t> pids;
    for (int pid = 0x03; pid <= 0x37; ++pid)
        if (pid != 0x20) pids.push_back(static_cast<std::uint8_t>(pid));
    return pids;
}

// Every byte value as frame data, through the box commands, over a tty as the kernel makes
// it (XON/XOFF on: 0x11 and 0x13 vanish, and a 0x13 stops the PC's own output) and over one
// that another program left in a worse state, for each frame layout.
TEST_F(PtyPort, EveryByteValuePassesWhateverStateTheTtyWasIn) {
    kernelTty_ = true;
    options_.bytePeriodUs = 0;
    options_.reactionUs = 0;
    for (const bool leftDirty : {false, true}) {
        for (const std::uint16_t protocol : {1, 128, 512}) {
            SCOPED_TRACE(std::string(leftDirty ? "left by another program, " : "kernel's, ") +
                         "protocol " + std::to_string(protocol));
            sim::Vehicle car = sim::everyByte();
            car.protocolMask = protocol;
            car.responseUs = 0;
            replug(car);
            if (leftDirty) leaveTtyAsAnotherProgramWould(server_->slavePath());
            SerialPort port(nullptr);
            port.openPort(0);
            BoxLink link(port);
            ASSERT_EQ(link.readBoxIdentity(), protocol);
            std::vector<bool> seen(256, false);
            int next = 0;
            for (const std::uint8_t pid : lineCheckPids()) {
                const bool complete = link.obdRequest(1, pid);
                std::vector<int> data(link.replyData.begin(), link.replyData.begin() + 5);
                std::vector<int> expected;
                for (int i = 0; i < 5; ++i) expected.push_back((next + i) % 256);
                next += 5;
                // After the first loss every later request is lost too: one report is enough.
                ASSERT_TRUE(complete && !link.timedOut() && data == expected)
                    << "PID " << int{pid} << (complete ? " answered wrong data" : " got no frame");
                for (const int b : data) seen[static_cast<std::size_t>(b)] = true;
            }
            EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
        }
    }
}

// The speeds an interface listens at, each read back from the tty with the line still plain;
// any other speed is refused and leaves the line as it was; the next open is the box's 9600.
TEST_F(PtyPort, TakesEachLineSpeedAndNoOther) {
    kernelTty_ = true;
    serve(sim::petrolIso9141());
    std::vector<std::string> shown;
    SerialPort port(recordTo(shown));
    EXPECT_FALSE(port.setSpeed(38400));  // nothing open
    port.openPort(0);
    const struct {
        std::uint32_t baud;
        speed_t code;
    } rates[] = {{38400, B38400},   {9600, B9600},     {115200, B115200}, {57600, B57600},
                 {230400, B230400}, {500000, B500000}, {19200, B19200}};
    for (const auto& rate : rates) {
        SCOPED_TRACE(rate.baud);
        EXPECT_TRUE(port.setSpeed(rate.baud));
        expectPlainLine(settingsOf(server_->slavePath()), rate.code);
    }
    for (const std::uint32_t baud : {0u, 1200u, 9601u, 12345u, 460800u, 1000000u, 4000000u}) {
        SCOPED_TRACE(baud);
        EXPECT_FALSE(port.setSpeed(baud));
        expectPlainLine(settingsOf(server_->slavePath()), B19200);
    }
    EXPECT_TRUE(port.setSpeed(9600));
    BoxLink link(port);
    link.pingBox();
    EXPECT_FALSE(link.timedOut());
    port.setSpeed(115200);
    port.reopenPort(0);
    expectPlainLine(settingsOf(server_->slavePath()), B9600);
    EXPECT_TRUE(shown.empty());
}

// A tty whose settings are locked (by its administrator) takes tcsetattr without an error
// and keeps XON/XOFF on: only reading the settings back shows that the line is not plain.
TEST_F(PtyPort, LineThatCannotBeMadePlainIsNoPort) {
    kernelTty_ = true;
    serve(sim::petrolIso9141());
    const int fd = ::open(server_->slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios lock{};
    lock.c_iflag = IXON;
    if (ioctl(fd, TIOCSLCKTRMIOS, &lock) != 0) {
        close(fd);
        GTEST_SKIP() << "locking a tty's settings takes the administrator's rights";
    }
    std::vector<std::string> shown;
    SerialPort port(recordTo(shown));
    port.openPort(0);
    EXPECT_EQ(shown, std::vector<std::string>{"no port"});
    EXPECT_FALSE(port.portHealthy());
    BoxLink link(port);
    link.pingBox();
    EXPECT_TRUE(link.timedOut());
    // Not held: once the lock is gone the port opens.
    lock.c_iflag = 0;
    ASSERT_EQ(ioctl(fd, TIOCSLCKTRMIOS, &lock), 0);
    close(fd);
    shown.clear();
    port.openPort(0);
    EXPECT_TRUE(shown.empty());
    link.pingBox();
    EXPECT_FALSE(link.timedOut());
}

// A tty that another program holds with a line discipline of its own (here one that drops
// every byte) is in use: "no port", and the other program's discipline is left alone.
TEST_F(PtyPort, TtyHeldWithAnotherLineDisciplineIsNoPort) {
    serve(sim::petrolIso9141());
    const int other = ::open(server_->slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    int discipline = N_NULL;
    if (ioctl(other, TIOCSETD, &discipline) != 0) {
        close(other);
        GTEST_SKIP() << "this kernel has no null line discipline";
    }
    std::vector<std::string> shown;
    SerialPort port(recordTo(shown));
    port.openPort(0);
    EXPECT_EQ(shown, std::vector<std::string>{"no port"});
    ASSERT_EQ(ioctl(other, TIOCGETD, &discipline), 0);
    EXPECT_EQ(discipline, N_NULL);

    discipline = N_TTY;  // the other program is done with it
    ASSERT_EQ(ioctl(other, TIOCSETD, &discipline), 0);
    close(other);
    shown.clear();
    port.openPort(0);
    EXPECT_TRUE(shown.empty());
    BoxLink link(port);
    link.pingBox();
    EXPECT_FALSE(link.timedOut());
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

#include "sim/ptyserver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

// The kind PC side: raw before the PC sets up anything (no echo, no line editing, no flow
// control).
void makeRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return;
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
}

}  // namespace

PtyServer::PtyServer(Vehicle vehicle, BoxOptions options)
    : core_(std::move(vehicle), options), startUs_(nowUs()) {}

PtyServer::~PtyServer() {
    if (!linkPath_.empty()) {
        char target[256] = {};
        const ssize_t n = readlink(linkPath_.c_str(), target, sizeof target - 1);
        // Remove the link only if it is still ours; another server may have taken the name.
        if (n > 0 && slavePath_ == std::string(target, static_cast<std::size_t>(n)))
            unlink(linkPath_.c_str());
    }
    if (heldSlave_ >= 0) close(heldSlave_);
    if (master_ >= 0) close(master_);
}

bool PtyServer::open() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error_ = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    const char* name = ptsname(master_);
    if (name == nullptr) {
        error_ = "cannot name the pseudo-terminal";
        return false;
    }
    slavePath_ = name;
    heldSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (heldSlave_ < 0) {
        error_ = "cannot open " + slavePath_ + ": " + std::strerror(errno);
        return false;
    }
    if (!kernelSettings_) makeRaw(heldSlave_);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

bool PtyServer::linkAs(const std::string& dir, int port) {
    const std::string path = dir + "/COM" + std::to_string(port);
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error_ = path + " exists and is not a link";
            return false;
        }
        unlink(path.c_str());
    }
    if (symlink(slavePath_.c_str(), path.c_str()) != 0) {
        error_ = "cannot link " + path + ": " + std::strerror(errno);
        return false;
    }
    linkPath_ = path;
    return true;
}

std::int64_t PtyServer::nowUs() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Each byte leaves at the moment the box's model gives it on the monotonic clock, to the
// microsecond: a wait rounded to whole milliseconds would make every answer late by up to
// a millisecond, and a benchmark of the tester would measure the simulator instead.
void PtyServer::serve(const std::function<bool()>& keepGoing) {
    // The kernel may otherwise run a timer up to 50 us late to batch wake-ups.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    constexpr std::int64_t askEveryUs = 50000;
    while (master_ >= 0 && keepGoing()) {
        std::int64_t waitUs = askEveryUs;
        if (!due_.empty())
            waitUs = std::clamp<std::int64_t>(due_.front().atUs - nowUs(), 0, askEveryUs);
        const timespec wait{static_cast<time_t>(waitUs / 1000000),
                            static_cast<long>(waitUs % 1000000 * 1000)};
        pollfd p{master_, POLLIN, 0};
        if (ppoll(&p, 1, &wait, nullptr) > 0 && (p.revents & POLLIN)) takeInput();
        sendDue();
        hangUpWhenSent();
    }
}

void PtyServer::takeInput() {
    std::uint8_t buf[64];
    const ssize_t n = read(master_, buf, sizeof buf);
    for (ssize_t i = 0; i < n; ++i) {
        const std::int64_t now = nowUs();
        if (onInput_) onInput_(buf[i]);
        const Answer answer = core_.receive(buf[i], now - startUs_);
        const std::int64_t lastUs = putOnLine(answer, now, core_.options().bytePeriodUs, due_);
        if (answer.hangUp) hangUpAtUs_ = lastUs;
    }
}

void PtyServer::sendDue() {
    while (!due_.empty() && due_.front().atUs <= nowUs()) {
        if (write(master_, &due_.front().value, 1) != 1) return;  // try again next round
        due_.pop_front();
    }
}

// A hang-up closes both our ends: the PC's reads then see the line gone.
void PtyServer::hangUpWhenSent() {
    if (hangUpAtUs_ < 0 || !due_.empty() || nowUs() < hangUpAtUs_) return;
    if (heldSlave_ >= 0) close(heldSlave_);
    heldSlave_ = -1;
    close(master_);
    master_ = -1;
}

}  // namespace sim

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
#include <stdexcept>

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

std::uint32_t baudOf(speed_t speed) {
    struct Rate {
        speed_t code;
        std::uint32_t baud;
    };
    static const Rate rates[] = {
        {B1200, 1200},       {B2400, 2400},       {B4800, 4800},     {B9600, 9600},
        {B19200, 19200},     {B38400, 38400},     {B57600, 57600},   {B115200, 115200},
        {B230400, 230400},   {B460800, 460800},   {B500000, 500000}, {B921600, 921600},
        {B1000000, 1000000}, {B2000000, 2000000},
    };
    for (const Rate& r : rates)
        if (r.code == speed) return r.baud;
    return 0;
}

}  // namespace

PtyServer::PtyServer(Vehicle vehicle, BoxOptions options) : startUs_(nowUs()) {
    auto box = std::make_unique<BoxCore>(std::move(vehicle), options);
    box_ = box.get();
    core_ = std::move(box);
}

PtyServer::PtyServer(Vehicle vehicle, ElmOptions options, Adapter)
    : checkSpeed_(true), startUs_(nowUs()) {
    auto elm = std::make_unique<ElmCore>(std::move(vehicle), std::move(options));
    elm_ = elm.get();
    core_ = std::move(elm);
}

BoxCore& PtyServer::core() {
    if (box_ == nullptr) throw std::logic_error("not a box: an ELM327 adapter is served");
    return *box_;
}

ElmCore& PtyServer::elm() {
    if (elm_ == nullptr) throw std::logic_error("not an ELM327 adapter: a box is served");
    return *elm_;
}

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
        if (checkSpeed_ && !pcAtOurSpeed()) continue;  // garbage to the adapter
        const Answer answer = core_->receive(buf[i], now - startUs_);
        if (answer.dropPending)
            std::erase_if(due_, [now](const WireByte& a) { return a.atUs > now; });
        const std::int64_t lastUs = putOnLine(answer, now, core_->bytePeriodUs(), due_);
        if (answer.hangUp) hangUpAtUs_ = lastUs;
    }
}

// The speed the PC set on its side of the line. A pseudo-terminal has one set of terminal
// settings for both sides, so the master reads what the PC's tcsetattr set.
bool PtyServer::pcAtOurSpeed() const {
    termios tio{};
    if (tcgetattr(master_, &tio) != 0) return false;
    return baudOf(cfgetospeed(&tio)) == core_->baud();
}

void PtyServer::sendDue() {
    while (!due_.empty() && due_.front().atUs <= nowUs()) {
        std::uint8_t b = due_.front().value;
        if (checkSpeed_ && !pcAtOurSpeed()) b = garbledAtOtherRate(b);
        if (write(master_, &b, 1) != 1) return;  // try again next round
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

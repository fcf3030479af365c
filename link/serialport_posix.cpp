// The serial port on POSIX systems: a tty opened by the tester's COM name.
#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <utility>

#include "link/Unit3.h"

namespace {

// COM<n> of the working folder when there is one (a link to a USB adapter or to the
// simulator's pseudo-terminal), else the n-th built-in serial port.
std::string portPath(std::uint8_t index) {
    const std::string com = "COM" + std::to_string(index + 1);
    struct stat st {};
    if (lstat(com.c_str(), &st) == 0) return com;
    return "/dev/ttyS" + std::to_string(index);
}

// A Windows port passes every byte untouched; a tty does so only in raw mode. Only the
// speed, the data bits and the parity are forced: stop bits and flow control stay as the
// driver has them. False when the line cannot be set so.
bool setLine(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    tio.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | INPCK);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD);
    // Receive, and ignore the modem's carrier line as a Windows port does by default.
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    return cfsetispeed(&tio, B9600) == 0 && cfsetospeed(&tio, B9600) == 0 &&
           tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Only a terminal is a port. A COM entry that leads to a regular file, a FIFO or any other
// device must not be written to or read from as if a box sat behind it.
bool isTerminal(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && isatty(fd) == 1;
}

// Opens COM<index + 1> as a raw 9600-baud line: the descriptor, or -1 when the entry is no
// terminal or any step of setting it up fails. Non-blocking, so neither the open (waiting
// for a carrier) nor a write (held by flow control) can hang the tester. Nothing is written,
// flushed or truncated before the entry is known to be a terminal.
int openTerminal(std::uint8_t index) {
    const int fd = open(portPath(index).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    // Exclusive, as a Windows port opened without sharing: the advisory lock stops another
    // program that locks too (and a second open here), TIOCEXCL stops any open but root's.
    if (!isTerminal(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    if (ioctl(fd, TIOCEXCL) == 0 && setLine(fd)) return fd;
    // The exclusive flag outlives our descriptor while anyone else holds the tty open.
    ioctl(fd, TIOCNXCL);
    close(fd);
    return -1;
}

// The speeds the tester uses: the box's 9600 and the rates ELM327 adapters listen at.
struct Speed {
    std::uint32_t baud;
    speed_t code;
};
constexpr Speed speeds[] = {
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {500000, B500000},
};

bool speedCode(std::uint32_t baud, speed_t& code) {
    for (const Speed& s : speeds) {
        if (s.baud != baud) continue;
        code = s.code;
        return true;
    }
    return false;
}

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

SerialPort::SerialPort(MessageSink showMessage) : showMessage_(std::move(showMessage)) {}

SerialPort::~SerialPort() {
    if (fd_ >= 0) closePort();
}

void SerialPort::openPort(std::uint8_t index) {
    if (index > 7) return;  // COM1..COM8 only
    if (fd_ >= 0) closePort();
    fd_ = openTerminal(index);
    if (fd_ < 0 && showMessage_) showMessage_("no port");
}

// After a hang-up the descriptor stays dead even when the cable is back: the adapter (or
// the simulator's pseudo-terminal) that came back is a new device behind the same COM name.
void SerialPort::reopenPort(std::uint8_t index) {
    closePort();
    if (index <= 7) fd_ = openTerminal(index);
}

bool SerialPort::portHealthy() {
    if (fd_ < 0) return false;
    pollfd p{fd_, 0, 0};  // hang-up, error and a closed descriptor are reported unasked
    if (poll(&p, 1, 0) < 0) return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

bool SerialPort::setSpeed(std::uint32_t baud) {
    speed_t code{};
    termios tio{};
    if (fd_ < 0 || !speedCode(baud, code) || tcgetattr(fd_, &tio) != 0) return false;
    return cfsetispeed(&tio, code) == 0 && cfsetospeed(&tio, code) == 0 &&
           tcsetattr(fd_, TCSADRAIN, &tio) == 0;
}

void SerialPort::purgePort() {
    if (fd_ < 0) return;
    tcflush(fd_, TCOFLUSH);
    tcflush(fd_, TCIFLUSH);
}

void SerialPort::writeByte(std::uint8_t b) {
    if (fd_ < 0) return;
    // A byte that does not go out shows up as a time-out of the read that follows.
    [[maybe_unused]] const ssize_t written = write(fd_, &b, 1);
}

std::uint8_t SerialPort::readByte(std::uint16_t timeoutMs) {
    timedOut_ = true;
    if (fd_ < 0) return 0;
    const std::int64_t deadline = nowMs() + timeoutMs;
    for (;;) {
        const std::int64_t left = deadline - nowMs();
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
        if (ready < 0 && errno == EINTR && left > 0) continue;  // a signal is no answer
        if (ready <= 0 || !(p.revents & POLLIN)) return 0;      // time-out, error or hang-up
        std::uint8_t b = 0;
        const ssize_t n = read(fd_, &b, 1);
        if (n == 1) {
            timedOut_ = false;
            return b;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN) && left > 0) continue;
        return 0;  // end of file or a read error: the line is gone
    }
}

void SerialPort::closePort() {
    if (fd_ < 0) return;
    // The exclusive flag outlives our descriptor while anyone else holds the tty open.
    ioctl(fd_, TIOCNXCL);
    close(fd_);
    fd_ = -1;
}

#endif

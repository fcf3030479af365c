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
#include <iterator>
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

// The speeds of lineSpeeds as the terminal calls know them.
struct Speed {
    std::uint32_t baud;
    speed_t code;
};
constexpr Speed speeds[] = {
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {500000, B500000},
};
constexpr bool speedsAreLineSpeeds() {
    if (std::size(speeds) != std::size(lineSpeeds)) return false;
    for (std::size_t i = 0; i < std::size(speeds); ++i)
        if (speeds[i].baud != lineSpeeds[i]) return false;
    return true;
}
static_assert(speedsAreLineSpeeds());

bool speedCode(std::uint32_t baud, speed_t& code) {
    for (const Speed& s : speeds) {
        if (s.baud != baud) continue;
        code = s.code;
        return true;
    }
    return false;
}

// Input handling that changes, drops or adds bytes: flow control by XON/XOFF (a new Linux
// tty has IXON on, and the box's 0x11 and 0x13 would never arrive), line-end mapping,
// stripping of the eighth bit, parity marks, breaks.
constexpr tcflag_t alteringInput = IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR |
                                   IGNCR | ICRNL | IXON | IXOFF | IXANY
#ifdef IUCLC
                                   | IUCLC
#endif
    ;
constexpr tcflag_t lineDiscipline = ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN;

// A Windows port passes every byte untouched; a tty does so only as a plain raw line. Every
// setting a program that had the tty before may have left is put right: no input or output
// processing, no line editing or echo, 8 data bits, no parity, one stop bit, no hardware
// flow control, the modem's carrier line ignored (as a Windows port does by default).
termios plainLine(termios tio, speed_t speed) {
    tio.c_iflag &= ~alteringInput;
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~lineDiscipline;
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS
#ifdef CMSPAR
                                          | CMSPAR
#endif
    );
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    return tio;
}

bool isPlainLine(const termios& tio, speed_t speed) {
    const tcflag_t oneStopNoParity = PARENB | CSTOPB | CRTSCTS;
    return (tio.c_iflag & alteringInput) == 0 && (tio.c_oflag & OPOST) == 0 &&
           (tio.c_lflag & lineDiscipline) == 0 && (tio.c_cflag & CSIZE) == CS8 &&
           (tio.c_cflag & oneStopNoParity) == 0 && (tio.c_cflag & CREAD) != 0 &&
           (tio.c_cflag & CLOCAL) != 0 && tio.c_cc[VMIN] == 1 && tio.c_cc[VTIME] == 0 &&
           cfgetispeed(&tio) == speed && cfgetospeed(&tio) == speed;
}

// Applies the plain line at a speed and reads it back: tcsetattr reports success when any
// part of the change took, and a driver (or a lock on the tty's settings) may refuse the
// rest. On failure the settings that were there are put back.
bool applyLine(int fd, speed_t speed, int when) {
    termios before{};
    if (tcgetattr(fd, &before) != 0) return false;
    const termios wanted = plainLine(before, speed);
    termios now{};
    if (tcsetattr(fd, when, &wanted) == 0 && tcgetattr(fd, &now) == 0 && isPlainLine(now, speed))
        return true;
    tcsetattr(fd, TCSANOW, &before);
    return false;
}

// A tty keeps a line discipline other than the plain one only while the program that set it
// (a network or a multiplexer over the serial line) holds it open: the port is in use, as a
// Windows port opened by another program, and that discipline would take the bytes first.
bool plainDiscipline(int fd) {
    int discipline = -1;
    return ioctl(fd, TIOCGETD, &discipline) == 0 && discipline == N_TTY;
}

// Only a terminal is a port. A COM entry that leads to a regular file, a FIFO or any other
// device must not be written to or read from as if a box sat behind it.
bool isTerminal(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && isatty(fd) == 1;
}

// Opens COM<index + 1> as a plain 9600-baud line: the descriptor, or -1 when the entry is no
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
    if (ioctl(fd, TIOCEXCL) == 0 && plainDiscipline(fd) && applyLine(fd, B9600, TCSANOW)) return fd;
    // The exclusive flag outlives our descriptor while anyone else holds the tty open.
    ioctl(fd, TIOCNXCL);
    close(fd);
    return -1;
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

// Bytes still going out leave at the old speed first: a command written just before the
// change reaches the interface as it was sent.
bool SerialPort::setSpeed(std::uint32_t baud) {
    speed_t code{};
    if (fd_ < 0 || !speedCode(baud, code)) return false;
    return applyLine(fd_, code, TCSADRAIN);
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

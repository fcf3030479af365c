// The serial port on Windows, through the kernel32 communications calls.
#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <utility>

#include "link/Unit3.h"

namespace {

HANDLE handleOf(void* h) {
    return static_cast<HANDLE>(h);
}

// Null before any open, INVALID_HANDLE_VALUE after a failed one: neither is a port.
bool isPort(void* h) {
    return h != nullptr && handleOf(h) != INVALID_HANDLE_VALUE;
}

// A write gives up after this long. One byte takes about a millisecond at 9600 baud; with no
// flow control nothing should hold it longer, but a driver that does cannot stall the tester.
constexpr DWORD writeTimeoutMs = 50;

// The whole line, whatever the driver or the program before left in it: binary, 8 data
// bits, no parity, one stop bit; no flow control of either kind (XON/XOFF would take the
// box's bytes 0x11 and 0x13, a CTS or DSR handshake could hold the output for ever), no DSR
// sensitivity; DTR and RTS on, as adapters powered from them need; no byte replaced on an
// error, no null bytes dropped, no read or write stopped after a line error.
void makePlainLine(DCB& dcb, DWORD baud) {
    dcb.BaudRate = baud;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    // Unused without XON/XOFF, but a driver refuses a record where both are the same.
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
}

// What the driver reports back must be that line: a driver may accept a record and keep
// some of its own settings. Only what changes or holds back bytes is compared (some drivers
// do not report DTR, RTS or the XOFF-continue flag as set).
bool isPlainLine(const DCB& dcb, DWORD baud) {
    return dcb.BaudRate == baud && dcb.ByteSize == 8 && dcb.Parity == NOPARITY &&
           dcb.StopBits == ONESTOPBIT && !dcb.fOutX && !dcb.fInX && !dcb.fOutxCtsFlow &&
           !dcb.fOutxDsrFlow && !dcb.fDsrSensitivity && !dcb.fErrorChar && !dcb.fNull &&
           !dcb.fAbortOnError;
}

// Sets the line and reads it back; on failure puts back what was there. False when any of
// the calls fails, also on a handle that is no serial device (a file that COM<n> leads to).
bool applyLine(HANDLE h, DWORD baud) {
    DCB before{};
    before.DCBlength = sizeof before;
    if (!GetCommState(h, &before)) return false;
    DCB wanted = before;
    makePlainLine(wanted, baud);
    DCB now{};
    now.DCBlength = sizeof now;
    if (SetCommState(h, &wanted) && GetCommState(h, &now) && isPlainLine(now, baud)) return true;
    SetCommState(h, &before);
    return false;
}

// Each read waits at most its own total time-out for its one byte; 0 takes only a byte
// already there (all-zero time-outs would wait for ever instead). Writes never wait longer
// than writeTimeoutMs.
COMMTIMEOUTS timeoutsFor(std::uint16_t readMs) {
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = readMs == 0 ? MAXDWORD : 0;
    t.ReadTotalTimeoutMultiplier = 0;
    t.ReadTotalTimeoutConstant = readMs;
    t.WriteTotalTimeoutMultiplier = 0;
    t.WriteTotalTimeoutConstant = writeTimeoutMs;
    return t;
}

}  // namespace

SerialPort::SerialPort(MessageSink showMessage) : showMessage_(std::move(showMessage)) {}

SerialPort::~SerialPort() {
    // The handle of a port left open is released when the process ends; closing it here
    // as well is harmless and keeps a test's ports from piling up.
    if (isPort(portHandle_)) closePort();
}

bool SerialPort::openByIndex(std::uint8_t index) {
    const std::string name = "COM" + std::to_string(index + 1);
    // Exclusive (no sharing) and without overlapped I/O: every call below waits for its end.
    const HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    portHandle_ = h;
    if (h == INVALID_HANDLE_VALUE) return false;
    COMMTIMEOUTS timeouts = timeoutsFor(0);
    if (applyLine(h, CBR_9600) && SetCommTimeouts(h, &timeouts)) {
        readTimeoutMs_ = 0;
        return true;
    }
    // Not a line that passes the box's bytes (or no serial device at all): nothing is
    // written to it.
    CloseHandle(h);
    portHandle_ = INVALID_HANDLE_VALUE;
    return false;
}

void SerialPort::openPort(std::uint8_t index) {
    if (index > 7) return;  // COM1..COM8 only
    // One port at a time: a port still open would otherwise stay held until the end.
    if (isPort(portHandle_)) closePort();
    if (!openByIndex(index) && showMessage_) showMessage_("no port");
}

bool SerialPort::portHealthy() {
    if (!isPort(portHandle_)) return false;
    DWORD errors = 0;
    COMSTAT status{};
    // Fails once the device is gone (a USB adapter pulled out); also clears a line error.
    return ClearCommError(handleOf(portHandle_), &errors, &status) != 0;
}

void SerialPort::reopenPort(std::uint8_t index) {
    if (index > 7) return;
    if (isPort(portHandle_)) closePort();
    openByIndex(index);
}

bool SerialPort::setSpeed(std::uint32_t baud) {
    if (!isPort(portHandle_) || !isLineSpeed(baud)) return false;
    return applyLine(handleOf(portHandle_), baud);
}

void SerialPort::purgePort() {
    if (!isPort(portHandle_)) return;
    const HANDLE h = handleOf(portHandle_);
    // Bytes still going out that a failed transmit purge leaves do no harm: the box drops
    // what it cannot take as a command. Bytes received from before must go, or they pass for
    // the answer: a driver that refuses the receive purge (some virtual ports do) has them
    // read and dropped, without waiting, a receive buffer's worth at most.
    PurgeComm(h, PURGE_TXCLEAR);
    if (PurgeComm(h, PURGE_RXCLEAR)) return;
    const bool timedOut = timedOut_;
    for (int i = 0; i < 4096; ++i) {
        readByte(0);
        if (timedOut_) break;
    }
    timedOut_ = timedOut;
}

void SerialPort::writeByte(std::uint8_t b) {
    if (!isPort(portHandle_)) return;
    DWORD written = 0;
    // A byte that does not go out (the call fails, or the write time-out passes with nothing
    // written) shows up as a time-out of the read that follows, as a byte lost on the wire.
    WriteFile(handleOf(portHandle_), &b, 1, &written, nullptr);
}

std::uint8_t SerialPort::readByte(std::uint16_t timeoutMs) {
    timedOut_ = true;
    if (!isPort(portHandle_)) return 0;
    // Without its own time-out in force a read could wait for ever: then no read at all.
    if (readTimeoutMs_ != timeoutMs) {
        COMMTIMEOUTS timeouts = timeoutsFor(timeoutMs);
        if (!SetCommTimeouts(handleOf(portHandle_), &timeouts)) {
            readTimeoutMs_ = -1;
            return 0;
        }
        readTimeoutMs_ = timeoutMs;
    }
    std::uint8_t b = 0;
    DWORD count = 0;
    if (!ReadFile(handleOf(portHandle_), &b, 1, &count, nullptr) || count != 1) return 0;
    timedOut_ = false;
    return b;
}

void SerialPort::closePort() {
    // Closing what is no handle is a no-op, but one a debugger stops on.
    if (isPort(portHandle_)) CloseHandle(handleOf(portHandle_));
    portHandle_ = INVALID_HANDLE_VALUE;
    readTimeoutMs_ = -1;
}
#endif

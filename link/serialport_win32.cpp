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
    portHandle_ = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only speed, data bits and parity are forced; stop bits, handshake and the special
    // characters stay as the driver has them. Run on whatever handle came back: on an
    // invalid one both calls fail quietly.
    DCB settings{};
    settings.DCBlength = sizeof settings;
    GetCommState(handleOf(portHandle_), &settings);
    settings.BaudRate = CBR_9600;
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    SetCommState(handleOf(portHandle_), &settings);
    return handleOf(portHandle_) != INVALID_HANDLE_VALUE;
}

void SerialPort::openPort(std::uint8_t index) {
    if (index > 7) return;  // COM1..COM8 only
    // One port at a time: a port still open would otherwise stay held until the end.
    if (isPort(portHandle_)) closePort();
    // Only a failed CreateFileA is "no port"; a driver that refuses the settings is not.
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
    if (!isPort(portHandle_)) return false;
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (!GetCommState(handleOf(portHandle_), &settings)) return false;
    settings.BaudRate = baud;
    return SetCommState(handleOf(portHandle_), &settings) != 0;
}

void SerialPort::purgePort() {
    PurgeComm(handleOf(portHandle_), PURGE_TXCLEAR);
    PurgeComm(handleOf(portHandle_), PURGE_RXCLEAR);
}

void SerialPort::writeByte(std::uint8_t b) {
    DWORD written = 0;
    // A byte that does not go out shows up as a time-out of the read that follows.
    WriteFile(handleOf(portHandle_), &b, 1, &written, nullptr);
}

std::uint8_t SerialPort::readByte(std::uint16_t timeoutMs) {
    // Each byte gets its own total time-out; the interval and write time-outs stay as found.
    COMMTIMEOUTS timeouts{};
    GetCommTimeouts(handleOf(portHandle_), &timeouts);
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = timeoutMs;
    SetCommTimeouts(handleOf(portHandle_), &timeouts);
    std::uint8_t b = 0;
    DWORD count = 0;
    // A failed call (a port never opened) leaves the count at 0: a time-out like any other.
    ReadFile(handleOf(portHandle_), &b, 1, &count, nullptr);
    timedOut_ = count == 0;
    return timedOut_ ? 0 : b;
}

void SerialPort::closePort() {
    // Closing what is no handle is a no-op, but one a debugger stops on.
    if (isPort(portHandle_)) CloseHandle(handleOf(portHandle_));
    portHandle_ = INVALID_HANDLE_VALUE;
}
#endif

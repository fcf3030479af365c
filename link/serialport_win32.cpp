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

}  // namespace

SerialPort::SerialPort(MessageSink showMessage) : showMessage_(std::move(showMessage)) {}

SerialPort::~SerialPort() {
    // The handle of a port left open is released when the process ends; closing it here
    // as well is harmless and keeps a test's ports from piling up.
    if (portHandle_ != nullptr && handleOf(portHandle_) != INVALID_HANDLE_VALUE) closePort();
}

void SerialPort::openPort(std::uint8_t index) {
    if (index > 7) return;  // COM1..COM8 only
    const std::string name = "COM" + std::to_string(index + 1);
    portHandle_ = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only speed, data bits and parity are forced; everything else stays as the driver has
    // it. Run on whatever handle came back: the calls fail quietly on an invalid one.
    DCB settings{};
    settings.DCBlength = sizeof settings;
    GetCommState(handleOf(portHandle_), &settings);
    settings.BaudRate = CBR_9600;
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    SetCommState(handleOf(portHandle_), &settings);
    if (handleOf(portHandle_) == INVALID_HANDLE_VALUE && showMessage_) showMessage_("no port");
}

void SerialPort::purgePort() {
    PurgeComm(handleOf(portHandle_), PURGE_TXCLEAR);
    PurgeComm(handleOf(portHandle_), PURGE_RXCLEAR);
}

void SerialPort::writeByte(std::uint8_t b) {
    DWORD written = 0;
    WriteFile(handleOf(portHandle_), &b, 1, &written, nullptr);
}

std::uint8_t SerialPort::readByte(std::uint16_t timeoutMs) {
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
    CloseHandle(handleOf(portHandle_));
    portHandle_ = INVALID_HANDLE_VALUE;
}

// A port whose handle never opened, or whose device went away (a USB adapter pulled out),
// fails the status query that an open port always answers.
bool SerialPort::portHealthy() {
    const HANDLE h = handleOf(portHandle_);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
    DWORD errors = 0;
    COMSTAT status{};
    return ClearCommError(h, &errors, &status) != 0;
}

// The same open as at start-up, without its "no port" box: the caller's screen reports a
// port that stays unusable.
void SerialPort::reopenPort(std::uint8_t index) {
    const HANDLE h = handleOf(portHandle_);
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    portHandle_ = INVALID_HANDLE_VALUE;
    const MessageSink quiet = std::exchange(showMessage_, nullptr);
    openPort(index);
    showMessage_ = quiet;
}

#endif

// The byte port the box commands talk through: the real serial port, or the simulator.
#pragma once

#include <cstdint>

// The line speeds every port takes, in bits per second: the box's 9600 and the rates ELM327
// adapters listen at.
inline constexpr std::uint32_t lineSpeeds[] = {9600, 19200, 38400, 57600, 115200, 230400, 500000};

constexpr bool isLineSpeed(std::uint32_t baud) {
    for (const std::uint32_t s : lineSpeeds)
        if (s == baud) return true;
    return false;
}

class BytePort {
public:
    virtual ~BytePort() = default;

    // Opens COM<index + 1>; index 0..7, as a plain line that passes every byte value: 9600
    // baud, 8 data bits, no parity, one stop bit, no flow control of either kind. Reports
    // "no port" itself when the port cannot be opened or its line cannot be set up so.
    virtual void openPort(std::uint8_t index) = 0;
    // Discards bytes waiting to go out, then bytes received and not yet read.
    virtual void purgePort() = 0;
    virtual void writeByte(std::uint8_t b) = 0;
    // Waits at most timeoutMs for one byte. No byte, for any reason: timedOut() true, result 0.
    virtual std::uint8_t readByte(std::uint16_t timeoutMs) = 0;
    virtual void closePort() = 0;
    // Sets the speed of the open line in bits per second, one of lineSpeeds; the line stays
    // 8 data bits, no parity, one stop bit. The open sets 9600, the box's speed; an ELM327
    // adapter listens at one of several others. False when no port is open or the port
    // cannot take that speed (the line is then as before).
    virtual bool setSpeed(std::uint32_t baud) = 0;
    // True when the port is open and its line has neither hung up nor failed.
    virtual bool portHealthy() = 0;
    // Closes whatever is open and opens COM<index + 1> again, quietly: no "no port" message
    // when it fails (the caller's own screen says so). For a cable pulled and plugged back.
    virtual void reopenPort(std::uint8_t index) = 0;
    // True when the last readByte got no byte.
    virtual bool timedOut() const = 0;
};

// A port that passes every call on to another port: what stands between the program and its
// port (a window that paints while it waits, a test's hook) overrides only what it changes.
class ForwardingPort : public BytePort {
public:
    explicit ForwardingPort(BytePort& port) : port_(port) {}

    void openPort(std::uint8_t index) override { port_.openPort(index); }
    void purgePort() override { port_.purgePort(); }
    void writeByte(std::uint8_t b) override { port_.writeByte(b); }
    std::uint8_t readByte(std::uint16_t timeoutMs) override { return port_.readByte(timeoutMs); }
    void closePort() override { port_.closePort(); }
    bool setSpeed(std::uint32_t baud) override { return port_.setSpeed(baud); }
    bool portHealthy() override { return port_.portHealthy(); }
    void reopenPort(std::uint8_t index) override { port_.reopenPort(index); }
    bool timedOut() const override { return port_.timedOut(); }

protected:
    BytePort& forwardedTo() { return port_; }

private:
    BytePort& port_;
};

// The interface link: the serial port, and the operations the screens use with their results,
// spoken to the box in its one-byte commands or to an ELM327 adapter in its text commands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "link/boxcommands.h"
#include "link/byteport.h"
#include "link/currentdata.h"
#include "link/elm327.h"
#include "link/results.h"

// Shows a modal message to the user ("no port"); the program supplies a message box.
using MessageSink = std::function<void(const std::string& text)>;

// The real COM port (POSIX back end here; Windows back end behind its platform switch).
class SerialPort final : public BytePort {
public:
    explicit SerialPort(MessageSink showMessage);
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    void openPort(std::uint8_t index) override;
    void purgePort() override;
    void writeByte(std::uint8_t b) override;
    std::uint8_t readByte(std::uint16_t timeoutMs) override;
    void closePort() override;
    bool setSpeed(std::uint32_t baud) override;
    bool portHealthy() override;
    void reopenPort(std::uint8_t index) override;
    bool timedOut() const override { return timedOut_; }

private:
#ifdef _WIN32
    // The open without its message; false when CreateFileA gave no handle or the line could
    // not be set up (the handle is then closed again).
    bool openByIndex(std::uint8_t index);
#endif

    MessageSink showMessage_;
    bool timedOut_ = false;
#ifdef _WIN32
    void* portHandle_ = nullptr;
    int readTimeoutMs_ = -1;  // the read time-out in force; -1: not known
#else
    int fd_ = -1;
#endif
};

// Names of the six data bytes in replyData.
namespace reply {
enum : std::size_t { A = 0, B, C, D, E, F };
}

// The link's operations and their results, kept when a command fails. The box answers them
// in its one-byte commands; when no box answers the ping, an ELM327 adapter on the same port
// can (findElm327), and from then on answers them in its place until the port is opened
// again.
class BoxLink {
public:
    explicit BoxLink(BytePort& port, MsClock clock = steadyMs)
        : port_(port), box_(port), elm_(port, std::move(clock)) {}
    BoxLink(const BoxLink&) = delete;
    BoxLink& operator=(const BoxLink&) = delete;

    // Is a box (or the adapter found before) there? Outcome in timedOut() alone.
    void pingBox();
    // Firmware version, chip number and vehicle protocol; returns protocolMask, 0 when the
    // identity could not be read to its end.
    std::uint16_t readBoxIdentity();
    // One OBD request by mode and PID (noPid: none). True only when a complete frame came
    // that answers this request (its service byte, and for modes 1 and 2 its echoed PID)
    // and reaches the first data byte A; a refusal, or a frame that answers something else,
    // gives false with timedOut() false and leaves replyData as it was.
    bool obdRequest(std::uint8_t mode, std::uint8_t pid);

    // The current data (mode 1) of the PIDs of a live data pass, in their order, into `out`
    // (one read per ask): a value, refused, or timed out, which ends the asking (the rest stay
    // notAsked) and sets timedOut(). The box and the older protocols are asked one PID per
    // request, an ELM327 adapter on CAN up to six PIDs at once. `done(n)` is called whenever
    // the first n reads are known, so a pass can show them while the rest are asked for.
    void readCurrentData(std::span<const PidAsk> asks, std::span<PidRead> out,
                         const ReadsDone& done = nullptr);

    // After the box's ping got no answer: looks for an ELM327 adapter on the same port at
    // the rates such adapters use, about two seconds in all when nothing answers. True
    // when one answered (timedOut() false); the link then speaks to it.
    bool findElm327();
    bool isElm327() const { return active_ == &elm_; }
    // True while the link speaks to an ELM327 adapter or looks for one: its waits can last
    // seconds, and the user may abandon them (the port the link talks through then ends
    // them at once).
    bool talksToAdapter() const { return searching_ || isElm327(); }
    // After a wait the user abandoned: stops whatever the adapter was still doing and waits
    // for its prompt, briefly. Nothing for the box.
    void interruptAdapter();
    // Opens the port again, quietly (BytePort::reopenPort); the box is asked for first again.
    void reopenPort(std::uint8_t index);

    // True when the last operation got no answer in time (or the adapter search found none).
    bool timedOut() const { return timedOut_; }
    BytePort& port() { return port_; }

    // Keeps A..F from the frame of frameLength bytes now in rxBuffer when it answers the
    // request; false (replyData unchanged) when it does not or ends before A.
    bool takeFrame(std::uint8_t mode, std::uint8_t pid, std::size_t frameLength);

    // The protocol family of the vehicle, by the protocol word: CAN from 64 (CAN 11/250) on,
    // with 29-bit identifiers from 256 (CAN 29/250) on. The frames, and where their data
    // begin, differ by family.
    bool isCan() const { return protocolMask >= canFirst; }
    bool isCan29() const { return protocolMask >= can29First; }

    std::uint8_t lastReply = 0;
    std::array<std::uint8_t, maxFrameBytes> rxBuffer{};
    // The length of the whole frame of the last request's answer in rxBuffer (an answer of
    // several bus frames, assembled or one after the other, read whole by the screens that
    // need more than A..F); 0 when the last request brought none.
    std::size_t frameLength = 0;
    std::array<std::uint8_t, 6> replyData{};  // A..F
    // How many of A..F the answer that last filled replyData carried (0 to 6); a reading
    // that needs more bytes than came has no value in this answer.
    std::size_t dataLength = 0;
    std::uint16_t protocolMask = 0;
    std::uint16_t firmwareVersion = 0;
    double chipNumber = 0;

private:
    static constexpr std::uint16_t canFirst = 64;
    static constexpr std::uint16_t can29First = 256;

    std::size_t firstDataIndex(std::size_t frameLength) const;
    bool answersRequest(std::uint8_t mode, std::uint8_t pid, std::size_t frameLength) const;
    bool copyReplyData(std::size_t frameLength);

    BytePort& port_;
    BoxCommands box_;
    Elm327Commands elm_;
    LinkInterface* active_ = &box_;
    bool timedOut_ = false;
    bool searching_ = false;  // findElm327 is at work
};

// An ELM327 adapter (the genuine chip, its clones and compatible chips) behind the link's
// operations: its text commands over the same byte port, its answers put into the box's
// frame layout.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/byteport.h"
#include "link/currentdata.h"
#include "link/elmanswer.h"
#include "link/interface.h"

// Milliseconds of a steady clock. The waits of the adapter's answers are bounded by it as a
// whole, not only byte by byte; tests hand in the simulator's virtual clock.
using MsClock = std::function<std::int64_t()>;
std::int64_t steadyMs();

class Elm327Commands final : public LinkInterface {
public:
    Elm327Commands(BytePort& port, MsClock clock);

    // The adapter at the rate it was found at (then at the others): is it still there?
    PingRead pingBox() override;
    // Initialises the adapter, reads its version and lets it find the car's protocol.
    IdentityRead readBoxIdentity() override;
    RequestRead obdRequest(std::uint8_t mode, std::uint8_t pid,
                           std::uint16_t protocolMask) override;

    // The current data of several PIDs in the order given, as BoxLink::readCurrentData asks:
    // on CAN in requests of up to six PIDs, each answer split by the PIDs' byte counts;
    // `single` asks for one PID on its own. One PID per request for the rest of the session
    // once an answer cannot be split, or once the first pass shows a car that answers only
    // part of such requests (only their first PID, or nothing) but the PIDs on their own.
    using SingleRead = std::function<PidRead(const PidAsk&)>;
    void readCurrentData(std::span<const PidAsk> asks, std::uint16_t protocolMask,
                         std::span<PidRead> out, const SingleRead& single, const ReadsDone& done);

    // Looks for an adapter at the rates such adapters use, the one it was last found at
    // first. True when one answered; the port then stays at its rate. Otherwise the port
    // goes back to the rate it had: the adapter's, or the box's 9600.
    bool find();
    // A port opened again: nothing is known of what is on it.
    void forget();
    // A wait the user abandoned: the adapter may still be at work on the last command (a
    // protocol search takes seconds). Any byte stops it; its prompt is waited for, briefly.
    void interrupt();
    std::uint32_t speed() const { return speed_; }

    static constexpr std::array<std::uint32_t, 7> rates{38400, 9600,   115200, 57600,
                                                        19200, 230400, 500000};

private:
    // How long an answer may take: its first byte, the gaps between bytes, the whole
    // answer; while the adapter reports progress (SEARCHING..., BUS INIT: ...) the gaps
    // may last up to the whole answer's bound.
    struct Patience {
        std::uint16_t firstMs;
        std::uint16_t gapMs;
        std::int64_t totalMs;
        bool progressWaits;
    };
    struct Text {
        std::string text;  // without the prompt
        bool prompt = false;
    };

    bool probe(std::uint32_t rate);
    bool answersAt(const Patience& patience);
    // Reads and drops whatever comes until the line has been quiet for quietMs.
    void flush(std::uint16_t quietMs, std::int64_t atMostMs);
    // Sends a command line once the adapter is ready for it: after a wait that ran out, a
    // lone CR first and its prompt.
    Text exchange(std::string_view command, const Patience& patience);
    void resync();
    // Reads the adapter's text up to its prompt. The echo of `command` is not the answer:
    // after it the wait for the first byte begins again.
    Text readText(const Patience& patience, std::string_view command = {});
    // Whether the setting took; nothing when no prompt came in time. A setting that did not
    // say OK is sent once more.
    std::optional<bool> setting(std::string_view command, bool mustSayOk);
    // Echo off, linefeeds off, headers on, adaptive timing, then the protocol; false (and
    // timedOut when the adapter went silent) when one did not take.
    bool setUp(std::string_view protocol, bool& timedOut);
    RequestRead request(std::uint8_t mode, std::uint8_t pid, std::uint16_t protocolMask,
                        bool withCount);
    // After the adapter started again on its own: set up as at connect, with the car's
    // protocol.
    void recover();
    // True, after setting the adapter up again, when an answer shows it started again.
    bool recoveredFromReset(const std::string& answer, std::string_view sent);
    // One request of several mode 1 PIDs: the engine's answer in the box's frame layout.
    RequestRead groupRequest(std::span<const PidAsk> group, std::uint16_t protocolMask,
                             bool withCount);
    // Asks one group and fills its reads; false when its answer could not be split.
    bool readGroup(std::span<const PidAsk> group, std::uint16_t protocolMask,
                   std::span<PidRead> out, const SingleRead& single, bool& proven);
    void forgetGroups();

    BytePort& port_;
    MsClock clock_;
    std::uint32_t speed_ = 0;           // 0: no adapter found on this port yet
    bool needsPrompt_ = false;          // the last wait ran out before the adapter's prompt
    bool echoOff_ = false;              // echo off took: an echo from now on means a reset
    std::string protocolNumber_ = "0";  // the car's protocol as AT SP takes it
    ElmUnit unit_;                      // the unit every request keeps to
    // The answer count digit (v1.3 on): the adapter stops waiting once that many answers
    // came. Learnt per mode 1 and mode 2 PID from a plain request; 0 while unknown. A PID
    // whose request with the digit brought no frame when the plain one did goes without.
    bool countDigit_ = false;
    std::array<std::array<std::uint8_t, 256>, 2> expected_{};
    std::array<std::array<bool, 256>, 2> plainOnly_{};
    // Several PIDs per request: not yet tried on this car, seen to work, or not for it.
    enum class Grouping { untried, works, singly };
    Grouping grouping_ = Grouping::untried;
    // The answer count of each group of PIDs (by its request), learnt as for one PID; 0: the
    // group is asked without it.
    std::map<std::string, std::uint8_t> groupExpected_;
};

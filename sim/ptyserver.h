// The simulated box (or ELM327 adapter) served on a pseudo-terminal in real time, for the real
// serial port: the program (or a test) opens the pty's slave side, here linked as COM<n> in a
// folder. Linux only.
#pragma once

#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "sim/boxcore.h"
#include "sim/elmcore.h"

namespace sim {

class PtyServer {
public:
    PtyServer(Vehicle vehicle, BoxOptions options = {});
    // An ELM327 adapter: it hears only what the PC sends at the adapter's rate, as the PC
    // side's terminal settings say (on Linux the master side reads the slave's settings).
    template <std::same_as<ElmOptions> Options>
    PtyServer(Vehicle vehicle, Options options)
        : PtyServer(std::move(vehicle), std::move(options), Adapter{}) {}
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Leaves the PC's side of the pseudo-terminal as the kernel makes a new terminal (echo,
    // line editing, CR to LF, XON/XOFF flow control on) instead of raw, as a real serial port
    // is found: the PC's open must set up the line itself. Call before open().
    void keepKernelSettings() { kernelSettings_ = true; }

    // Creates the pseudo-terminal. False, with a reason in error(), when it cannot.
    bool open();
    const std::string& slavePath() const { return slavePath_; }
    const std::string& error() const { return error_; }

    // Links <dir>/COM<port> to the slave side; an old link there is replaced. The link is
    // removed again when the server is destroyed.
    bool linkAs(const std::string& dir, int port);
    const std::string& linkPath() const { return linkPath_; }

    // Answers the PC until keepGoing() says no (asked at least every 50 ms) or the line
    // is hung up by a fault. Bytes go out paced by the box's byte period.
    void serve(const std::function<bool()>& keepGoing);

    // Arm before serve() or from the serving thread only. core() is the box's (only when
    // serving a box), elm() the adapter's (only when serving an ELM327).
    BoxCore& core();
    ElmCore& elm();

    // Called with every byte the PC sends, as it arrives (for a record of the exchange).
    void onInput(std::function<void(std::uint8_t)> seen) { onInput_ = std::move(seen); }

private:
    struct Adapter {};  // options written as {} still mean the box's
    PtyServer(Vehicle vehicle, ElmOptions options, Adapter);

    std::int64_t nowUs() const;
    void takeInput();
    void sendDue();
    void hangUpWhenSent();
    bool pcAtOurSpeed() const;

    std::unique_ptr<InterfaceCore> core_;
    BoxCore* box_ = nullptr;
    ElmCore* elm_ = nullptr;
    // The box answers whatever speed the PC side set (it always set 9600); an adapter
    // listens at its own rate only.
    bool checkSpeed_ = false;
    int master_ = -1;
    int heldSlave_ = -1;  // keeps the pty alive while the PC side is closed
    bool kernelSettings_ = false;
    std::string slavePath_;
    std::string linkPath_;
    std::string error_;
    std::function<void(std::uint8_t)> onInput_;
    std::deque<WireByte> due_;
    std::int64_t hangUpAtUs_ = -1;
    std::int64_t startUs_ = 0;
};

}  // namespace sim

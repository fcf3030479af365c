#include "sim/boxcore.h"

#include <algorithm>
#include <optional>

#include "link/Unit3.h"
#include "sim/ecu.h"

namespace sim {

namespace {

constexpr std::uint8_t ackByte = 6;

// The same thresholds the tester uses on the protocol word, so an odd word (several bits)
// lands in a family just as it does there; none for a word of no protocol.
std::optional<Bus> busOf(std::uint16_t mask) {
    if (mask == 0) return std::nullopt;
    if (mask < 4) return Bus::iso9141;
    if (mask < 16) return Bus::kwp2000;
    if (mask < 32) return Bus::j1850Pwm;
    if (mask < 64) return Bus::j1850Vpwm;
    if (mask < 256) return Bus::can11;
    return Bus::can29;
}

bool takesPid(std::uint8_t mode) {
    return mode == 0x01 || mode == 0x02 || mode == 0x05 || mode == 0x06 || mode == 0x08 ||
           mode == 0x09;
}

constexpr std::size_t maxFrame = 255;

// The engine's answer on CAN: the identifier, then a single frame padded with the car's
// filler, the whole message after its length, or the first frame of a longer one alone.
std::vector<std::uint8_t> onCan(Bus bus, const Message& message, std::uint8_t filler, bool whole) {
    std::vector<std::uint8_t> frame = bus == Bus::can11
                                          ? std::vector<std::uint8_t>{0x07, 0xE8}
                                          : std::vector<std::uint8_t>{0x18, 0xDA, 0xF1, 0x10};
    std::vector<std::uint8_t> data;
    if (message.size() <= 7) {
        data = canSingleFrame(message, filler);
    } else if (whole) {
        data = {static_cast<std::uint8_t>(std::min<std::size_t>(message.size(), 0xFF))};
        data.insert(data.end(), message.begin(), message.end());
    } else {
        data = {static_cast<std::uint8_t>(0x10 | (message.size() >> 8 & 0x0F)),
                static_cast<std::uint8_t>(message.size() & 0xFF)};
        data.insert(data.end(), message.begin(), message.begin() + 6);
    }
    frame.insert(frame.end(), data.begin(), data.end());
    if (frame.size() > maxFrame) frame.resize(maxFrame);
    return frame;
}

}  // namespace

std::int64_t putOnLine(const Answer& answer, std::int64_t nowUs, std::uint32_t bytePeriodUs,
                       std::deque<WireByte>& line) {
    std::int64_t at = nowUs;
    for (const TimedByte& byte : answer.bytes) {
        at += byte.gapUs;
        if (!line.empty()) at = std::max(at, line.back().atUs + bytePeriodUs);
        line.push_back({at, byte.value});
    }
    return line.empty() ? nowUs : line.back().atUs;
}

BoxCore::BoxCore(Vehicle vehicle, BoxOptions options)
    : vehicle_(std::move(vehicle)), options_(options) {}

Answer BoxCore::receive(std::uint8_t b, std::int64_t nowUs) {
    switch (stage_) {
        case Stage::idle:
            return startCommand(b);
        case Stage::wantMode:
            mode_ = b;
            if (takesPid(b)) {
                stage_ = Stage::wantPid;
                return {};
            }
            return finishRequest(b, noPid, nowUs);
        case Stage::wantPid:
            return finishRequest(mode_, b, nowUs);
    }
    return {};
}

Answer BoxCore::startCommand(std::uint8_t command) {
    if (command < 2 || command > 6) return {};  // not a command: the box ignores it
    ++commandsSeen_;
    const std::uint32_t gap = options_.reactionUs + options_.bytePeriodUs;
    const std::uint32_t slowGap = gap + options_.slowAnswerUs;
    if (command == 3) return applyFaults(identityBytes(command), answer::idStatus, gap);
    if (command != 2) return applyFaults(identityBytes(command), answer::idStatus, slowGap);
    Answer ack = applyFaults({ackByte}, answer::ack, slowGap);
    // A box whose acknowledge did not go out as 6 has not taken the request on.
    const bool accepted = !ack.hangUp && !ack.bytes.empty() && ack.bytes[0].value == ackByte;
    stage_ = accepted ? Stage::wantMode : Stage::idle;
    return ack;
}

std::vector<std::uint8_t> BoxCore::identityBytes(std::uint8_t command) const {
    auto hl = [command](std::uint16_t w) {
        return std::vector<std::uint8_t>{command, static_cast<std::uint8_t>(w >> 8),
                                         static_cast<std::uint8_t>(w & 0xFF)};
    };
    switch (command) {
        case 3:
            return {command, 'O', 'K'};
        case 4:
            return hl(vehicle_.firmwareVersion);
        case 6:
            if (vehicle_.loneChipByte) return {command, 6};
            return hl(vehicle_.chipNumber);
        default:
            return hl(vehicle_.protocolMask);
    }
}

Answer BoxCore::finishRequest(std::uint8_t mode, std::uint8_t pid, std::int64_t nowUs) {
    stage_ = Stage::idle;
    ++requests_[{mode, pid}];
    std::vector<std::uint8_t> frame = carFrame(mode, pid, nowUs / 1000.0);
    const std::uint32_t gap =
        options_.reactionUs + vehicle_.responseUs + options_.bytePeriodUs + options_.slowAnswerUs;
    if (frame.empty()) {
        if (options_.noAnswer == NoAnswer::silent) return {};
        return applyFaults({statusNoData}, answer::status, gap);
    }
    std::size_t length = frame.size();
    for (const auto& [n, f] : faults_) {
        if (f.kind == FaultKind::shortFrame && faultApplies(n)) {
            length = f.value;
            frame.resize(std::min<std::size_t>(frame.size(), f.value));
        }
    }
    std::vector<std::uint8_t> bytes{statusFrame, static_cast<std::uint8_t>(length)};
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    return applyFaults(std::move(bytes), answer::status, gap);
}

// The box passes the engine's answer on: on CAN its message, on the older buses its frames
// one after the other (or the first alone, for a box that passes one frame).
std::vector<std::uint8_t> BoxCore::carFrame(std::uint8_t mode, std::uint8_t pid, double ms) {
    const std::optional<Bus> bus = busOf(vehicle_.protocolMask);
    if (!bus) return {};
    const bool can = bus == Bus::can11 || bus == Bus::can29;
    std::vector<std::uint8_t> request{mode};
    if (takesPid(mode)) request.push_back(pid);
    if (mode == 0x02) request.push_back(0x00);  // the frame number the box does not send
    const std::vector<Message> messages = engineMessages(vehicle_, request, can, ms);
    if (messages.empty()) return {};
    if (can) return onCan(*bus, messages.front(), vehicle_.canFiller, options_.wholeAnswers);
    std::vector<std::uint8_t> frames;
    for (const Message& message : messages) {
        const auto frame = lineFrame(*bus, message, 0x10);
        if (frames.size() + frame.size() > maxFrame) break;
        frames.insert(frames.end(), frame.begin(), frame.end());
        if (!options_.wholeAnswers) break;
    }
    return frames;
}

Answer BoxCore::applyFaults(std::vector<std::uint8_t> bytes, std::size_t firstIndex,
                            std::uint32_t firstGapUs) {
    Answer out;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const std::size_t index = firstIndex + k;
        TimedByte next{bytes[k], k == 0 ? firstGapUs : options_.bytePeriodUs};
        bool last = false;
        for (const auto& [n, f] : faults_) {
            if (!faultApplies(n) || f.byteIndex != index) continue;
            switch (f.kind) {
                case FaultKind::silence:
                    return out;
                case FaultKind::hangUp:
                    out.hangUp = true;
                    return out;
                case FaultKind::refuse:
                    next.value = f.value;
                    last = true;
                    break;
                case FaultKind::replaceByte:
                    next.value = f.value;
                    break;
                case FaultKind::delayByte:
                    next.gapUs = f.delayUs;
                    break;
                case FaultKind::shortFrame:
                    break;
            }
        }
        out.bytes.push_back(next);
        if (last) break;
    }
    return out;
}

void BoxCore::armFault(const Fault& fault) {
    faults_.emplace_back(fault.command == 0 ? 0 : commandsSeen_ + fault.command, fault);
}

void BoxCore::clearFaults() {
    faults_.clear();
}

bool BoxCore::faultApplies(std::size_t commandNumber) const {
    return commandNumber == 0 || commandNumber == commandsSeen_;
}

std::size_t BoxCore::requestCount(std::uint8_t mode, std::uint8_t pid) const {
    const auto found = requests_.find({mode, pid});
    return found == requests_.end() ? 0 : found->second;
}

}  // namespace sim

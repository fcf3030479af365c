#include "sim/boxcore.h"

#include <algorithm>

#include "link/Unit3.h"

namespace sim {

namespace {

constexpr std::uint8_t ackByte = 6;

enum class Family { none, iso9141, kwp2000, j1850Pwm, j1850Vpwm, can11, can29 };

// The same thresholds the tester uses on the protocol word, so an odd word (several bits)
// lands in a family just as it does there.
Family familyOf(std::uint16_t mask) {
    if (mask == 0) return Family::none;
    if (mask < 4) return Family::iso9141;
    if (mask < 16) return Family::kwp2000;
    if (mask < 32) return Family::j1850Pwm;
    if (mask < 64) return Family::j1850Vpwm;
    if (mask < 256) return Family::can11;
    return Family::can29;
}

bool takesPid(std::uint8_t mode) {
    return mode == 0x01 || mode == 0x02 || mode == 0x05 || mode == 0x06 || mode == 0x08 ||
           mode == 0x09;
}

std::uint8_t sumOf(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t sum = 0;
    for (const std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    return sum;
}

// SAE J1850 frame check: CRC-8, polynomial x^8 + x^4 + x^3 + x^2 + 1, start 0xFF, inverted.
std::uint8_t j1850Crc(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t crc = 0xFF;
    for (const std::uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x1D : crc << 1);
    }
    return static_cast<std::uint8_t>(~crc);
}

// Wraps a message (service byte first) in the frame of the vehicle bus; a CAN frame's unused
// data bytes are `canFiller`.
std::vector<std::uint8_t> onTheBus(Family family, const std::vector<std::uint8_t>& message,
                                   std::uint8_t canFiller) {
    std::vector<std::uint8_t> frame;
    auto withCheck = [&](std::vector<std::uint8_t> header, bool crc) {
        frame = std::move(header);
        frame.insert(frame.end(), message.begin(), message.end());
        frame.push_back(crc ? j1850Crc(frame) : sumOf(frame));
    };
    auto canFrame = [&](std::vector<std::uint8_t> id) {
        frame = std::move(id);
        frame.push_back(static_cast<std::uint8_t>(message.size()));  // single-frame length
        frame.insert(frame.end(), message.begin(), message.end());
        frame.resize(frame.size() - message.size() - 1 + 8, canFiller);  // eight data bytes
    };
    switch (family) {
        case Family::iso9141:
            withCheck({0x48, 0x6B, 0x10}, false);
            break;
        case Family::kwp2000:
            withCheck({static_cast<std::uint8_t>(0x80 | message.size()), 0xF1, 0x10}, false);
            break;
        case Family::j1850Pwm:
            withCheck({0x41, 0x6B, 0x10}, true);
            break;
        case Family::j1850Vpwm:
            withCheck({0x48, 0x6B, 0x10}, true);
            break;
        case Family::can11:
            canFrame({0x07, 0xE8});
            break;
        case Family::can29:
            canFrame({0x18, 0xDA, 0xF1, 0x10});
            break;
        case Family::none:
            break;
    }
    return frame;
}

// A PID is answered when the car's own support bitmap announces it.
bool announces(const std::set<std::uint8_t>& pids, std::uint8_t pid) {
    if (pid < 0x01 || pid > 0x40) return false;
    const auto bytes = supportBitmaps(pids);
    return (bytes[(pid - 1) / 8] & (0x80 >> ((pid - 1) % 8))) != 0;
}

// A trouble code goes on the bus high byte first.
std::vector<std::uint8_t> codeBytes(std::uint16_t code) {
    return {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF)};
}

void appendCode(std::vector<std::uint8_t>& message, std::uint16_t code) {
    const auto bytes = codeBytes(code);
    message.insert(message.end(), bytes.begin(), bytes.end());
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
    const std::uint32_t gap = options_.reactionUs + vehicle_.responseUs +
                              options_.bytePeriodUs + options_.slowAnswerUs;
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

std::vector<std::uint8_t> BoxCore::carFrame(std::uint8_t mode, std::uint8_t pid, double ms) {
    const Family family = familyOf(vehicle_.protocolMask);
    if (family == Family::none) return {};
    const bool can = family == Family::can11 || family == Family::can29;
    std::vector<std::uint8_t> message{static_cast<std::uint8_t>(mode + 0x40)};

    auto withValue = [&](const std::vector<std::uint8_t>& value) {
        message.push_back(pid);
        if (mode == 0x02) message.push_back(0x00);  // frame number
        message.insert(message.end(), value.begin(), value.end());
        return onTheBus(family, message, vehicle_.canFiller);
    };
    auto bitmap = [&](const std::set<std::uint8_t>& pids) {
        const auto bytes = supportBitmaps(pids);
        const std::size_t first = pid == 0x00 ? 0 : 4;
        return std::vector<std::uint8_t>(bytes.begin() + first, bytes.begin() + first + 4);
    };

    switch (mode) {
        case 0x01: {
            if (pid == 0x00) return withValue(bitmap(vehicle_.mode1Pids));
            if (!announces(vehicle_.mode1Pids, pid)) return {};
            if (pid == 0x20) return withValue(bitmap(vehicle_.mode1Pids));
            if (pid == 0x01) return withValue(monitorStatus());
            if (pid == 0x02) return withValue(codeBytes(vehicle_.freezeCode));
            const auto value = vehicle_.mode1Values.find(pid);
            if (value == vehicle_.mode1Values.end()) return {};
            return withValue(value->second(ms));
        }
        case 0x02: {
            if (pid == 0x00) return withValue(bitmap(vehicle_.freezePids));
            if (!announces(vehicle_.freezePids, pid)) return {};
            if (pid == 0x20) return withValue(bitmap(vehicle_.freezePids));
            if (pid == 0x02) return withValue(codeBytes(vehicle_.freezeCode));
            if (vehicle_.freezeCode == 0) return {};
            const auto value = vehicle_.freezeValues.find(pid);
            if (value == vehicle_.freezeValues.end()) return {};
            return withValue(value->second);
        }
        case 0x03: {
            const std::size_t perFrame = can ? 2 : 3;
            if (can) message.push_back(static_cast<std::uint8_t>(vehicle_.storedCodes.size()));
            for (std::size_t i = 0; i < perFrame; ++i) {
                if (i < vehicle_.storedCodes.size())
                    appendCode(message, vehicle_.storedCodes[i]);
                else if (!can)
                    appendCode(message, 0);  // older buses pad with zero codes
            }
            return onTheBus(family, message, vehicle_.canFiller);
        }
        case 0x04:
            vehicle_.storedCodes.clear();
            vehicle_.milOn = false;
            vehicle_.freezeCode = 0;
            vehicle_.freezePids.clear();
            vehicle_.freezeValues.clear();
            return onTheBus(family, message, vehicle_.canFiller);
        default:
            return {};
    }
}

// PID 01: A holds the lamp in bit 7 and the count of stored codes; B, C, D say which
// readiness monitors the engine has (spark ignition, all complete).
std::vector<std::uint8_t> BoxCore::monitorStatus() const {
    const auto count =
        static_cast<std::uint8_t>(std::min<std::size_t>(vehicle_.storedCodes.size(), 0x7F));
    return {static_cast<std::uint8_t>((vehicle_.milOn ? 0x80 : 0x00) | count), 0x07, 0x65, 0x00};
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

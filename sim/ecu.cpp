#include "sim/ecu.h"

#include <algorithm>
#include <set>

namespace sim {

namespace {

// A PID is answered when the unit's own support bitmap announces it.
bool announces(const std::set<std::uint8_t>& pids, std::uint8_t pid) {
    if (pid < 0x01 || pid > 0x40) return false;
    const auto bytes = supportBitmaps(pids);
    return (bytes[(pid - 1) / 8] & (0x80 >> ((pid - 1) % 8))) != 0;
}

// PID 00 or 20: the four bitmap bytes of that range.
std::vector<std::uint8_t> bitmapOf(const std::set<std::uint8_t>& pids, std::uint8_t pid) {
    const auto bytes = supportBitmaps(pids);
    const std::size_t first = pid == 0x00 ? 0 : 4;
    return {bytes.begin() + first, bytes.begin() + first + 4};
}

std::vector<std::uint8_t> codeBytes(std::uint16_t code) {
    return {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF)};
}

// PID 01: A holds the lamp in bit 7 and the count of stored codes; B, C, D say which
// readiness monitors the engine has and which are not complete.
std::vector<std::uint8_t> monitorStatus(const Vehicle& v) {
    const auto count = static_cast<std::uint8_t>(std::min<std::size_t>(v.storedCodes.size(), 0x7F));
    return {static_cast<std::uint8_t>((v.milOn ? 0x80 : 0x00) | count), v.readiness[0],
            v.readiness[1], v.readiness[2]};
}

Message answerWith(std::uint8_t mode, const std::vector<std::uint8_t>& echoed,
                   const std::vector<std::uint8_t>& value) {
    Message m{static_cast<std::uint8_t>(mode + 0x40)};
    m.insert(m.end(), echoed.begin(), echoed.end());
    m.insert(m.end(), value.begin(), value.end());
    return m;
}

// Mode 3 (stored) or 7 (pending) codes: on CAN one message, the count and every code; on the
// older buses three codes a message, zero-padded.
std::vector<Message> troubleCodes(const std::vector<std::uint16_t>& codes, bool can,
                                  std::uint8_t service = 0x43) {
    if (can) {
        Message m{service, static_cast<std::uint8_t>(std::min<std::size_t>(codes.size(), 0xFF))};
        for (const std::uint16_t code : codes) {
            const auto bytes = codeBytes(code);
            m.insert(m.end(), bytes.begin(), bytes.end());
        }
        return {m};
    }
    std::vector<Message> out;
    for (std::size_t first = 0; first == 0 || first < codes.size(); first += 3) {
        Message m{service};
        for (std::size_t i = first; i < first + 3; ++i) {
            const auto bytes = codeBytes(i < codes.size() ? codes[i] : 0);
            m.insert(m.end(), bytes.begin(), bytes.end());
        }
        out.push_back(m);
    }
    return out;
}

// Mode 9 info type 02 (VIN) or 04 (calibration IDs, 16 characters each, zero-padded): on
// CAN one message, the count of data items first; on the older buses four bytes a message,
// numbered from 1, the VIN after three bytes of zero padding.
std::vector<Message> vehicleInfo(std::uint8_t infoType, const std::vector<std::string>& items,
                                 std::size_t itemLength, bool can) {
    std::vector<std::uint8_t> data;
    if (!can && infoType == 0x02) data.assign(3, 0x00);
    for (const std::string& item : items) {
        std::string text = item.substr(0, itemLength);
        text.resize(itemLength, '\0');
        data.insert(data.end(), text.begin(), text.end());
    }
    if (can) {
        Message m{0x49, infoType, static_cast<std::uint8_t>(items.size())};
        m.insert(m.end(), data.begin(), data.end());
        return {m};
    }
    std::vector<Message> out;
    for (std::size_t at = 0; at < data.size(); at += 4) {
        Message m{0x49, infoType, static_cast<std::uint8_t>(at / 4 + 1)};
        m.insert(m.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(std::min(at + 4, data.size())));
        m.resize(7, 0x00);
        out.push_back(m);
    }
    return out;
}

std::vector<Message> vehicleInfoAnswer(const Vehicle& v, std::uint8_t infoType, bool can) {
    const bool hasVin = !v.vin.empty();
    const bool hasCal = !v.calibrationIds.empty();
    switch (infoType) {
        case 0x00: {
            if (!hasVin && !hasCal) return {};
            const std::uint8_t first =
                static_cast<std::uint8_t>((hasVin ? 0x40 : 0x00) | (hasCal ? 0x10 : 0x00));
            if (can) return {{0x49, 0x00, first, 0x00, 0x00, 0x00}};
            return {{0x49, 0x00, 0x01, first, 0x00, 0x00, 0x00}};
        }
        case 0x02:
            return hasVin ? vehicleInfo(infoType, {v.vin}, 17, can) : std::vector<Message>{};
        case 0x04:
            return hasCal ? vehicleInfo(infoType, v.calibrationIds, 16, can)
                          : std::vector<Message>{};
        default:
            return {};
    }
}

std::uint8_t sumCheck(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t sum = 0;
    for (const std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    return sum;
}

std::uint8_t j1850Crc(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t crc = 0xFF;
    for (const std::uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x1D : crc << 1);
    }
    return static_cast<std::uint8_t>(~crc);
}

bool ignitionOff(const Vehicle& v) {
    return v.ignitionOffAfter != 0 && v.requestsHeard > v.ignitionOffAfter;
}

// A mode 1 request of several PIDs, on CAN: one message of each PID the unit answers on its
// own with that answer's data, in the order asked; no message when it answers none.
template <class Single>
std::vector<Message> severalPids(const std::vector<std::uint8_t>& request, bool can,
                                 Single single) {
    if (!can) return {};
    Message m{0x41};
    for (std::size_t i = 1; i < request.size(); ++i) {
        const std::vector<Message> alone = single(std::vector<std::uint8_t>{0x01, request[i]});
        if (alone.empty()) continue;
        m.insert(m.end(), alone.front().begin() + 1, alone.front().end());
    }
    if (m.size() == 1) return {};
    return {m};
}

// The engine's answer to a request that reached it.
std::vector<Message> engineAnswer(Vehicle& v, const std::vector<std::uint8_t>& request, bool can,
                                  double ms) {
    const std::uint8_t mode = request[0];
    switch (mode) {
        case 0x01: {
            if (request.size() > 2) {
                using enum Vehicle::SeveralPids;
                if (v.severalPids == ignored) return {};
                if (v.severalPids == firstOnly) return engineAnswer(v, {0x01, request[1]}, can, ms);
                return severalPids(request, can, [&](const std::vector<std::uint8_t>& one) {
                    return engineAnswer(v, one, can, ms);
                });
            }
            if (request.size() != 2) return {};
            const std::uint8_t pid = request[1];
            auto value = [&](const std::vector<std::uint8_t>& bytes) {
                return std::vector<Message>{answerWith(mode, {pid}, bytes)};
            };
            if (pid == 0x00) return value(bitmapOf(v.mode1Pids, pid));
            if (!announces(v.mode1Pids, pid)) return {};
            if (pid == 0x20) return value(bitmapOf(v.mode1Pids, pid));
            if (pid == 0x01) return value(monitorStatus(v));
            if (pid == 0x02) return value(codeBytes(v.freezeCode));
            const auto found = v.mode1Values.find(pid);
            if (found == v.mode1Values.end()) return {};
            return value(found->second(ms));
        }
        case 0x02: {
            // The frame number follows the PID; a car keeps frame 0 only.
            if (request.size() != 3 || request[2] != 0x00) return {};
            const std::uint8_t pid = request[1];
            auto value = [&](const std::vector<std::uint8_t>& bytes) {
                return std::vector<Message>{answerWith(mode, {pid, 0x00}, bytes)};
            };
            if (pid == 0x00) return value(bitmapOf(v.freezePids, pid));
            if (!announces(v.freezePids, pid)) return {};
            if (pid == 0x20) return value(bitmapOf(v.freezePids, pid));
            if (pid == 0x02) return value(codeBytes(v.freezeCode));
            if (v.freezeCode == 0) return {};
            const auto found = v.freezeValues.find(pid);
            if (found == v.freezeValues.end()) return {};
            return value(found->second);
        }
        case 0x03:
            if (request.size() != 1) return {};
            return troubleCodes(v.storedCodes, can);
        case 0x04:
            if (request.size() != 1) return {};
            if (v.engineRunning) return {{0x7F, 0x04, 0x22}};  // conditions not correct
            v.storedCodes.clear();
            v.pendingCodes.clear();
            v.milOn = false;
            v.freezeCode = 0;
            v.freezePids.clear();
            v.freezeValues.clear();
            return {{0x44}};
        case 0x07:
            if (request.size() != 1) return {};
            return troubleCodes(v.pendingCodes, can, 0x47);
        case 0x09:
            if (request.size() != 2) return {};
            return vehicleInfoAnswer(v, request[1], can);
        default:
            return {};
    }
}

}  // namespace

std::vector<Message> engineMessages(Vehicle& v, const std::vector<std::uint8_t>& request, bool can,
                                    double ms) {
    ++v.requestsHeard;
    if (request.empty() || ignitionOff(v)) return {};
    return engineAnswer(v, request, can, ms);
}

std::vector<Message> gearboxMessages(const Vehicle& v, const std::vector<std::uint8_t>& request,
                                     bool can, double ms) {
    // Asked after the engine, which counted the request.
    if (request.empty() || ignitionOff(v)) return {};
    const std::uint8_t mode = request[0];
    if (mode == 0x03 && request.size() == 1) return troubleCodes({}, can);
    if (mode == 0x07 && request.size() == 1) return troubleCodes({}, can, 0x47);
    if (mode == 0x04 && request.size() == 1) return {{0x44}};
    if (mode == 0x01 && request.size() > 2)
        return severalPids(request, can, [&](const std::vector<std::uint8_t>& one) {
            return gearboxMessages(v, one, can, ms);
        });
    if (mode != 0x01 || request.size() != 2) return {};
    const std::uint8_t pid = request[1];
    const std::set<std::uint8_t> pids{0x01, 0x0D};
    switch (pid) {
        case 0x00:
            return {answerWith(mode, {pid}, bitmapOf(pids, pid))};
        case 0x01:
            return {answerWith(mode, {pid}, {0x00, 0x00, 0x00, 0x00})};
        case 0x0D: {
            const auto found = v.mode1Values.find(pid);
            const std::vector<std::uint8_t> speed =
                found == v.mode1Values.end() ? std::vector<std::uint8_t>{0x00} : found->second(ms);
            return {answerWith(mode, {pid}, speed)};
        }
        default:
            return {};
    }
}

std::vector<std::uint8_t> lineFrame(Bus bus, const Message& message, std::uint8_t address) {
    std::vector<std::uint8_t> frame;
    switch (bus) {
        case Bus::j1850Pwm:
            frame = {0x41, 0x6B, address};
            break;
        case Bus::kwp2000:
            frame = {static_cast<std::uint8_t>(0x80 | message.size()), 0xF1, address};
            break;
        default:
            frame = {0x48, 0x6B, address};
            break;
    }
    frame.insert(frame.end(), message.begin(), message.end());
    const bool crc = bus == Bus::j1850Pwm || bus == Bus::j1850Vpwm;
    frame.push_back(crc ? j1850Crc(frame) : sumCheck(frame));
    return frame;
}

std::vector<std::uint8_t> canSingleFrame(const Message& message, std::uint8_t filler) {
    std::vector<std::uint8_t> data{static_cast<std::uint8_t>(message.size())};
    data.insert(data.end(), message.begin(), message.end());
    data.resize(8, filler);
    return data;
}

}  // namespace sim

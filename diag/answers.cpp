#include "answers.h"

#include <algorithm>

namespace {

constexpr std::uint8_t vehicleInfoService = 0x49;

// Older buses: three header bytes (the third the answering unit), the message, a check byte.
constexpr std::size_t headerBytes = 3;
constexpr std::size_t sourceIndex = 2;
constexpr std::size_t lineFrameBytes = 11;  // header, service, six bytes, check
constexpr std::size_t codesPerLineFrame = 3;

constexpr std::size_t vinLength = 17;
constexpr std::size_t calibrationIdLength = 16;

std::uint16_t word(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>(high << 8 | low);
}

// The message of a CAN answer, after the identifier and its length byte. `whole` is false
// for the first frame of a longer answer that the interface passed on alone.
struct CanMessage {
    std::span<const std::uint8_t> bytes;
    bool whole = true;
};

std::optional<CanMessage> canMessage(std::span<const std::uint8_t> frame, FrameLayout layout) {
    const std::size_t lengthIndex = layout == FrameLayout::can29 ? 4 : 2;
    if (frame.size() <= lengthIndex) return std::nullopt;
    const std::size_t length = frame[lengthIndex];
    const std::size_t start = lengthIndex + 1;
    if (frame.size() >= start + length) return CanMessage{frame.subspan(start, length), true};
    // ISO 15765-2 first frame: PCI 1 and a 12-bit length, then the first six bytes.
    if ((length >> 4) == 1 && frame.size() > start) {
        const std::size_t total = (length & 0x0F) << 8 | frame[start];
        const std::size_t first = start + 1;
        return CanMessage{frame.subspan(first, std::min(total, frame.size() - first)), false};
    }
    return std::nullopt;  // cut before the end of its message
}

// The frames of an older bus in a row that answer `service` from the unit that sent the
// first one, each as its offset in `frame`; `minBytes` of each must have come.
std::vector<std::size_t> lineFrames(std::span<const std::uint8_t> frame, std::uint8_t service,
                                    std::size_t minBytes) {
    std::vector<std::size_t> offsets;
    if (frame.size() < minBytes || frame[headerBytes] != service) return offsets;
    const std::uint8_t source = frame[sourceIndex];
    for (std::size_t at = 0; at + minBytes <= frame.size(); at += lineFrameBytes) {
        if (frame[at + headerBytes] == service && frame[at + sourceIndex] == source)
            offsets.push_back(at);
    }
    return offsets;
}

bool printable(std::uint8_t b) {
    return b > 0x20 && b < 0x7F;
}

}  // namespace

FrameAnswer answerOf(std::span<const std::uint8_t> frame, FrameLayout layout, std::uint8_t mode) {
    constexpr std::uint8_t negative = 0x7F;
    std::span<const std::uint8_t> message;
    if (layout == FrameLayout::older) {
        if (frame.size() > headerBytes) message = frame.subspan(headerBytes);
    } else if (const auto can = canMessage(frame, layout)) {
        message = can->bytes;
    }
    FrameAnswer answer;
    if (message.empty()) return answer;
    if (message[0] == static_cast<std::uint8_t>(mode + 0x40)) {
        answer.answered = answer.positive = true;
    } else if (message[0] == negative && message.size() >= 3 && message[1] == mode) {
        answer.answered = true;
        answer.negativeCode = message[2];
    }
    return answer;
}

std::optional<CodeList> codesOfAnswer(std::span<const std::uint8_t> frame, FrameLayout layout,
                                      std::uint8_t service) {
    CodeList list;
    if (layout != FrameLayout::older) {
        const auto message = canMessage(frame, layout);
        if (!message || message->bytes.size() < 2 || message->bytes[0] != service)
            return std::nullopt;
        const auto bytes = message->bytes;
        list.announced = bytes[1];
        const std::size_t carried = (bytes.size() - 2) / 2;
        for (std::size_t i = 0; i < std::min(list.announced, carried); ++i)
            list.codes.push_back(word(bytes[2 + 2 * i], bytes[3 + 2 * i]));
        return list;
    }
    // Through the last code of a frame; its check byte may be all that is missing.
    constexpr std::size_t throughLastCode = headerBytes + 1 + 2 * codesPerLineFrame;
    const auto offsets = lineFrames(frame, service, throughLastCode);
    if (offsets.empty()) return std::nullopt;
    for (const std::size_t at : offsets) {
        for (std::size_t i = 0; i < codesPerLineFrame; ++i) {
            const std::size_t high = at + headerBytes + 1 + 2 * i;
            const std::uint16_t code = word(frame[high], frame[high + 1]);
            if (code != 0) list.codes.push_back(code);
        }
    }
    list.announced = list.codes.size();
    return list;
}

std::optional<std::vector<std::uint8_t>> vehicleInfoData(std::span<const std::uint8_t> frame,
                                                         FrameLayout layout,
                                                         std::uint8_t infoType) {
    if (layout != FrameLayout::older) {
        const auto message = canMessage(frame, layout);
        if (!message || message->bytes.size() < 2 || message->bytes[0] != vehicleInfoService ||
            message->bytes[1] != infoType)
            return std::nullopt;
        return std::vector<std::uint8_t>(message->bytes.begin() + 2, message->bytes.end());
    }
    constexpr std::size_t infoTypeIndex = headerBytes + 1;
    if (frame.size() <= infoTypeIndex || frame[headerBytes] != vehicleInfoService ||
        frame[infoTypeIndex] != infoType)
        return std::nullopt;
    std::vector<std::uint8_t> data;
    if (frame.size() < lineFrameBytes) {
        // One frame without a sequence number: its bytes up to the check byte.
        if (frame.size() > infoTypeIndex + 2)
            data.assign(frame.begin() + infoTypeIndex + 1, frame.end() - 1);
        return data;
    }
    // Service, info type, sequence number, four data bytes, check.
    for (const std::size_t at : lineFrames(frame, vehicleInfoService, lineFrameBytes - 1)) {
        if (frame[at + infoTypeIndex] != infoType) continue;
        const auto first = frame.begin() + static_cast<std::ptrdiff_t>(at + infoTypeIndex + 2);
        data.insert(data.end(), first, first + 4);
    }
    return data;
}

std::optional<std::uint32_t> infoTypeBitmap(const std::vector<std::uint8_t>& data) {
    if (data.size() < 4) return std::nullopt;
    const auto b = data.end() - 4;
    return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
           static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}

bool infoTypeSupported(std::uint32_t bitmap, std::uint8_t infoType) {
    return infoType >= 1 && infoType <= 32 && (bitmap >> (32 - infoType) & 1) != 0;
}

std::optional<std::string> vinOf(const std::vector<std::uint8_t>& data) {
    if (data.size() < vinLength) return std::nullopt;
    const auto first = data.end() - vinLength;
    if (!std::all_of(first, data.end(), printable)) return std::nullopt;
    return std::string(first, data.end());
}

std::vector<std::string> calibrationIdsOf(const std::vector<std::uint8_t>& data) {
    std::size_t start = data.size() % calibrationIdLength == 1 ? 1 : 0;  // CAN's count byte
    std::vector<std::string> ids;
    for (; start + calibrationIdLength <= data.size(); start += calibrationIdLength) {
        std::string id;
        for (std::size_t i = start; i < start + calibrationIdLength; ++i)
            id.push_back(printable(data[i]) || data[i] == ' ' ? static_cast<char>(data[i]) : ' ');
        while (!id.empty() && id.back() == ' ') id.pop_back();
        if (!id.empty()) ids.push_back(id);
    }
    return ids;
}

// Reading the engine's answers that do not fit A..F: every trouble code of a mode 3 or 7
// answer, and the vehicle information of mode 9, from the whole frame in the box's layout.
//
// On CAN the frame is the identifier, a length byte and the message (an assembled answer of
// several CAN frames, or a single frame padded with the car's filler). A box that passes
// only the first frame of a longer answer hands on its ISO 15765-2 first frame (PCI 1L LL)
// as it came: what it carries is read, the rest is left out. On the older buses the frame
// is one or more frames of the bus in a row, each three header bytes, the message and a
// check byte; mode 3, 7 and 9 answers use frames of eleven bytes (service, two bytes, four
// more, check).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class FrameLayout {
    older,  // ISO 9141-2, KWP2000, SAE J1850
    can11,  // identifier 07 E8, then the length byte
    can29,  // identifier 18 DA F1 10, then the length byte
};

// What a frame says to a request by mode: a positive answer (the mode + 0x40), or a
// negative one (7F, the mode, and the reason).
struct FrameAnswer {
    bool answered = false;
    bool positive = false;
    std::optional<std::uint8_t> negativeCode;
};
FrameAnswer answerOf(std::span<const std::uint8_t> frame, FrameLayout layout, std::uint8_t mode);

// The reason a car gives for a request it cannot carry out now (a clear while the engine
// runs).
inline constexpr std::uint8_t conditionsNotCorrect = 0x22;

// The stored (mode 3) or pending (mode 7) codes of an answer, in the order the car sent
// them, and how many the car announced (on CAN its count byte; elsewhere the codes found).
struct CodeList {
    std::vector<std::uint16_t> codes;
    std::size_t announced = 0;
};

// The codes of a mode 3 or 7 answer. None when the frame ends before what it announces
// (a cut answer) or holds no answer to `service` (0x43 or 0x47). On CAN the codes are
// those the count byte names, never the filler after them; on the older buses every frame
// of the same unit carries three codes, 00 00 where there is none.
std::optional<CodeList> codesOfAnswer(std::span<const std::uint8_t> frame, FrameLayout layout,
                                      std::uint8_t service);

// The data of a mode 9 answer to `infoType`, after the service byte and the info type: on
// CAN the message's bytes (the count of data items first); on the older buses the four
// data bytes of each frame in turn (the frame's sequence number dropped). None when the
// frame does not answer it or ends before its message does.
std::optional<std::vector<std::uint8_t>> vehicleInfoData(std::span<const std::uint8_t> frame,
                                                         FrameLayout layout, std::uint8_t infoType);

// Info types 01..20 the car supports, from the data of info type 00 (the count of data
// items first where the car sends one); none when fewer than four bytes came.
std::optional<std::uint32_t> infoTypeBitmap(const std::vector<std::uint8_t>& data);
bool infoTypeSupported(std::uint32_t bitmap, std::uint8_t infoType);

// The 17 characters of the VIN from the data of info type 02 (the count byte on CAN, the
// zero padding of the older buses before them); none when they did not all come.
std::optional<std::string> vinOf(const std::vector<std::uint8_t>& data);

// The calibration IDs from the data of info type 04: 16 characters each, zero-padded at
// the end (on CAN the count byte first).
std::vector<std::string> calibrationIdsOf(const std::vector<std::uint8_t>& data);

// The OBD services the screens ask the car for through the box, and the reading of the
// supported-PID bitmaps that both the live data and the freeze frame start with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "answers.h"

class BoxLink;
struct Reading;

namespace diag {
struct StepContext;
}

// Service numbers as SAE J1979 names them.
inline constexpr std::uint8_t modeCurrentData = 1;
inline constexpr std::uint8_t modeFreezeFrame = 2;
inline constexpr std::uint8_t modeStoredCodes = 3;
inline constexpr std::uint8_t modeClearCodes = 4;
inline constexpr std::uint8_t modePendingCodes = 7;
inline constexpr std::uint8_t modeVehicleInfo = 9;

// The PIDs whose answers are bitmaps of the PIDs a car supports.
inline constexpr std::uint8_t pidSupported01to20 = 0x00;
inline constexpr std::uint8_t pidSupported21to40 = 0x20;

// The whole frame of the last request's answer, in the box's layout; empty when none came.
std::span<const std::uint8_t> answerFrame(const BoxLink& link);
// The frame layout of the vehicle protocol the link found.
FrameLayout frameLayout(const BoxLink& link);

// One request by PID whose answer must carry `count` data bytes, the first at
// replyData[firstDataByte]. True when it did. A complete frame that ends sooner holds an
// earlier answer's bytes in the rest of replyData: like a frame that answers another
// request, it is a refusal (false, timedOut() false).
bool requestData(BoxLink& link, std::uint8_t mode, std::uint8_t pid, std::size_t firstDataByte,
                 std::size_t count);
// The same for a row of the reading table: as many data bytes as its formula uses.
bool requestReading(BoxLink& link, std::uint8_t mode, const Reading& reading,
                    std::size_t firstDataByte);

// Replaces supportedPids with the car's bitmaps for `mode`, whose four bitmap bytes begin at
// replyData[firstDataByte]. The second bitmap is asked for only when the first names PID 20.
// A request that brings no frame, or one too short for the four bytes, leaves them 0 rather
// than an older reply's bytes.
void readSupportBitmaps(diag::StepContext& context, std::uint8_t mode, std::size_t firstDataByte);

#include "troublecodes.h"

#include <algorithm>
#include <array>
#include <optional>

#include "context.h"
#include "controls/dmatrix.h"
#include "obd.h"
#include "steps.h"
#include "textfile.h"

namespace {

constexpr std::size_t codeLength = 5;
constexpr char codeLetters[] = {'P', 'C', 'B', 'U'};
constexpr const char* blankRow = " ";

std::uint16_t word(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>(high << 8 | low);
}

// A CAN answer names the count of stored codes just ahead of A, and its first frame, which
// the box passes on, holds two codes at most; the bytes after the last code are padding,
// of whatever filler the car uses, and no code.
constexpr std::size_t canCodesPerFrame = 2;
constexpr std::size_t canCountIndex = 4;
constexpr std::size_t can29CountIndex = 6;

// The stored codes of a mode 3 answer, or none when the frame ends before the last code it
// names. The older protocols carry three codes per answer, zero where there is none, the
// first one's high byte sitting one byte ahead of A.
std::optional<std::array<std::uint16_t, 3>> codesFromAnswer(const BoxLink& link) {
    const auto& d = link.replyData;
    if (!link.isCan())
        return std::array{word(link.rxBuffer[4], d[reply::A]), word(d[reply::B], d[reply::C]),
                          word(d[reply::D], d[reply::E])};
    const std::uint8_t named = link.rxBuffer[link.isCan29() ? can29CountIndex : canCountIndex];
    const std::size_t count = std::min<std::size_t>(named, canCodesPerFrame);
    if (link.dataLength < 2 * count) return std::nullopt;
    std::array<std::uint16_t, 3> codes{};
    for (std::size_t i = 0; i < count; ++i)
        codes[i] = word(d[reply::A + 2 * i], d[reply::B + 2 * i]);
    return codes;
}

// A code's row: its description when the file can be read, else its template line, so the
// screen still lists the codes the car reported.
void showCode(diag::StepContext& context, TDotMatrix5x7& row, std::uint16_t code) {
    try {
        lookupDtcText(context, row, code);
    } catch (const InOutError&) {
        AppState& s = context.state;
        s.dtcChars = formatDtc(code);
        row.setValue(templateLine(s.dtcTemplate, s.dtcChars));
    }
}

}  // namespace

std::string hexPair(std::uint8_t b) {
    constexpr char digits[] = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 0x0F]};
}

std::string formatDtc(std::uint16_t code) {
    return codeLetters[code >> 14] + hexPair(static_cast<std::uint8_t>((code >> 8) & 0x3F)) +
           hexPair(static_cast<std::uint8_t>(code & 0xFF));
}

std::string templateLine(const std::string& dtcTemplate, const std::string& dtcChars) {
    std::string line = dtcTemplate;
    if (line.size() < codeLength) line.resize(codeLength, ' ');
    return line.replace(0, codeLength, dtcChars);
}

void lookupDtcText(diag::StepContext& context, TDotMatrix5x7& row, std::uint16_t code) {
    AppState& s = context.state;
    s.dtcChars = formatDtc(code);
    s.dtcFound = false;
    TextFile file(dtcFileName);
    while (!file.eof()) {
        const std::string line = file.readLine();
        if (line.size() < codeLength || line.compare(0, codeLength, s.dtcChars) != 0) continue;
        row.setValue(line);
        diag::repaintNow(context.screen);
        s.dtcFound = true;
    }
    if (!s.dtcFound) row.setValue(templateLine(s.dtcTemplate, s.dtcChars));
}

namespace diag {

void readCodesStep(StepContext& context) {
    AppState& s = context.state;
    const auto& rows = context.screen.codeRows;
    // Blank first: a code cleared since the last read, or a read that fails, must not
    // leave an old code on screen.
    for (TDotMatrix5x7* row : rows) row->setValue(blankRow);
    s.dtcCodes = {};
    // A failed or refused request, or a frame cut before its last code, keeps the link's old
    // bytes; stay here and ask again on the next tick instead of listing codes the car never
    // reported.
    if (!context.link.obdRequest(modeStoredCodes, noPid)) return;
    const auto codes = codesFromAnswer(context.link);
    if (!codes) return;
    s.dtcCodes = *codes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (s.dtcCodes[i] != 0) showCode(context, *rows[i], s.dtcCodes[i]);
    }
    s.screenState = ScreenState::codesShown;
}

void clearCodesStep(StepContext& context) {
    // The outcome of the clear is not shown: the live screen reports the remaining codes.
    context.link.obdRequest(modeClearCodes, noPid);
    context.state.screenState = ScreenState::liveLayout;
}

}  // namespace diag

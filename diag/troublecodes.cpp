#include "troublecodes.h"

#include <algorithm>
#include <array>
#include <optional>

#include "codepages.h"
#include "context.h"
#include "controls/dmatrix.h"
#include "obd.h"
#include "steps.h"
#include "textfile.h"

namespace {

constexpr std::size_t codeLength = 5;
constexpr char codeLetters[] = {'P', 'C', 'B', 'U'};

}  // namespace

void showCodeLine(diag::StepContext& context, TDotMatrix5x7& row, std::uint16_t code) {
    try {
        lookupDtcText(context, row, code);
    } catch (const InOutError&) {
        AppState& s = context.state;
        s.dtcChars = formatDtc(code);
        row.setValue(templateLine(s.dtcTemplate, s.dtcChars));
    }
}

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
    // The stored codes are the panel's first page. A failed or refused request, or a frame
    // cut before its last code, keeps the link's old bytes; the step stays and asks again on
    // the next tick instead of listing codes the car never reported.
    context.state.codePanel.page = CodePage::stored;
    readPageStep(context);
}

void clearCodesStep(StepContext& context) {
    BoxLink& link = context.link;
    const bool answered = link.obdRequest(modeClearCodes, noPid);
    const FrameAnswer answer = answerOf(answerFrame(link), frameLayout(link), modeClearCodes);
    if (answered || answer.positive) {
        // Cleared: the live screen reports what is left.
        context.state.screenState = ScreenState::liveLayout;
        return;
    }
    // The codes stay: the panel stays open and says why.
    const PanelTexts& texts = context.state.panelTexts;
    PanelText why = PanelText::clearRefused;
    if (link.timedOut())
        why = PanelText::clearNoAnswer;
    else if (answer.negativeCode == conditionsNotCorrect)
        why = PanelText::clearRefusedRunning;
    context.screen.statusRow->setValue(texts[why]);
    context.state.screenState = ScreenState::codesShown;
}

}  // namespace diag

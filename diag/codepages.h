// The pages of the trouble-code panel: the stored codes, the pending codes, the readiness
// monitors and the vehicle's identity, each a row of one table (what to ask the car, how to
// read its answer, how to show it). The page button turns them three codes at a time, then
// page by page, and from the last back to the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "answers.h"
#include "readiness.h"
#include "screenstate.h"

struct AppState;

enum class CodePage : std::uint8_t { stored, pending, readiness, identity };

struct VehicleIdentity {
    std::optional<std::string> vin;
    std::vector<std::string> calibrationIds;
};

// What the panel shows and what the car answered for it.
struct CodePanel {
    CodePage page = CodePage::stored;
    bool paging = false;    // the page button is there
    bool supported = true;  // the car answered the page's request
    CodeList codes;         // of the stored or pending page
    std::size_t first = 0;  // the first of them on the rows
    Readiness readiness;
    VehicleIdentity identity;
};

// Codes on the three rows of a page.
inline constexpr std::size_t codesPerPage = 3;

namespace diag {

struct StepContext;

// The panel opened by the lamp (the stored codes; the page button only when they need more
// than one page) or by the count display (with the page button). Returns the state that
// reads it.
ScreenState openCodePanel(AppState& state, bool withPages);
// The page button: the next codes of the page, or the next page. Returns the state that
// shows it.
ScreenState turnPage(AppState& state);

void readPageStep(StepContext& context);   // ScreenState::readPage
void showCodesStep(StepContext& context);  // ScreenState::showCodes
void demoPageStep(StepContext& context);   // ScreenState::demoPage

}  // namespace diag

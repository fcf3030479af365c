#include "codepages.h"

#include <QPushButton>
#include <algorithm>
#include <array>

#include "context.h"
#include "controls/dmatrix.h"
#include "obd.h"
#include "paneltexts.h"
#include "state.h"
#include "troublecodes.h"

namespace {

using diag::StepContext;

constexpr const char* blankRow = " ";
constexpr std::uint8_t pidMonitorStatus = 0x01;
constexpr std::uint8_t infoTypesSupported = 0x00;
constexpr std::uint8_t infoTypeVin = 0x02;
constexpr std::uint8_t infoTypeCalibrationId = 0x04;
constexpr std::size_t rowCells = 48;

enum class PageRead {
    read,          // the answer is kept in the panel's state
    notSupported,  // the car refused the request
    again,         // no (whole) answer: the next tick asks again
};

// A failed request is asked again; one the car refused means the page is not there.
PageRead refusedOrAgain(const BoxLink& link) {
    return link.timedOut() ? PageRead::again : PageRead::notSupported;
}

PageRead readCodes(StepContext& context, std::uint8_t mode, std::uint8_t service) {
    BoxLink& link = context.link;
    CodePanel& panel = context.state.codePanel;
    if (!link.obdRequest(mode, noPid)) return refusedOrAgain(link);
    const auto codes = codesOfAnswer(answerFrame(link), frameLayout(link), service);
    if (!codes) return PageRead::again;  // cut before its last code: ask again
    panel.codes = *codes;
    return PageRead::read;
}

// The stored codes are asked for until they come, refusals included: the lamp says there
// are some.
PageRead readStored(StepContext& context) {
    const PageRead read = readCodes(context, modeStoredCodes, 0x43);
    return read == PageRead::read ? read : PageRead::again;
}

PageRead readPending(StepContext& context) {
    return readCodes(context, modePendingCodes, 0x47);
}

PageRead readReadiness(StepContext& context) {
    BoxLink& link = context.link;
    if (!requestData(link, modeCurrentData, pidMonitorStatus, reply::A, 4))
        return refusedOrAgain(link);
    const auto& d = link.replyData;
    context.state.codePanel.readiness = readinessOf(d[reply::B], d[reply::C], d[reply::D]);
    return PageRead::read;
}

std::optional<std::vector<std::uint8_t>> askVehicleInfo(BoxLink& link, std::uint8_t infoType) {
    if (!link.obdRequest(modeVehicleInfo, infoType)) return std::nullopt;
    return vehicleInfoData(answerFrame(link), frameLayout(link), infoType);
}

// The info types the car names in its bitmap, each asked once; what does not come whole is
// left out.
PageRead readIdentity(StepContext& context) {
    BoxLink& link = context.link;
    VehicleIdentity& identity = context.state.codePanel.identity;
    identity = {};
    const auto support = askVehicleInfo(link, infoTypesSupported);
    if (!support) return link.timedOut() ? PageRead::again : PageRead::notSupported;
    const auto bitmap = infoTypeBitmap(*support);
    if (!bitmap) return PageRead::notSupported;
    if (infoTypeSupported(*bitmap, infoTypeVin))
        if (const auto data = askVehicleInfo(link, infoTypeVin)) identity.vin = vinOf(*data);
    if (infoTypeSupported(*bitmap, infoTypeCalibrationId))
        if (const auto data = askVehicleInfo(link, infoTypeCalibrationId))
            identity.calibrationIds = calibrationIdsOf(*data);
    if (!identity.vin && identity.calibrationIds.empty()) return PageRead::notSupported;
    return PageRead::read;
}

std::array<TDotMatrix5x7*, 4> rowsOf(diag::Screen& screen) {
    return {screen.codeRows[0], screen.codeRows[1], screen.codeRows[2], screen.statusRow};
}

void blankRows(diag::Screen& screen) {
    for (TDotMatrix5x7* row : rowsOf(screen)) row->setValue(blankRow);
}

// The codes from `first` on, three to a page, and on the fourth row which of how many.
void showCodes(StepContext& context, PanelText range, PanelText none, bool alwaysSayWhich) {
    AppState& s = context.state;
    CodePanel& panel = s.codePanel;
    const auto& codes = panel.codes.codes;
    s.dtcCodes = {};
    for (std::size_t i = 0; i < codesPerPage; ++i) {
        TDotMatrix5x7& row = *context.screen.codeRows[i];
        if (panel.first + i >= codes.size()) {
            row.setValue(blankRow);
            continue;
        }
        s.dtcCodes[i] = codes[panel.first + i];
        showCodeLine(context, row, s.dtcCodes[i]);
    }
    const std::size_t announced = std::max(panel.codes.announced, codes.size());
    // More codes than one page, or than the answer carried: the rows alone would hide some.
    if (codes.size() > codesPerPage) panel.paging = true;
    TDotMatrix5x7& status = *context.screen.statusRow;
    if (!alwaysSayWhich && !panel.paging && announced == codes.size()) {
        status.setValue(blankRow);
    } else if (codes.empty()) {
        status.setValue(announced == 0
                            ? s.panelTexts[none]
                            : fillIn(s.panelTexts[range], {"0", "0", std::to_string(announced)}));
    } else {
        const std::size_t last = std::min(panel.first + codesPerPage, codes.size());
        status.setValue(fillIn(
            s.panelTexts[range],
            {std::to_string(panel.first + 1), std::to_string(last), std::to_string(announced)}));
    }
}

void showStored(StepContext& context) {
    showCodes(context, PanelText::storedRange, PanelText::noStored, false);
}

void showPending(StepContext& context) {
    showCodes(context, PanelText::pendingRange, PanelText::noPending, true);
}

// A monitor's cell: its name, a blank and its mark, in a quarter of a row.
std::string monitorCell(const PanelTexts& texts, const MonitorState& m) {
    constexpr std::size_t cell = rowCells / 4;
    std::string text = texts.name(m.monitor);
    text.resize(std::max<std::size_t>(text.size(), 5), ' ');
    text += ' ';
    text += texts[m.complete ? PanelText::completeMark : PanelText::incompleteMark];
    text.resize(cell - 1, ' ');
    return text + ' ';
}

void showReadiness(StepContext& context) {
    const AppState& s = context.state;
    const Readiness& r = s.codePanel.readiness;
    const auto& rows = context.screen.codeRows;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        std::string text;
        for (std::size_t i = row * 4; i < std::min(r.monitors.size(), row * 4 + 4); ++i)
            text += monitorCell(s.panelTexts, r.monitors[i]);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        rows[row]->setValue(text.empty() ? blankRow : text);
    }
    context.screen.statusRow->setValue(
        fillIn(s.panelTexts[PanelText::notComplete], {std::to_string(r.notComplete())}));
}

std::string labelled(const std::string& label, const std::string& value) {
    std::string text = label;
    text.resize(std::max<std::size_t>(text.size() + 1, 6), ' ');
    return text + value;
}

void showIdentity(StepContext& context) {
    const AppState& s = context.state;
    const VehicleIdentity& id = s.codePanel.identity;
    std::vector<std::string> lines;
    if (id.vin) lines.push_back(labelled(s.panelTexts[PanelText::vinLabel], *id.vin));
    for (const std::string& cal : id.calibrationIds)
        lines.push_back(labelled(s.panelTexts[PanelText::calibrationLabel], cal));
    const auto& rows = context.screen.codeRows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i]->setValue(i < lines.size() ? lines[i] : blankRow);
    context.screen.statusRow->setValue(s.panelTexts[PanelText::identityTitle]);
}

// The demo's pages: a diesel car with one stored and one pending code, two compression
// ignition monitors not complete, and its identity.
void demoStored(AppState& s) {
    s.codePanel.codes = {{0x0100}, 1};
}
void demoPending(AppState& s) {
    s.codePanel.codes = {{0x0401}, 1};
}
void demoReadiness(AppState& s) {
    s.codePanel.readiness = readinessOf(0x0F, 0xEB, 0x42);
}
void demoIdentity(AppState& s) {
    s.codePanel.identity = {"VF1DEM0CAR0000001", {"DEMO-CAL-0106"}};
}

struct PageRow {
    CodePage page;
    PageRead (*read)(StepContext&);  // asks the car, keeps what it answered
    void (*show)(StepContext&);      // writes the rows
    void (*demo)(AppState&);         // the demo's fixed answer
    PanelText title;                 // fourth row when the car does not support it
};

constexpr std::array<PageRow, 4> pages{{
    {CodePage::stored, readStored, showStored, demoStored, PanelText::noStored},
    {CodePage::pending, readPending, showPending, demoPending, PanelText::noPending},
    {CodePage::readiness, readReadiness, showReadiness, demoReadiness, PanelText::readinessTitle},
    {CodePage::identity, readIdentity, showIdentity, demoIdentity, PanelText::identityTitle},
}};

const PageRow& rowOf(CodePage page) {
    return pages[static_cast<std::size_t>(page)];
}

bool holdsCodes(CodePage page) {
    return page == CodePage::stored || page == CodePage::pending;
}

void showPage(StepContext& context) {
    CodePanel& panel = context.state.codePanel;
    const PageRow& row = rowOf(panel.page);
    if (panel.supported) {
        row.show(context);
    } else {
        blankRows(context.screen);
        context.screen.codeRows[0]->setValue(context.state.panelTexts[PanelText::notSupported]);
        context.screen.statusRow->setValue(context.state.panelTexts[row.title]);
    }
    context.screen.pageButton->setVisible(panel.paging);
}

}  // namespace

namespace diag {

ScreenState openCodePanel(AppState& state, bool withPages) {
    state.codePanel.page = CodePage::stored;
    state.codePanel.first = 0;
    state.codePanel.supported = true;
    state.codePanel.paging = withPages;
    return state.demoMode ? (withPages ? ScreenState::demoPage : ScreenState::demoCode)
                          : ScreenState::readCodes;
}

ScreenState turnPage(AppState& state) {
    CodePanel& panel = state.codePanel;
    if (holdsCodes(panel.page) && panel.supported &&
        panel.first + codesPerPage < panel.codes.codes.size()) {
        panel.first += codesPerPage;
        return state.demoMode ? ScreenState::demoPage : ScreenState::showCodes;
    }
    panel.page = static_cast<CodePage>((static_cast<std::size_t>(panel.page) + 1) % pages.size());
    panel.first = 0;
    panel.supported = true;
    if (state.demoMode) return ScreenState::demoPage;
    return panel.page == CodePage::stored ? ScreenState::readCodes : ScreenState::readPage;
}

void readPageStep(StepContext& context) {
    AppState& s = context.state;
    // Blank first: a read that fails must not leave another page's rows on screen.
    blankRows(context.screen);
    s.dtcCodes = {};
    const PageRead read = rowOf(s.codePanel.page).read(context);
    if (read == PageRead::again) return;
    s.codePanel.first = 0;
    s.codePanel.supported = read == PageRead::read;
    showPage(context);
    s.screenState = ScreenState::codesShown;
}

void showCodesStep(StepContext& context) {
    showPage(context);
    context.state.screenState = ScreenState::codesShown;
}

void demoPageStep(StepContext& context) {
    AppState& s = context.state;
    const PageRow& row = rowOf(s.codePanel.page);
    row.demo(s);
    s.codePanel.supported = true;
    showPage(context);
    // The stored code's row is the demo code screen's, which shows it on every tick.
    s.screenState =
        s.codePanel.page == CodePage::stored ? ScreenState::demoCode : ScreenState::demoPageShown;
}

}  // namespace diag

std::string fillIn(const std::string& pattern, std::initializer_list<std::string> values) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        const std::size_t n = static_cast<std::size_t>(next - '1');
        if (pattern[i] == '%' && next >= '1' && next <= '9' && n < values.size()) {
            out += values.begin()[n];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

/*
 * Arranges the value panels in three columns of five rows, filled column by column. A layout
 * starts with clearValueArea, which zeroes slotCount; layoutSupportedPanels then walks the reading
 * table, and placePanel gives each chosen panel the next slot. liveLayoutStep runs both and hands
 * over to the live poll.
 */
#include "layout.h"

#include <QFrame>
#include <QPushButton>

#include "context.h"
#include "controls/Seven.h"
#include "controls/dmatrix.h"
#include "decode.h"
#include "readings.h"
#include "steps.h"
#include "trendview.h"

namespace {

constexpr std::uint8_t slotsInGrid = 15;
constexpr std::uint8_t slotsPerColumn = 5;
constexpr std::uint16_t rowPitch = 88;
constexpr std::uint16_t firstTop = 24;
// The columns are not evenly spaced (344, then 336 pixels apart).
constexpr std::array<std::uint16_t, 3> columnLefts{24, 368, 704};

const char* fuelName(FuelText fuel) {
    switch (fuel) {
        case FuelText::petrol:
            return petrolText;
        case FuelText::diesel:
            return dieselText;
        case FuelText::none:
            break;
    }
    return nullptr;
}

bool hasFreeSlot(const AppState& state) {
    return state.slotCount < slotsInGrid;
}

}  // namespace

void slotPosition(AppState& state, std::uint8_t slot) {
    if (slot < 1 || slot > slotsInGrid) return;
    // Slot 7 has index 6: column 1, row 1, so left is 368 and top is 24 + 88 = 112.
    const int index = slot - 1;
    state.slotLeft = columnLefts[static_cast<std::size_t>(index / slotsPerColumn)];
    state.slotTop = static_cast<std::uint16_t>(firstTop + rowPitch * (index % slotsPerColumn));
}

void placePanel(AppState& state, QWidget& panel) {
    ++state.slotCount;
    // Past slot 15 the position would stay that of the previous panel, so the count must stay
    // within the grid.
    slotPosition(state, state.slotCount);
    panel.move(state.slotLeft, state.slotTop);
    panel.show();
}

void clearValueArea(diag::StepContext& context) {
    diag::Screen& screen = context.screen;
    diag::closeTrend(context);
    screen.dtc->hide();
    // A display keeps its text while hidden; placed again it would show what another screen,
    // or an earlier connection, read. Dark until this screen writes it.
    for (ValuePanel& p : screen.panels) {
        p.panel->hide();
        p.display->setValue(blankText);
    }
    screen.cdtc->hide();
    screen.cdtcd->setValue(blankText);
    // dashStaleReadings skips a display without a time, so the blank text stays until a first
    // value comes.
    context.state.freshAtMs = {};
    context.state.slotCount = 0;
}

void layoutSupportedPanels(diag::StepContext& context,
                           const std::array<std::uint8_t, 8>& supportedPids, bool slotCheckOnAll) {
    for (const Reading& reading : readingTable) {
        if (reading.place == Place::none || !isSupported(supportedPids, reading.pid)) continue;
        // Rows placed always need no check in the live layout: they come before the whileFree rows
        // in the table and number at most fifteen.
        const bool checked = reading.place == Place::whileFree || slotCheckOnAll;
        if (checked && !hasFreeSlot(context.state)) continue;
        // The panel is set here: only the freezeCode row lacks one, and its place none was skipped
        // above.
        placePanel(context.state, *context.screen.panel(*reading.panel).panel);
        if (const char* fuel = fuelName(reading.fuel)) context.screen.motor->setValue(fuel);
    }
}

namespace diag {

void liveLayoutStep(StepContext& context) {
    context.screen.Panel3->show();
    context.screen.geri->show();
    clearValueArea(context);
    layoutSupportedPanels(context, context.state.supportedPids, false);
    context.state.screenState = ScreenState::livePoll;
}

}  // namespace diag

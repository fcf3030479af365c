#include "layout.h"

#include "app/Unit1.h"
#include "readings.h"
#include "steps.h"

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
    const int index = slot - 1;
    state.slotLeft = columnLefts[static_cast<std::size_t>(index / slotsPerColumn)];
    state.slotTop = static_cast<std::uint16_t>(firstTop + rowPitch * (index % slotsPerColumn));
}

void placePanel(AppState& state, QWidget& panel) {
    ++state.slotCount;
    slotPosition(state, state.slotCount);
    panel.move(state.slotLeft, state.slotTop);
    panel.show();
}

void hideValuePanels(TForm1& form) {
    for (ValuePanel& p : form.panels) p.panel->hide();
    form.cdtc->hide();
}

void layoutSupportedPanels(TForm1& form, const std::array<std::uint8_t, 8>& supportedPids,
                           bool slotCheckOnAll) {
    for (const LayoutEntry& entry : layoutOrder) {
        if (!isSupported(supportedPids, entry.pid)) continue;
        const bool checked = entry.slotCheck || slotCheckOnAll;
        if (checked && !hasFreeSlot(form.state)) continue;
        placePanel(form.state, *form.panel(entry.panel).panel);
        if (const char* fuel = fuelName(entry.fuel)) form.motor->setValue(fuel);
    }
}

namespace diag {

void liveLayoutStep(TForm1& form) {
    form.Panel3->show();
    form.dtc->hide();
    form.state.slotCount = 0;
    form.geri->show();
    hideValuePanels(form);
    layoutSupportedPanels(form, form.state.supportedPids, false);
    form.state.screenState = 50;
}

}  // namespace diag

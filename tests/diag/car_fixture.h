// A main window on a simulated car (the petrol car on ISO 9141-2 unless the test passes
// another), past its start-up, with the helpers that the tests of the diagnostic screens
// share: reaching the live data screen, reading the panels, and the slot grid they stand in.
#pragma once

#include <QCheckBox>
#include <QPoint>
#include <initializer_list>
#include <set>
#include <string>

#include "diag/slot_grid.h"
#include "support/form_fixture.h"

class CarFixture : public FormFixture {
protected:
    explicit CarFixture(sim::Vehicle car = sim::petrolIso9141()) : FormFixture(std::move(car)) {
        loadMenuTexts();
    }
    CarFixture(sim::Vehicle car, sim::ElmOptions elm)
        : FormFixture(std::move(car), std::move(elm)) {
        loadMenuTexts();
    }

    void useCar(sim::Vehicle vehicle) { box.vehicle() = std::move(vehicle); }

    // Start screen, OK, connect screen, OK: the connection runs from the next tick on.
    void pressOkToConnect() {
        runTicks(1);
        form->tamamclick();
        runTicks(1);
        form->tamamclick();
    }
    // Connect, identify, read the bitmaps and lay out the panels: on the live data screen.
    void connect() {
        pressOkToConnect();
        runTicks(4);
    }
    // From the connection step, whatever screen is showing, to the live data screen and its
    // first poll pass, as a user reaches the lamp and the marker.
    void reachLiveData() {
        goToState(ScreenState::connecting);
        for (int i = 0; i < 10 && screenState() != ScreenState::livePoll; ++i) runTicks(1);
        ASSERT_EQ(screenState(), ScreenState::livePoll);
        runTicks(1);
    }

    // Poll passes on their own, on bitmaps the test chooses.
    void pollWith(std::initializer_list<std::uint8_t> pids) {
        form->state.supportedPids = sim::supportBitmaps(std::set<std::uint8_t>(pids));
        goToState(ScreenState::livePoll);
        runTicks(1);
    }

    QFrame& panelOf(PanelId id) { return *form->panel(id).panel; }
    std::string shown(PanelId id) { return form->panel(id).display->Value(); }
    void show(PanelId id, const std::string& text) { form->panel(id).display->setValue(text); }
    bool placed(PanelId id) { return !form->panel(id).panel->isHidden(); }
    QPoint where(PanelId id) { return form->panel(id).panel->pos(); }
    void tick(PanelId id, bool on) { form->panel(id).check->setChecked(on); }

    // Shown, and standing in slot 1..15.
    static void expectAt(const QWidget& w, int slot) {
        const std::string name = w.objectName().toStdString();
        EXPECT_TRUE(w.isVisible()) << name;
        EXPECT_EQ(w.x(), slotPoint(slot).x()) << name << " in slot " << slot;
        EXPECT_EQ(w.y(), slotPoint(slot).y()) << name << " in slot " << slot;
    }

    bool lampShown() { return !form->mil->isHidden() && !form->mili->isHidden(); }
    bool lampHidden() { return form->mil->isHidden() && form->mili->isHidden(); }
    bool markerShown() { return !form->ffz->isHidden() && !form->ffzi->isHidden(); }
    bool markerHidden() { return form->ffz->isHidden() && form->ffzi->isHidden(); }
};

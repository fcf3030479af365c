/*
 * Checks slotPosition without a form: slots 1 to 15 must give the points listed in slot_grid.h,
 * and other numbers must leave the state untouched.
 */
#include "diag/layout.h"

#include <gtest/gtest.h>

#include "diag/slot_grid.h"
#include "diag/state.h"

namespace {

TEST(SlotPosition, FillsThreeUnevenColumnsOfFiveDownwards) {
    for (std::uint8_t slot = 1; slot <= 15; ++slot) {
        AppState state;
        slotPosition(state, slot);
        EXPECT_EQ(state.slotLeft, slotPoint(slot).x()) << int(slot);
        EXPECT_EQ(state.slotTop, slotPoint(slot).y()) << int(slot);
    }
}

TEST(SlotPosition, SlotsOutsideTheGridChangeNothing) {
    for (std::uint8_t slot : {0, 16, 255}) {
        AppState state;
        // No grid point has 7 or 9 as a coordinate, so any write would show.
        state.slotLeft = 7;
        state.slotTop = 9;
        slotPosition(state, slot);
        EXPECT_EQ(state.slotLeft, 7);
        EXPECT_EQ(state.slotTop, 9);
    }
}

}  // namespace

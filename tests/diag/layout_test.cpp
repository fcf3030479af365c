#include "diag/layout.h"

#include <gtest/gtest.h>

#include "app/state.h"

namespace {

struct SlotCase {
    std::uint8_t slot;
    std::uint16_t left;
    std::uint16_t top;
};

TEST(SlotPosition, FillsThreeUnevenColumnsOfFiveDownwards) {
    const SlotCase cases[] = {
        {1, 24, 24},   {2, 24, 112},   {3, 24, 200},  {5, 24, 376},   {6, 368, 24},
        {8, 368, 200}, {10, 368, 376}, {11, 704, 24}, {13, 704, 200}, {15, 704, 376},
    };
    for (const SlotCase& c : cases) {
        AppState state;
        slotPosition(state, c.slot);
        EXPECT_EQ(state.slotLeft, c.left) << int(c.slot);
        EXPECT_EQ(state.slotTop, c.top) << int(c.slot);
    }
}

TEST(SlotPosition, SlotsOutsideTheGridChangeNothing) {
    for (std::uint8_t slot : {0, 16, 255}) {
        AppState state;
        state.slotLeft = 7;
        state.slotTop = 9;
        slotPosition(state, slot);
        EXPECT_EQ(state.slotLeft, 7);
        EXPECT_EQ(state.slotTop, 9);
    }
}

}  // namespace

// The slot grid of the value area as the tests expect it, written out rather than computed,
// so that a wrong pitch or column in the program cannot hide behind the same arithmetic.
#pragma once

#include <QPoint>

// Slots 1 to 15: three columns of five, filled downwards; the columns 344, then 336 apart.
inline constexpr QPoint slotGrid[15] = {{24, 24},  {24, 112},  {24, 200},  {24, 288},  {24, 376},
                                        {368, 24}, {368, 112}, {368, 200}, {368, 288}, {368, 376},
                                        {704, 24}, {704, 112}, {704, 200}, {704, 288}, {704, 376}};

inline QPoint slotPoint(int slot) {
    return slotGrid[slot - 1];
}

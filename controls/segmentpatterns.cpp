// Which of the segments a..g (bits 0..6) each seven-segment code lights.
#include "Seven.h"

// Codes 0..9 are the digits, 10..35 the letters A..Z as well as seven segments can
// suggest them (some share a shape: G as 6, I as 1, M as N, S as 5, U V W, X as K,
// Z as 2), 36 blank and 37 the minus sign. The point and the colon are drawn as marks
// between cells, so they have no pattern here.
// clang-format off
const std::array<std::uint8_t, 38> SegmentPatterns = {
    0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F,  // 0..9
    0x77, 0x7C, 0x39, 0x5E, 0x79, 0x71, 0x7D, 0x74, 0x06, 0x0E,  // A B C D E F G H I J
    0x76, 0x38, 0x54, 0x54, 0x5C, 0x73, 0x67, 0x50, 0x6D, 0x70,  // K L M N O P Q R S T
    0x3E, 0x3E, 0x3E, 0x76, 0x6E, 0x5B,                          // U V W X Y Z
    0x00,                                                        // blank
    0x40,                                                        // minus
};
// clang-format on

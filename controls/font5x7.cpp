// The built-in 5 x 7 character font of the dot-matrix display.
//
// Each glyph is a 40-bit number: the dot in row r (top first) and column c (left first)
// is lit when bit 39 - (5 r + c) is set, bits 4..0 unused. It is kept as a 32-bit word
// (bits 39..8) and a byte (bits 7..0) so the table stays compact and word-aligned.
#include "dmatrix.h"

// clang-format off
const std::array<std::uint32_t, 128> Font5x7Hi = {
    0x119DE718,  // 0x00 solid triangle pointing left             rows 02 06 0E 1E 0E 06 02
    0x200888C5,  // 0x01 inverted question mark                   rows 04 00 04 08 11 11 0E
    0xF822A22A,  // 0x02 small x with a bar above                 rows 1F 00 11 0A 04 0A 11
    0xF8239ACE,  // 0x03 capital N with a bar above               rows 1F 00 11 19 15 13 11
    0xF82D98C6,  // 0x04 small n with a bar above                 rows 1F 00 16 19 11 11 11
    0x001B2949,  // 0x05 small alpha                              rows 00 00 0D 12 12 12 0D
    0xE4A568DA,  // 0x06 small beta                               rows 1C 12 12 16 11 16 10
    0x3208E8C5,  // 0x07 small delta                              rows 06 08 04 0E 11 11 0E
    0x00004547,  // 0x08 small triangle (capital delta)           rows 00 00 00 04 0A 11 1F
    0x04392908,  // 0x09 small eta                                rows 00 10 1C 12 12 02 01
    0x7463F8C5,  // 0x0A theta                                    rows 0E 11 11 1F 11 11 0E
    0x04104546,  // 0x0B small lambda                             rows 00 10 08 04 0A 11 11
    0x001294BA,  // 0x0C small mu                                 rows 00 00 09 09 09 0E 10
    0x004DA529,  // 0x0D small pi                                 rows 00 01 06 1A 0A 0A 0A
    0x001F2949,  // 0x0E small sigma                              rows 00 00 0F 12 12 12 0C
    0xFA082223,  // 0x0F capital sigma                            rows 1F 08 04 02 04 08 1F
    0x0002EA10,  // 0x10 small tau                                rows 00 00 01 0E 14 04 04
    0x011D5AB8,  // 0x11 small phi                                rows 00 04 0E 15 15 0E 04
    0x746318AB,  // 0x12 capital omega                            rows 0E 11 11 11 11 0A 1B
    0x201D1FC6,  // 0x13 capital A with a dot above               rows 04 00 0E 11 1F 11 11
    0x201D2949,  // 0x14 small a with a dot above                 rows 04 00 0E 12 12 12 0D
    0x501D1FC6,  // 0x15 capital A with two dots above            rows 0A 00 0E 11 1F 11 11
    0x501D2949,  // 0x16 small a with two dots above              rows 0A 00 0E 12 12 12 0D
    0x53A318C5,  // 0x17 capital O with two dots above            rows 0A 0E 11 11 11 11 0E
    0x501D18C5,  // 0x18 small o with two dots above              rows 0A 00 0E 11 11 11 0E
    0x502318C5,  // 0x19 capital U with two dots above            rows 0A 00 11 11 11 11 0E
    0x028118C5,  // 0x1A small u with two dots above              rows 00 0A 00 11 11 11 0E
    0x0105F110,  // 0x1B arrow pointing right                     rows 00 04 02 1F 02 04 00
    0x03D08461,  // 0x1C square root sign                         rows 00 0F 08 08 08 18 08
    0x64888F00,  // 0x1D superscript two                          rows 0C 12 04 08 1E 00 00
    0x3251C423,  // 0x1E pound sign                               rows 06 09 08 1C 08 08 1F
    0x8A884710,  // 0x1F yen sign                                 rows 11 0A 04 04 0E 04 04
    0x00000000,  // 0x20 space (no dot lit)                       rows 00 00 00 00 00 00 00
    0x21084200,  // 0x21 !                                        rows 04 04 04 04 04 00 04
    0x52800000,  // 0x22 double quotation mark                    rows 0A 0A 00 00 00 00 00
    0x52BEAFA9,  // 0x23 #                                        rows 0A 0A 1F 0A 1F 0A 0A
    0x23E8E2F8,  // 0x24 $                                        rows 04 0F 14 0E 05 1E 04
    0xC644444C,  // 0x25 %                                        rows 18 19 02 04 08 13 03
    0x45288AC9,  // 0x26 &                                        rows 08 14 14 08 15 12 0D
    0x63088000,  // 0x27 '                                        rows 0C 0C 04 08 00 00 00
    0x08884208,  // 0x28 (                                        rows 01 02 04 04 04 02 01
    0x82084222,  // 0x29 )                                        rows 10 08 04 04 04 08 10
    0x0289F228,  // 0x2A *                                        rows 00 0A 04 1F 04 0A 00
    0x0109F210,  // 0x2B +                                        rows 00 04 04 1F 04 04 00
    0x00000611,  // 0x2C ,                                        rows 00 00 00 00 0C 04 08
    0x0001F000,  // 0x2D -                                        rows 00 00 00 1F 00 00 00
    0x00000031,  // 0x2E .                                        rows 00 00 00 00 00 0C 0C
    0x00444440,  // 0x2F /                                        rows 00 01 02 04 08 10 00
    0x74675CC5,  // 0x30 0                                        rows 0E 11 13 15 19 11 0E
    0x23084211,  // 0x31 1                                        rows 04 0C 04 04 04 04 0E
    0x74422223,  // 0x32 2                                        rows 0E 11 01 02 04 08 1F
    0xF88820C5,  // 0x33 3                                        rows 1F 02 04 02 01 11 0E
    0x11952F88,  // 0x34 4                                        rows 02 06 0A 12 1F 02 02
    0xFC3C10C5,  // 0x35 5                                        rows 1F 10 1E 01 01 11 0E
    0x3221E8C5,  // 0x36 6                                        rows 06 08 10 1E 11 11 0E
    0xF8444210,  // 0x37 7                                        rows 1F 01 02 04 04 04 04
    0x7462E8C5,  // 0x38 8                                        rows 0E 11 11 0E 11 11 0E
    0x7462F089,  // 0x39 9                                        rows 0E 11 11 0F 01 02 0C
    0x03180630,  // 0x3A :                                        rows 00 0C 0C 00 0C 0C 00
    0x6300C611,  // 0x3B ;                                        rows 0C 0C 00 0C 0C 04 08
    0x08888208,  // 0x3C <                                        rows 01 02 04 08 04 02 01
    0x003E0F80,  // 0x3D =                                        rows 00 00 1F 00 1F 00 00
    0x82082222,  // 0x3E >                                        rows 10 08 04 02 04 08 10
    0x74422200,  // 0x3F ?                                        rows 0E 11 01 02 04 00 04
    0x746F5BC1,  // 0x40 @                                        rows 0E 11 17 15 17 10 0E
    0x7463F8C6,  // 0x41 A                                        rows 0E 11 11 1F 11 11 11
    0xF463E8C7,  // 0x42 B                                        rows 1E 11 11 1E 11 11 1E
    0x74610845,  // 0x43 C                                        rows 0E 11 10 10 10 11 0E
    0xE4A318CB,  // 0x44 D                                        rows 1C 12 11 11 11 12 1C
    0xFC21E843,  // 0x45 E                                        rows 1F 10 10 1E 10 10 1F
    0xFC21C842,  // 0x46 F                                        rows 1F 10 10 1C 10 10 10
    0x746178C5,  // 0x47 G                                        rows 0E 11 10 17 11 11 0F
    0x8C63F8C6,  // 0x48 H                                        rows 11 11 11 1F 11 11 11
    0x71084211,  // 0x49 I                                        rows 0E 04 04 04 04 04 0E
    0x38842149,  // 0x4A J                                        rows 07 02 02 02 02 12 0C
    0x8CA98A4A,  // 0x4B K                                        rows 11 12 14 18 14 12 11
    0x84210843,  // 0x4C L                                        rows 10 10 10 10 10 10 1F
    0x8EEB58C6,  // 0x4D M                                        rows 11 1B 15 15 11 11 11
    0x8C7359C6,  // 0x4E N                                        rows 11 11 19 15 13 11 11
    0x746318C5,  // 0x4F O                                        rows 0E 11 11 11 11 11 0E
    0xF463E842,  // 0x50 P                                        rows 1E 11 11 1E 10 10 10
    0x74631AC9,  // 0x51 Q                                        rows 0E 11 11 11 15 12 0D
    0xF463EA4A,  // 0x52 R                                        rows 1E 11 11 1E 14 12 11
    0x7460E0C5,  // 0x53 S                                        rows 0E 11 10 0E 01 11 0E
    0xF9084210,  // 0x54 T                                        rows 1F 04 04 04 04 04 04
    0x8C6318C5,  // 0x55 U                                        rows 11 11 11 11 11 11 0E
    0x8C6318A8,  // 0x56 V                                        rows 11 11 11 11 11 0A 04
    0x8C635AD5,  // 0x57 W                                        rows 11 11 11 15 15 15 0A
    0x8C544546,  // 0x58 X                                        rows 11 11 0A 04 0A 11 11
    0x8C62A210,  // 0x59 Y                                        rows 11 11 11 0A 04 04 04
    0xF8444443,  // 0x5A Z                                        rows 1F 01 02 04 08 10 1F
    0x39084210,  // 0x5B [                                        rows 07 04 04 04 04 04 07
    0x04104104,  // 0x5C backslash                                rows 00 10 08 04 02 01 00
    0xE1084213,  // 0x5D ]                                        rows 1C 04 04 04 04 04 1C
    0x23A20000,  // 0x5E ^                                        rows 04 0E 11 00 00 00 00
    0x00000003,  // 0x5F _                                        rows 00 00 00 00 00 00 1F
    0x63104000,  // 0x60 grave accent                             rows 0C 0C 08 04 00 00 00
    0x001C17C5,  // 0x61 a                                        rows 00 00 0E 01 0F 11 0F
    0x842D98C7,  // 0x62 b                                        rows 10 10 16 19 11 11 1E
    0x001D0845,  // 0x63 c                                        rows 00 00 0E 10 10 11 0E
    0x085B38C5,  // 0x64 d                                        rows 01 01 0D 13 11 11 0F
    0x001D1F41,  // 0x65 e                                        rows 00 00 0E 11 1E 10 0E
    0x2291C421,  // 0x66 f                                        rows 04 0A 08 1C 08 08 08
    0x001F1785,  // 0x67 g                                        rows 00 00 0F 11 0F 01 0E
    0x842D98C6,  // 0x68 h                                        rows 10 10 16 19 11 11 11
    0x20184211,  // 0x69 i                                        rows 04 00 0C 04 04 04 0E
    0x100C2149,  // 0x6A j                                        rows 02 00 06 02 02 12 0C
    0x4212A629,  // 0x6B k                                        rows 08 08 09 0A 0C 0A 09
    0x61084211,  // 0x6C l                                        rows 0C 04 04 04 04 04 0E
    0x00155AC6,  // 0x6D m                                        rows 00 00 0A 15 15 11 11
    0x002D98C6,  // 0x6E n                                        rows 00 00 16 19 11 11 11
    0x001D18C5,  // 0x6F o                                        rows 00 00 0E 11 11 11 0E
    0x003D1CDA,  // 0x70 p                                        rows 00 00 1E 11 19 16 10
    0x001D2B28,  // 0x71 q                                        rows 00 00 0E 12 16 0A 03
    0x0016C421,  // 0x72 r                                        rows 00 00 0B 0C 08 08 08
    0x001F0707,  // 0x73 s                                        rows 00 00 0F 10 0E 01 1E
    0x011C4214,  // 0x74 t                                        rows 00 04 0E 04 04 05 02
    0x002318CD,  // 0x75 u                                        rows 00 00 11 11 11 13 0D
    0x002318A8,  // 0x76 v                                        rows 00 00 11 11 11 0A 04
    0x00231AD5,  // 0x77 w                                        rows 00 00 11 11 15 15 0A
    0x0022A22A,  // 0x78 x                                        rows 00 00 11 0A 04 0A 11
    0x0022A211,  // 0x79 y                                        rows 00 00 11 0A 04 04 08
    0x003E2223,  // 0x7A z                                        rows 00 00 1F 02 04 08 1F
    0x11088210,  // 0x7B {                                        rows 02 04 04 08 04 04 02
    0x21080210,  // 0x7C vertical bar                             rows 04 04 04 00 04 04 04
    0x41082211,  // 0x7D }                                        rows 08 04 04 02 04 04 08
    0x00115100,  // 0x7E ~                                        rows 00 00 08 15 02 00 00
    0x00000000,  // 0x7F no dot lit                               rows 00 00 00 00 00 00 00
};

const std::array<std::uint8_t, 128> Font5x7Lo = {
    0x40,  // 0x00 solid triangle pointing left
    0xC0,  // 0x01 inverted question mark
    0x20,  // 0x02 small x with a bar above
    0x20,  // 0x03 capital N with a bar above
    0x20,  // 0x04 small n with a bar above
    0xA0,  // 0x05 small alpha
    0x00,  // 0x06 small beta
    0xC0,  // 0x07 small delta
    0xE0,  // 0x08 small triangle (capital delta)
    0x20,  // 0x09 small eta
    0xC0,  // 0x0A theta
    0x20,  // 0x0B small lambda
    0x00,  // 0x0C small mu
    0x40,  // 0x0D small pi
    0x80,  // 0x0E small sigma
    0xE0,  // 0x0F capital sigma
    0x80,  // 0x10 small tau
    0x80,  // 0x11 small phi
    0x60,  // 0x12 capital omega
    0x20,  // 0x13 capital A with a dot above
    0xA0,  // 0x14 small a with a dot above
    0x20,  // 0x15 capital A with two dots above
    0xA0,  // 0x16 small a with two dots above
    0xC0,  // 0x17 capital O with two dots above
    0xC0,  // 0x18 small o with two dots above
    0xC0,  // 0x19 capital U with two dots above
    0xC0,  // 0x1A small u with two dots above
    0x00,  // 0x1B arrow pointing right
    0x00,  // 0x1C square root sign
    0x00,  // 0x1D superscript two
    0xE0,  // 0x1E pound sign
    0x80,  // 0x1F yen sign
    0x00,  // 0x20 space (no dot lit)
    0x80,  // 0x21 !
    0x00,  // 0x22 double quotation mark
    0x40,  // 0x23 #
    0x80,  // 0x24 $
    0x60,  // 0x25 %
    0xA0,  // 0x26 &
    0x00,  // 0x27 '
    0x20,  // 0x28 (
    0x00,  // 0x29 )
    0x00,  // 0x2A *
    0x00,  // 0x2B +
    0x00,  // 0x2C ,
    0x00,  // 0x2D -
    0x80,  // 0x2E .
    0x00,  // 0x2F /
    0xC0,  // 0x30 0
    0xC0,  // 0x31 1
    0xE0,  // 0x32 2
    0xC0,  // 0x33 3
    0x40,  // 0x34 4
    0xC0,  // 0x35 5
    0xC0,  // 0x36 6
    0x80,  // 0x37 7
    0xC0,  // 0x38 8
    0x80,  // 0x39 9
    0x00,  // 0x3A :
    0x00,  // 0x3B ;
    0x20,  // 0x3C <
    0x00,  // 0x3D =
    0x00,  // 0x3E >
    0x80,  // 0x3F ?
    0xC0,  // 0x40 @
    0x20,  // 0x41 A
    0xC0,  // 0x42 B
    0xC0,  // 0x43 C
    0x80,  // 0x44 D
    0xE0,  // 0x45 E
    0x00,  // 0x46 F
    0xE0,  // 0x47 G
    0x20,  // 0x48 H
    0xC0,  // 0x49 I
    0x80,  // 0x4A J
    0x20,  // 0x4B K
    0xE0,  // 0x4C L
    0x20,  // 0x4D M
    0x20,  // 0x4E N
    0xC0,  // 0x4F O
    0x00,  // 0x50 P
    0xA0,  // 0x51 Q
    0x20,  // 0x52 R
    0xC0,  // 0x53 S
    0x80,  // 0x54 T
    0xC0,  // 0x55 U
    0x80,  // 0x56 V
    0x40,  // 0x57 W
    0x20,  // 0x58 X
    0x80,  // 0x59 Y
    0xE0,  // 0x5A Z
    0xE0,  // 0x5B [
    0x00,  // 0x5C backslash
    0x80,  // 0x5D ]
    0x00,  // 0x5E ^
    0xE0,  // 0x5F _
    0x00,  // 0x60 grave accent
    0xE0,  // 0x61 a
    0xC0,  // 0x62 b
    0xC0,  // 0x63 c
    0xE0,  // 0x64 d
    0xC0,  // 0x65 e
    0x00,  // 0x66 f
    0xC0,  // 0x67 g
    0x20,  // 0x68 h
    0xC0,  // 0x69 i
    0x80,  // 0x6A j
    0x20,  // 0x6B k
    0xC0,  // 0x6C l
    0x20,  // 0x6D m
    0x20,  // 0x6E n
    0xC0,  // 0x6F o
    0x00,  // 0x70 p
    0x60,  // 0x71 q
    0x00,  // 0x72 r
    0xC0,  // 0x73 s
    0x40,  // 0x74 t
    0xA0,  // 0x75 u
    0x80,  // 0x76 v
    0x40,  // 0x77 w
    0x20,  // 0x78 x
    0x00,  // 0x79 y
    0xE0,  // 0x7A z
    0x40,  // 0x7B {
    0x80,  // 0x7C vertical bar
    0x00,  // 0x7D }
    0x00,  // 0x7E ~
    0x00,  // 0x7F no dot lit
};
// clang-format on

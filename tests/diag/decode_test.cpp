#include "diag/decode.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "diag/exact_decimal.h"

namespace {

const Reading& row(std::uint8_t pid) {
    return *std::find_if(readingTable.begin(), readingTable.end(),
                         [pid](const Reading& r) { return r.pid == pid; });
}

struct DecodeCase {
    std::uint8_t pid;
    std::uint8_t a;
    std::uint8_t b;
    const char* text;
};

const DecodeCase decodeCases[] = {
    {0x01, 0x83, 0, "   3"},     {0x01, 0x00, 0, "   0"},     {0x01, 0xFF, 0, " 127"},
    {0x04, 255, 0, " 100"},      {0x04, 128, 0, "  50"},      {0x04, 0, 0, "   0"},
    {0x05, 0, 0, " -40"},        {0x05, 255, 0, " 215"},      {0x06, 0, 0, "-100"},
    {0x06, 128, 0, "  0"},       {0x07, 144, 0, " 13"},       {0x08, 16, 0, "-88"},
    {0x09, 255, 0, " 99"},       {0x0A, 255, 0, " 765"},      {0x0B, 101, 0, " 101"},
    {0x0C, 0x1A, 0xF8, "1726"},  {0x0C, 0xFF, 0xFF, "16384"}, {0x0D, 88, 0, "  88"},
    {0x0E, 0, 0, "-64"},         {0x0E, 127, 0, "-1"},        {0x0E, 128, 0, " 0"},
    {0x0E, 129, 0, " 1"},        {0x0E, 255, 0, "64"},        {0x0F, 60, 0, "  20"},
    {0x10, 0xFF, 0xFF, "655.4"}, {0x10, 0, 125, " 1.3"},      {0x10, 0, 25, " 0.3"},
    {0x10, 0, 15, " 0.1"},       {0x10, 0, 0, " 0.0"},        {0x11, 255, 0, " 100"},
    {0x14, 90, 0, "0.450"},      {0x15, 255, 0, "1.275"},     {0x18, 1, 0, "0.005"},
    {0x19, 0, 0, "0.000"},       {0x22, 0xFF, 0xFF, "6554"},  {0x23, 0xFF, 0xFF, "6554"},
    {0x23, 0, 5, "   1"},        {0x2C, 128, 0, "  50"},      {0x2F, 64, 0, "  25"},
    {0x33, 101, 0, " 101"},
};

TEST(ReadingText, ShowsEachReadingsFormulaInItsFormat) {
    for (const DecodeCase& c : decodeCases)
        EXPECT_EQ(readingText(row(c.pid), c.a, c.b), c.text)
            << "PID " << std::hex << int(c.pid) << " A=" << int(c.a) << " B=" << int(c.b);
}

// Every pair of reply bytes of every reading, against the exact decimal reference of the
// formula evaluated in double precision.
TEST(ReadingText, AgreesWithExactReferenceForEveryReplyByte) {
    for (const Reading& r : readingTable) {
        if (r.kind == ReadingKind::freezeCode) continue;
        // Formulas of A alone need only one B.
        const int lastB = r.decode(1, 0) == r.decode(1, 1) ? 0 : 255;
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b <= lastB; ++b) {
                const double v =
                    r.decode(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
                ASSERT_EQ(
                    readingText(r, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)),
                    exact::fixed(v, r.width, r.decimals))
                    << "PID " << std::hex << int(r.pid) << " A=" << a << " B=" << b;
            }
    }
}

TEST(ReadingText, FreezeCodeHasNoDisplayText) {
    EXPECT_EQ(readingText(row(0x02), 1, 0), "");
}

}  // namespace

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
    {0x09, 255, 0, " 99"},       {0x0A, 255, 0, "7.65"},      {0x0B, 101, 0, " 101"},
    {0x0C, 0x1A, 0xF8, "1726"},  {0x0C, 0xFF, 0xFF, "16384"}, {0x0D, 88, 0, "  88"},
    {0x0E, 0, 0, "-64"},         {0x0E, 127, 0, "-1"},        {0x0E, 128, 0, " 0"},
    {0x0E, 129, 0, " 1"},        {0x0E, 255, 0, "64"},        {0x0F, 60, 0, "  20"},
    {0x10, 0xFF, 0xFF, "655.4"}, {0x10, 0, 125, " 1.3"},      {0x10, 0, 25, " 0.3"},
    {0x10, 0, 15, " 0.1"},       {0x10, 0, 0, " 0.0"},        {0x11, 255, 0, " 100"},
    {0x14, 90, 0, "0.450"},      {0x15, 255, 0, "1.275"},     {0x18, 1, 0, "0.005"},
    {0x19, 0, 0, "0.000"},       {0x22, 0xFF, 0xFF, "51.8"},  {0x23, 0xFF, 0xFF, "6554"},
    {0x23, 0, 5, "   1"},        {0x2C, 128, 0, "  50"},      {0x2F, 64, 0, "  25"},
    {0x33, 101, 0, "29.8"},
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

// The pressure panels are captioned "Bar" and "Hg": fuel pressures in bar, the barometric
// pressure in inches of mercury, from the standard's scaling of each PID in kPa a count
// (1 bar = 100 kPa, 1 kPa = 0.2953 inHg), each with the decimals its range leaves room for.
struct PressureCase {
    std::uint8_t pid;
    bool word;             // A x 256 + B, else A alone
    double (*value)(int);  // in the caption's unit
    int width;
    int decimals;
};
const PressureCase pressureCases[] = {
    {0x0A, false, [](int a) { return a * 0.03; }, 4, 2},    // fuel: 3 kPa a count
    {0x22, true, [](int w) { return w * 0.00079; }, 4, 1},  // rail over manifold: 0.079 kPa
    {0x23, true, [](int w) { return w / 10.0; }, 4, 0},     // rail: 10 kPa
    {0x33, false, [](int a) { return a * 0.2953; }, 4, 1},  // barometric: 1 kPa
};

TEST(ReadingText, PressuresInTheUnitsOfTheirCaptions) {
    const DecodeCase examples[] = {
        {0x0A, 100, 0, "3.00"},      // 300 kPa
        {0x0A, 1, 0, "0.03"},        // 3 kPa
        {0x0A, 255, 0, "7.65"},      // 765 kPa
        {0x22, 0x03, 0xE8, " 0.8"},  // 1000 x 0.079 kPa = 0.79 bar
        {0x22, 0x88, 0xB8, "27.7"},  // 35000 x 0.079 kPa = 27.65 bar, half away from zero
        {0x23, 0x00, 0x1E, "   3"},  // 30 x 10 kPa
        {0x33, 101, 0, "29.8"},      // 101 kPa = 29.83 inHg
        {0x33, 0, 0, " 0.0"},        // no air at all
        {0x33, 255, 0, "75.3"},      // 255 kPa = 75.30 inHg
    };
    for (const DecodeCase& c : examples)
        EXPECT_EQ(readingText(row(c.pid), c.a, c.b), c.text)
            << "PID " << std::hex << int(c.pid) << " A=" << int(c.a) << " B=" << int(c.b);

    for (const PressureCase& p : pressureCases) {
        const int last = p.word ? 0xFFFF : 0xFF;
        for (int raw = 0; raw <= last; ++raw) {
            const auto a = static_cast<std::uint8_t>(p.word ? raw >> 8 : raw);
            const auto b = static_cast<std::uint8_t>(p.word ? raw & 0xFF : 0);
            ASSERT_EQ(readingText(row(p.pid), a, b),
                      exact::fixed(p.value(raw), p.width, p.decimals))
                << "PID " << std::hex << int(p.pid) << " raw " << std::dec << raw;
        }
    }
}

// A frame that ends before B is refused for a reading of A and B, and shown for one of A
// alone: the count in the table must be what the formula reads.
TEST(ReadingTable, DataBytesAreThoseItsFormulaReads) {
    for (const Reading& r : readingTable) {
        if (r.decode == nullptr) continue;
        bool readsB = false;
        for (int a = 0; a < 256; ++a)
            for (int b = 1; b < 256; ++b)
                readsB = readsB ||
                         r.decode(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)) !=
                             r.decode(static_cast<std::uint8_t>(a), 0);
        EXPECT_EQ(r.bytes, readsB ? 2 : 1) << "PID " << std::hex << int(r.pid);
    }
}

TEST(ReadingText, FreezeCodeHasNoDisplayText) {
    EXPECT_EQ(readingText(row(0x02), 1, 0), "");
}

}  // namespace

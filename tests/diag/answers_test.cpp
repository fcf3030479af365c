// Reading whole answers: every code of a mode 3 or 7 answer, the readiness monitors of
// PID 01, the vehicle information of mode 9, and positive or negative answers.
#include "diag/answers.h"

#include <gtest/gtest.h>

#include "diag/readiness.h"
#include "sim/ecu.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::uint16_t> firstCodes(std::size_t n) {
    const std::uint16_t all[] = {0x0100, 0x4123, 0x8001, 0xC000, 0x0420, 0x0171, 0x0300};
    return {all, all + n};
}

Bytes codeMessage(std::uint8_t service, const std::vector<std::uint16_t>& codes) {
    Bytes m{service, static_cast<std::uint8_t>(codes.size())};
    for (const auto c : codes) {
        m.push_back(static_cast<std::uint8_t>(c >> 8));
        m.push_back(static_cast<std::uint8_t>(c));
    }
    return m;
}

// A CAN answer as the box or an adapter hands it on: identifier, length, message, and a
// single frame's filler.
Bytes canAnswer(FrameLayout layout, const Bytes& message, std::uint8_t filler) {
    Bytes f = layout == FrameLayout::can29 ? Bytes{0x18, 0xDA, 0xF1, 0x10} : Bytes{0x07, 0xE8};
    if (message.size() <= 7) {
        const auto single = sim::canSingleFrame(message, filler);
        f.insert(f.end(), single.begin(), single.end());
    } else {
        f.push_back(static_cast<std::uint8_t>(message.size()));
        f.insert(f.end(), message.begin(), message.end());
    }
    return f;
}

// Frames of an older bus in a row, three codes each.
Bytes lineAnswer(std::uint8_t service, const std::vector<std::uint16_t>& codes,
                 std::uint8_t unit = 0x10) {
    Bytes out;
    for (std::size_t first = 0; first == 0 || first < codes.size(); first += 3) {
        Bytes m{service};
        for (std::size_t i = first; i < first + 3; ++i) {
            const std::uint16_t c = i < codes.size() ? codes[i] : 0;
            m.push_back(static_cast<std::uint8_t>(c >> 8));
            m.push_back(static_cast<std::uint8_t>(c));
        }
        const auto f = sim::lineFrame(sim::Bus::iso9141, m, unit);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

TEST(CodesOfAnswer, CanTakesTheCodesTheCountNamesFromTheWholeAnswer) {
    for (const FrameLayout layout : {FrameLayout::can11, FrameLayout::can29}) {
        for (const std::uint8_t filler : {0x00, 0x55, 0xAA, 0xCC}) {
            for (std::size_t n = 0; n <= 7; ++n) {
                for (const std::uint8_t service : {0x43, 0x47}) {
                    SCOPED_TRACE(testing::Message() << "layout " << int(layout) << " filler "
                                                    << int(filler) << ", " << n << " codes");
                    const auto list = codesOfAnswer(
                        canAnswer(layout, codeMessage(service, firstCodes(n)), filler), layout,
                        service);
                    ASSERT_TRUE(list);
                    EXPECT_EQ(list->codes, firstCodes(n));
                    EXPECT_EQ(list->announced, n);
                }
            }
        }
    }
}

TEST(CodesOfAnswer, CanFramesThatCarryPartOfTheAnswer) {
    const Bytes seven = codeMessage(0x43, firstCodes(7));
    // The first frame of the answer alone, as a box that passes one frame hands it on.
    Bytes first{0x07, 0xE8, 0x10, static_cast<std::uint8_t>(seven.size())};
    first.insert(first.end(), seven.begin(), seven.begin() + 6);
    auto list = codesOfAnswer(first, FrameLayout::can11, 0x43);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->codes, firstCodes(2));
    EXPECT_EQ(list->announced, 7u);

    // A whole answer cut on the line before its end: nothing, ask again.
    Bytes cut = canAnswer(FrameLayout::can11, seven, 0);
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(codesOfAnswer(cut, FrameLayout::can11, 0x43));
    // A single frame cut before its last code.
    Bytes single = canAnswer(FrameLayout::can29, codeMessage(0x43, firstCodes(2)), 0x55);
    single.resize(4 + 1 + 5);
    EXPECT_FALSE(codesOfAnswer(single, FrameLayout::can29, 0x43));
    // Another service's answer, a negative answer.
    EXPECT_FALSE(codesOfAnswer(canAnswer(FrameLayout::can11, codeMessage(0x47, firstCodes(1)), 0),
                               FrameLayout::can11, 0x43));
    EXPECT_FALSE(codesOfAnswer(canAnswer(FrameLayout::can11, {0x7F, 0x03, 0x11}, 0),
                               FrameLayout::can11, 0x43));
}

TEST(CodesOfAnswer, OlderBusesReadEveryFrameOfTheEngine) {
    for (std::size_t n = 0; n <= 7; ++n) {
        SCOPED_TRACE(testing::Message() << n << " codes");
        const auto list = codesOfAnswer(lineAnswer(0x43, firstCodes(n)), FrameLayout::older, 0x43);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->codes, firstCodes(n));
        EXPECT_EQ(list->announced, n);
    }
    // Pending codes, 00 00 as a filler in the middle of a frame.
    const auto pending =
        codesOfAnswer(lineAnswer(0x47, {0x0300, 0x0000, 0x0171}), FrameLayout::older, 0x47);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->codes, (std::vector<std::uint16_t>{0x0300, 0x0171}));
}

TEST(CodesOfAnswer, OlderBusesSkipOtherUnitsAndCutFrames) {
    // The engine's two frames with the gearbox's in between.
    Bytes mixed = lineAnswer(0x43, firstCodes(3));
    const Bytes gearbox = lineAnswer(0x43, {0x0700}, 0x18);
    mixed.insert(mixed.end(), gearbox.begin(), gearbox.end());
    const Bytes more = lineAnswer(0x43, {0x0505});
    mixed.insert(mixed.end(), more.begin(), more.end());
    const auto list = codesOfAnswer(mixed, FrameLayout::older, 0x43);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->codes, (std::vector<std::uint16_t>{0x0100, 0x4123, 0x8001, 0x0505}));

    // A frame without its check byte still holds its three codes; one cut before its last
    // code holds none.
    Bytes frame = lineAnswer(0x43, firstCodes(3));
    frame.pop_back();
    EXPECT_TRUE(codesOfAnswer(frame, FrameLayout::older, 0x43));
    frame.pop_back();
    EXPECT_FALSE(codesOfAnswer(frame, FrameLayout::older, 0x43));
    EXPECT_FALSE(codesOfAnswer(lineAnswer(0x47, firstCodes(1)), FrameLayout::older, 0x43));
}

TEST(Readiness, SparkAndCompressionMonitorsFromBytesBToD) {
    using enum Monitor;
    struct Row {
        std::uint8_t b, c, d;
        bool compression;
        std::vector<MonitorState> monitors;
    };
    const Row rows[] = {
        // Spark: misfire, fuel, components, catalyst, evaporative system, oxygen sensor and
        // heater, all complete.
        {0x07,
         0x65,
         0x00,
         false,
         {{misfire, true},
          {fuelSystem, true},
          {components, true},
          {catalyst, true},
          {evaporative, true},
          {oxygenSensor, true},
          {oxygenSensorHeater, true}}},
        // Misfire not complete (B bit 4), catalyst and oxygen sensor not complete (D).
        {0x17,
         0x65,
         0x21,
         false,
         {{misfire, false},
          {fuelSystem, true},
          {components, true},
          {catalyst, false},
          {evaporative, true},
          {oxygenSensor, false},
          {oxygenSensorHeater, true}}},
        // Every spark monitor, the incomplete bits of unsupported ones ignored.
        {0x01,
         0xFF,
         0x80,
         false,
         {{misfire, true},
          {catalyst, true},
          {heatedCatalyst, true},
          {evaporative, true},
          {secondaryAir, true},
          {acRefrigerant, true},
          {oxygenSensor, true},
          {oxygenSensorHeater, true},
          {egr, false}}},
        {0x60, 0x00, 0xFF, false, {}},
        // Compression ignition (B bit 3): the same bits name other monitors; the reserved
        // bits 2 and 4 name none.
        {0x0F,
         0xEB,
         0x42,
         true,
         {{misfire, true},
          {fuelSystem, true},
          {components, true},
          {nmhcCatalyst, true},
          {noxAftertreatment, false},
          {boostPressure, true},
          {exhaustGasSensor, true},
          {particulateFilter, false},
          {egr, true}}},
        {0x4C, 0x14, 0x14, true, {{components, false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << int(row.b) << " " << int(row.c) << " " << int(row.d));
        const Readiness r = readinessOf(row.b, row.c, row.d);
        EXPECT_EQ(r.compressionIgnition, row.compression);
        ASSERT_EQ(r.monitors.size(), row.monitors.size());
        std::size_t notComplete = 0;
        for (std::size_t i = 0; i < r.monitors.size(); ++i) {
            EXPECT_EQ(r.monitors[i].monitor, row.monitors[i].monitor) << i;
            EXPECT_EQ(r.monitors[i].complete, row.monitors[i].complete) << i;
            notComplete += row.monitors[i].complete ? 0 : 1;
        }
        EXPECT_EQ(r.notComplete(), notComplete);
    }
}

Bytes text(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(VehicleInfo, VinOnCanAndOnTheOlderBuses) {
    const std::string vin = "WDB9066331S000087";
    Bytes message{0x49, 0x02, 0x01};
    const Bytes chars = text(vin);
    message.insert(message.end(), chars.begin(), chars.end());
    for (const FrameLayout layout : {FrameLayout::can11, FrameLayout::can29}) {
        const auto data = vehicleInfoData(canAnswer(layout, message, 0), layout, 0x02);
        ASSERT_TRUE(data);
        EXPECT_EQ(vinOf(*data), vin);
    }
    // Five K-line frames of four bytes, numbered, after three bytes of zero padding.
    Bytes padded{0, 0, 0};
    padded.insert(padded.end(), chars.begin(), chars.end());
    Bytes frames;
    for (std::uint8_t n = 0; n < 5; ++n) {
        Bytes m{0x49, 0x02, static_cast<std::uint8_t>(n + 1)};
        m.insert(m.end(), padded.begin() + 4 * n, padded.begin() + 4 * n + 4);
        const auto f = sim::lineFrame(sim::Bus::kwp2000, m, 0x10);
        frames.insert(frames.end(), f.begin(), f.end());
    }
    auto data = vehicleInfoData(frames, FrameLayout::older, 0x02);
    ASSERT_TRUE(data);
    EXPECT_EQ(vinOf(*data), vin);
    // Only the first frame: the VIN is left out.
    data = vehicleInfoData(Bytes(frames.begin(), frames.begin() + 11), FrameLayout::older, 0x02);
    ASSERT_TRUE(data);
    EXPECT_FALSE(vinOf(*data));
    Bytes first{0x07, 0xE8, 0x10, 20, 0x49, 0x02, 0x01, 'W', 'D', 'B'};
    data = vehicleInfoData(first, FrameLayout::can11, 0x02);
    ASSERT_TRUE(data);
    EXPECT_FALSE(vinOf(*data));
    EXPECT_FALSE(vehicleInfoData(first, FrameLayout::can11, 0x04));
}

TEST(VehicleInfo, SupportBitmapAndCalibrationIds) {
    // CAN: four bytes; older buses: the count of data items first, or not.
    const Bytes answers[] = {
        {0x07, 0xE8, 0x06, 0x49, 0x00, 0x54, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x48, 0x6B, 0x10, 0x49, 0x00, 0x01, 0x54, 0x00, 0x00, 0x00, 0x00},
        {0x48, 0x6B, 0x10, 0x49, 0x00, 0x54, 0x00, 0x00, 0x00, 0x00},
    };
    for (const Bytes& a : answers) {
        const auto data =
            vehicleInfoData(a, a[0] == 0x07 ? FrameLayout::can11 : FrameLayout::older, 0x00);
        ASSERT_TRUE(data);
        const auto bitmap = infoTypeBitmap(*data);
        ASSERT_TRUE(bitmap);
        EXPECT_TRUE(infoTypeSupported(*bitmap, 0x02));
        EXPECT_TRUE(infoTypeSupported(*bitmap, 0x04));
        EXPECT_TRUE(infoTypeSupported(*bitmap, 0x06));
        EXPECT_FALSE(infoTypeSupported(*bitmap, 0x01));
        EXPECT_FALSE(infoTypeSupported(*bitmap, 0x08));
    }
    EXPECT_FALSE(infoTypeBitmap({0x40, 0x00, 0x00}));

    Bytes two{0x02};
    for (const char* id : {"DIESEL-CAL-4711", "ABCDEFGHIJKLMNOP"}) {
        Bytes b = text(id);
        b.resize(16, 0x00);
        two.insert(two.end(), b.begin(), b.end());
    }
    EXPECT_EQ(calibrationIdsOf(two),
              (std::vector<std::string>{"DIESEL-CAL-4711", "ABCDEFGHIJKLMNOP"}));
    EXPECT_EQ(calibrationIdsOf(Bytes(two.begin() + 1, two.end() - 1)),
              (std::vector<std::string>{"DIESEL-CAL-4711"}));  // the cut one left out
}

TEST(AnswerOf, PositiveNegativeOrNone) {
    struct Row {
        Bytes frame;
        FrameLayout layout;
        bool answered, positive;
        int negative;  // -1: none
    };
    const Row rows[] = {
        {{0x48, 0x6B, 0x10, 0x44, 0xFF}, FrameLayout::older, true, true, -1},
        {{0x48, 0x6B, 0x10, 0x7F, 0x04, 0x22, 0x00}, FrameLayout::older, true, false, 0x22},
        {{0x07, 0xE8, 0x03, 0x7F, 0x04, 0x22, 0x55, 0x55, 0x55, 0x55, 0x55},
         FrameLayout::can11,
         true,
         false,
         0x22},
        {{0x18, 0xDA, 0xF1, 0x10, 0x01, 0x44, 0, 0, 0, 0, 0, 0},
         FrameLayout::can29,
         true,
         true,
         -1},
        // A negative answer to another request is none to this one.
        {{0x48, 0x6B, 0x10, 0x7F, 0x03, 0x22, 0x00}, FrameLayout::older, false, false, -1},
        {{0x48, 0x6B, 0x10, 0x43, 0x01, 0x00, 0, 0, 0, 0, 0}, FrameLayout::older, false, false, -1},
        {{}, FrameLayout::older, false, false, -1},
    };
    for (const Row& row : rows) {
        const FrameAnswer a = answerOf(row.frame, row.layout, 0x04);
        EXPECT_EQ(a.answered, row.answered);
        EXPECT_EQ(a.positive, row.positive);
        EXPECT_EQ(a.negativeCode ? int(*a.negativeCode) : -1, row.negative);
    }
}

}  // namespace

// The clock meter: hands from a clock the test sets, face marks and numerals by style, and the erase of the
// hands where they were drawn.
#include "canvas.h"
#include "meters/clockmeter.h"
#include "recording.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using zek::meters::ClockTime;
using zektest::Call;
using zektest::Canvas;
using zektest::Only;
using zektest::Recorded;
using zektest::Recording;
using zektest::Texts;

constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBack = 0x123456;

// A clock that shows what the test sets.
struct TestClock : zek::meters::CClockSource {
    ClockTime local;
    ClockTime LocalTime() const override { return local; }
};

std::unique_ptr<CClockMeter> Clock(const TestClock& clock) {
    auto m = std::make_unique<CClockMeter>(100, 0);
    m->SetMeterRect(RECT{0, 0, 200, 200});
    m->SetCentre(POINT{100, 100});
    m->SetBackColor(kBack);
    m->SetClockSource(clock);
    return m;
}

// Each line of a hand is a move to its start and a line to its end.
std::vector<std::vector<int64_t>> Segments(const std::vector<Call>& calls) {
    std::vector<std::vector<int64_t>> out;
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        if (calls[i].name == "MoveToEx" && calls[i + 1].name == "LineTo") {
            out.push_back({calls[i].n(0), calls[i].n(1), calls[i + 1].n(0), calls[i + 1].n(1)});
        }
    }
    return out;
}

TEST(ClockMeter, HandsShowTheLocalTime) {
    TestClock clock;
    clock.local = {15, 30, 0};
    auto m = Clock(clock);
    const auto calls = Recorded([&](HDC dc) { EXPECT_EQ(m->DrawPointer(dc, int32_t{0}, 0), 1); });
    const auto lines = Segments(calls);
    ASSERT_EQ(lines.size(), 5u);
    // 15:30 is 1.2917 turns of the hour hand: between 3 and 4 o'clock. The hand runs from 18 % behind the
    // centre to 60 % out, with a green stripe from 30 % to 60 %.
    EXPECT_EQ(lines[0], (std::vector<int64_t>{83, 96, 157, 115}));
    EXPECT_EQ(lines[1], (std::vector<int64_t>{128, 107, 157, 115}));
    // The minute hand straight down, from 24 % behind to 80 % out.
    EXPECT_EQ(lines[2], (std::vector<int64_t>{100, 76, 100, 180}));
    // Second 0: straight up to nine tenths of the radius, its tail pointing down, a hub of 5 pixels.
    EXPECT_EQ(lines[4], (std::vector<int64_t>{100, 100, 100, 10}));
    EXPECT_EQ(Only(calls, "Polygon")[0].numbers(),
              (std::vector<int64_t>{4, 97, 135, 103, 135, 100, 100, 97, 135}));
    EXPECT_EQ(Only(calls, "Ellipse")[0].numbers(), (std::vector<int64_t>{95, 95, 105, 105}));
    const auto pens = Only(calls, "CreatePen");
    EXPECT_EQ(pens[1].n(2), kGreen);
}

// In a zone whose offset is not a whole number of hours (UTC+5:30) the minute hand shows the local minute:
// 23:01 local (17:31 UTC) stands at one minute past, not at half past.
TEST(ClockMeter, HalfHourZoneShowsTheLocalMinute) {
    TestClock clock;
    clock.local = {23, 1, 0};
    auto m = Clock(clock);
    m->SetPinStyle(2);
    const auto lines = Segments(Recorded([&](HDC dc) { m->DrawPointer(dc, int32_t{0}, 0); }));
    ASSERT_GE(lines.size(), 2u);
    // Hour: 1.9181 turns, D = (-49, -87), six tenths of it out from the centre.
    EXPECT_EQ(lines[0], (std::vector<int64_t>{100, 100, 71, 48}));
    // Minute: a sixtieth of a turn, D = (10, -99), eight tenths of it.
    EXPECT_EQ(lines[1], (std::vector<int64_t>{100, 100, 108, 21}));
}

// The computer's clock in half-hour zones: one instant, 2024-01-01 17:31:05 UTC, read as the zone's local
// time with its own minute.
TEST(SystemClock, ReadsHourMinuteAndSecondOfTheLocalZone) {
    struct ZoneCase {
        const char* tz;
        ClockTime expected;
    };
    const std::time_t instant = 1704130265; // 2024-01-01T17:31:05Z
    const char* saved = std::getenv("TZ");
    const std::string restore = saved ? saved : "";
    for (const ZoneCase& c : {ZoneCase{"Asia/Kolkata", {23, 1, 5}}, ZoneCase{"Australia/Adelaide", {4, 1, 5}},
                              ZoneCase{"UTC", {17, 31, 5}}, ZoneCase{"America/St_Johns", {14, 1, 5}}}) {
        setenv("TZ", c.tz, 1);
        tzset();
        const ClockTime t = zek::meters::LocalTimeAt(instant);
        EXPECT_EQ(t.hour, c.expected.hour) << c.tz;
        EXPECT_EQ(t.minute, c.expected.minute) << c.tz;
        EXPECT_EQ(t.second, c.expected.second) << c.tz;
    }
    if (saved) {
        setenv("TZ", restore.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// A fixed time of day for pictures that must not change between runs (the library takes it from the
// environment); anything but "HH:MM:SS" in range is not a time, and the clock then runs.
TEST(SystemClock, AFixedTimeIsHHMMSSInRange) {
    struct TextCase {
        const char* text;
        bool valid;
        ClockTime expected;
    };
    for (const TextCase& c :
         {TextCase{"23:01:05", true, {23, 1, 5}}, TextCase{"00:00:00", true, {0, 0, 0}},
          TextCase{"24:00:00", false, {}}, TextCase{"12:60:00", false, {}}, TextCase{"1:02:03", false, {}},
          TextCase{"12:30", false, {}}, TextCase{"12:30:0x", false, {}}, TextCase{"", false, {}}}) {
        const auto t = zek::meters::ParseClockTime(c.text);
        ASSERT_EQ(t.has_value(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(t->hour, c.expected.hour) << c.text;
            EXPECT_EQ(t->minute, c.expected.minute) << c.text;
            EXPECT_EQ(t->second, c.expected.second) << c.text;
        }
    }
    // A clock meter held at that time: the second hand at second 40 points to 8 o'clock.
    const zek::meters::CFixedClock fixed(*zek::meters::ParseClockTime("10:08:40"));
    CClockMeter m(90, 0);
    m.SetCentre(POINT{100, 100});
    m.SetPinStyle(2);
    m.SetClockSource(fixed);
    const auto lines = Segments(Recorded([&](HDC dc) { m.DrawPointer(dc, int32_t{0}, 0); }));
    ASSERT_EQ(lines.size(), 3u);
    // Second 40: two thirds of a turn, D(81, 2/3) = (-70, 40).
    EXPECT_EQ(lines[2], (std::vector<int64_t>{100, 100, 30, 140}));
}

TEST(ClockMeter, AnUnknownHandStyleDrawsNoHands) {
    TestClock clock;
    auto m = Clock(clock);
    m->SetPinStyle(5);
    EXPECT_TRUE(Recorded([&](HDC dc) { EXPECT_EQ(m->DrawPointer(dc, int32_t{0}, 0), 1); }).empty());
    m->SetPinStyle(0);
    EXPECT_TRUE(Recorded([&](HDC dc) { EXPECT_EQ(m->ErasePointer(dc, int32_t{0}, 1), 1); }).empty());
}

TEST(ClockMeter, HandsAreErasedWhereTheyWereDrawnInTheBackgroundAlone) {
    TestClock clock;
    clock.local = {10, 0, 0};
    auto m = Clock(clock);
    Recorded([&](HDC dc) { m->DrawPointer(dc, int32_t{0}, 0); });
    clock.local = {10, 0, 5};
    const auto calls = Recorded([&](HDC dc) { EXPECT_EQ(m->ErasePointer(dc, int32_t{0}, 0), 1); });
    // The second hand of second 0, not of second 5.
    EXPECT_EQ(Segments(calls).back(), (std::vector<int64_t>{100, 100, 100, 10}));
    for (const Call& c : Only(calls, "CreatePen")) {
        EXPECT_EQ(c.n(2), kBack);
    }
    for (const Call& c : Only(calls, "CreateSolidBrush")) {
        EXPECT_EQ(c.n(0), kBack);
    }
}

TEST(ClockMeter, FaceMarksAndNumeralsByStyle) {
    TestClock clock;
    auto m = Clock(clock);
    m->SetScaleStyle(2);
    auto calls = Recorded([&](HDC dc) {
        EXPECT_EQ(m->DrawScale(dc), 1);
        EXPECT_EQ(m->DrawMarks(dc), 1);
    });
    // Dots at 1, 2, 4, 5, 7, 8, 10 and 11 o'clock; numerals 3, 6, 9 and 12 at 93 % of the radius.
    EXPECT_EQ(Only(calls, "Ellipse").size(), 8u);
    EXPECT_EQ(Texts(calls), (std::vector<std::string>{"3", "6", "9", "12"}));
    // "12" in a 16 x 32 cell (a sixth of the radius) centred on (100, 7).
    EXPECT_EQ(Only(calls, "TextOutA")[3].n(0), 84);
    EXPECT_EQ(Only(calls, "TextOutA")[3].n(1), -9);

    m->SetScaleStyle(3);
    calls = Recorded([&](HDC dc) { m->DrawScale(dc); });
    EXPECT_TRUE(calls.empty());
    calls = Recorded([&](HDC dc) { m->DrawMarks(dc); });
    EXPECT_EQ(Texts(calls).size(), 12u);
    // Numeral 3 at 90 % of the radius: (190, 100).
    EXPECT_EQ(Only(calls, "TextOutA")[2].n(0), 190 - 8);

    m->SetScaleStyle(4);
    calls = Recorded([&](HDC dc) {
        m->DrawScale(dc);
        m->DrawMarks(dc);
    });
    EXPECT_EQ(Only(calls, "Rectangle").size(), 60u);
    EXPECT_EQ(Only(calls, "Ellipse").size(), 12u);
    EXPECT_TRUE(Texts(calls).empty());
}

TEST(ClockMeter, AFloatValueShowsTheDialNeedleInsteadOfTheHands) {
    TestClock clock;
    auto m = Clock(clock);
    m->SetPointerOn(1);
    const auto calls = Recorded([&](HDC dc) { m->Draw(dc, 5.0f, 1); });
    EXPECT_TRUE(Only(calls, "Polygon").empty());
    const auto lines = Segments(calls);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<int64_t>{100, 95, 100, 21}));
}

} // namespace

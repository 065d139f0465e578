// The clock meter: hands from a clock the test sets, face marks and numerals by style, and the erase of the
// hands where they were drawn.
#include "canvas.h"
#include "meters/clockmeter.h"
#include "recording.h"

#include <gtest/gtest.h>
#include <memory>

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
    ClockTime utc;
    ClockTime LocalTime() const override { return local; }
    ClockTime UniversalTime() const override { return utc; }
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

TEST(ClockMeter, HandsShowTheLocalHourAndTheUniversalMinuteAndSecond) {
    TestClock clock;
    clock.local = {15, 30, 0};
    clock.utc = {15, 30, 0};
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

TEST(ClockMeter, HalfHourZoneShowsTheLocalHourAndTheMinuteOfUniversalTime) {
    TestClock clock;
    clock.local = {12, 45, 0};
    clock.utc = {7, 15, 0};
    auto m = Clock(clock);
    m->SetPinStyle(2);
    const auto lines = Segments(Recorded([&](HDC dc) { m->DrawPointer(dc, int32_t{0}, 0); }));
    ASSERT_GE(lines.size(), 2u);
    // 12:45 is an eighth past 12 o'clock; a quarter past is straight right.
    EXPECT_EQ(lines[0], (std::vector<int64_t>{100, 100, 122, 45}));
    EXPECT_EQ(lines[1], (std::vector<int64_t>{100, 100, 180, 100}));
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
    clock.local = clock.utc = {10, 0, 0};
    auto m = Clock(clock);
    Recorded([&](HDC dc) { m->DrawPointer(dc, int32_t{0}, 0); });
    clock.local = clock.utc = {10, 0, 5};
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

// The dial meter base: angle points, the rings of the dial, values, ticks and labels on the scale, range
// bands, the needle and its erase, the dial parts, and drawing clipped to the meter rectangle.
#include "canvas.h"
#include "meters/arcmeter.h"
#include "meters/dialparts.h"
#include "points.h"
#include "recording.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using zektest::Call;
using zektest::Canvas;
using zektest::Only;
using zektest::Recording;
using zektest::Texts;

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kWhite = 0xFFFFFF;

// A dial of radius 100 centred in a 200 x 200 meter rectangle, scale 0..10 with ten ticks.
std::unique_ptr<CArcMeter> Dial(float start, float end, int32_t radius = 100) {
    auto m = std::make_unique<CArcMeter>(radius, start, end, 0.0f);
    m->SetMeterRect(RECT{0, 0, 200, 200});
    m->SetCentre(POINT{100, 100});
    return m;
}

TEST(Dial, AnglePointsStartStraightDownAndTurnClockwise) {
    EXPECT_EQ(CArcMeter::AnglePoint(100, 100, 50, 0), (POINT{100, 150}));
    EXPECT_EQ(CArcMeter::AnglePoint(100, 100, 50, 90), (POINT{50, 100}));
    EXPECT_EQ(CArcMeter::AnglePoint(100, 100, 50, 180), (POINT{100, 50}));
    EXPECT_EQ(CArcMeter::AnglePoint(100, 100, 50, 270), (POINT{150, 100}));
    // sin 30 = 0.5, cos 30 = 0.866: 50 left, 86 down.
    EXPECT_EQ(CArcMeter::AnglePoint(100, 100, 100, 30), (POINT{50, 186}));
    // A radius beyond 3000, a negative one taken as unsigned among them, is drawn as 10.
    EXPECT_EQ(CArcMeter::AnglePoint(100, 100, 3000, 0), (POINT{100, 3100}));
    EXPECT_EQ(CArcMeter::AnglePoint(100, 100, 3001, 0), (POINT{100, 110}));
    EXPECT_EQ(CArcMeter::AnglePoint(100, 100, static_cast<uint32_t>(-5), 0), (POINT{100, 110}));
}

TEST(Dial, RadiusStepStaysWithinTheDial) {
    EXPECT_EQ(CArcMeter::DialRadius(100, 2), 98u);
    EXPECT_EQ(CArcMeter::DialRadius(3002, 2), 3000u);
    EXPECT_EQ(CArcMeter::DialRadius(3003, 2), 1u);
    EXPECT_EQ(CArcMeter::DialRadius(6, 7), 1u);
}

TEST(Dial, ValuesAndTicksToAngles) {
    auto m = Dial(30, 330);
    EXPECT_FLOAT_EQ(m->ValueToAngle(5), 180);
    EXPECT_FLOAT_EQ(m->ValueToAngle(-3), 30);
    EXPECT_FLOAT_EQ(m->ValueToAngle(12), 330);
    EXPECT_FLOAT_EQ(m->ValueToAnglef(2.5f), 105);
    EXPECT_FLOAT_EQ(m->ValueToAnglef(-1e30f), 30);
    EXPECT_FLOAT_EQ(m->TickToAngle(0), 30);
    EXPECT_FLOAT_EQ(m->TickToAngle(3), 120);
    EXPECT_FLOAT_EQ(m->TickToAngle(11), 330);
    // An empty range gives an end of the scale without dividing.
    m->SetMin(5);
    m->SetMax(5);
    EXPECT_FLOAT_EQ(m->ValueToAngle(5), 30);
    EXPECT_FLOAT_EQ(m->ValueToAngle(6), 330);
    // The angle offset turns both ends and can be replaced.
    CArcMeter turned(100, 30, 330, 45);
    EXPECT_FLOAT_EQ(turned.GetStartAngle(), 75);
    turned.SetAngleOffset(10);
    EXPECT_FLOAT_EQ(turned.GetStartAngle(), 40);
    EXPECT_FLOAT_EQ(turned.GetEndAngle(), 340);
}

TEST(Dial, RingsOfARadiusOf100) {
    Canvas c(200, 200);
    auto m = Dial(90, 270);
    Recording rec;
    EXPECT_EQ(m->DrawAxis(c.dc()), 1);
    EXPECT_EQ(m->DrawScale(c.dc()), 1);
    EXPECT_EQ(m->DrawPointer(c.dc(), int32_t{5}, 0), 1);
    const auto calls = rec.Stop();
    // Axis at 82, from 270 (right) back to 90 (left) counter-clockwise: the upper half.
    ASSERT_FALSE(Only(calls, "Arc").empty());
    EXPECT_EQ(Only(calls, "Arc")[0].numbers(), (std::vector<int64_t>{18, 18, 182, 182, 182, 100, 18, 100}));
    // Ticks from 82 to 86: the first at 90 degrees (left), the middle one at 180 (up).
    const auto moves = Only(calls, "MoveToEx");
    const auto lines = Only(calls, "LineTo");
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(moves[0].numbers(), (std::vector<int64_t>{18, 100}));
    EXPECT_EQ(lines[0].numbers(), (std::vector<int64_t>{14, 100}));
    EXPECT_EQ(lines[5].numbers(), (std::vector<int64_t>{100, 14}));
    // Hub of radius 3 and a needle from 5 to 79, value 5 pointing up.
    EXPECT_EQ(Only(calls, "Ellipse")[0].numbers(), (std::vector<int64_t>{97, 97, 103, 103}));
    EXPECT_EQ(lines[11].numbers(), (std::vector<int64_t>{100, 21}));
}

TEST(Dial, MajorTicksAreWider) {
    Canvas c(200, 200);
    auto m = Dial(90, 270);
    Recording rec;
    m->DrawScale(c.dc());
    const auto pens = Only(rec.Stop(), "CreatePen");
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(pens[0].n(1) + pens[1].n(1), 3); // widths 2 and 1
}

TEST(Dial, ASmallDialDrawsTicksButNoNeedle) {
    Canvas c(60, 60);
    auto m = Dial(30, 330, 20);
    // Tick ring 6, needle 1: too short to draw.
    EXPECT_EQ(m->DrawPointer(c.dc(), int32_t{5}, 0), 0);
    EXPECT_EQ(m->ErasePointer(c.dc(), int32_t{5}, 0), 0);
    EXPECT_EQ(m->DrawScale(c.dc()), 1);
}

TEST(Dial, ScaleNeedsTheStartBelowTheEnd) {
    Canvas c(200, 200);
    auto m = Dial(200, 100);
    Recording rec;
    EXPECT_EQ(m->DrawAxis(c.dc()), 0);
    EXPECT_EQ(m->DrawScale(c.dc()), 0);
    EXPECT_EQ(m->DrawMarks(c.dc()), 0);
    EXPECT_EQ(m->DrawRanges(c.dc()), 0);
    EXPECT_EQ(m->DrawPointer(c.dc(), int32_t{5}, 0), 0);
    EXPECT_TRUE(rec.Stop().empty());
}

TEST(Dial, LabelsAtTheEndsAndMajorTicks) {
    Canvas c(200, 200);
    struct Case {
        float start, end;
        DWORD reversed;
        std::vector<std::string> texts;
    };
    for (const Case& k : {Case{30, 330, 0, {"0", "5", "10"}},
                          // A closed dial gets no second label over its first.
                          Case{0, 360, 0, {"0", "5"}}, Case{30, 330, 1, {"10", "5", "0"}}}) {
        auto m = Dial(k.start, k.end);
        m->SetReversed(k.reversed);
        Recording rec;
        EXPECT_EQ(m->DrawMarks(c.dc()), 1);
        EXPECT_EQ(Texts(rec.Stop()), k.texts) << k.start << " " << k.end;
    }
}

TEST(Dial, LabelsStayInsideTheMeterRectangle) {
    Canvas c(300, 200);
    CArcMeter m(100, 250, 290, 0.0f);
    m.SetMeterRect(RECT{0, 0, 200, 200});
    m.SetCentre(POINT{195, 100});
    m.SetMarkMax(100);
    m.SetMajorStep(0);
    Recording rec;
    m.DrawMarks(c.dc());
    const auto texts = Only(rec.Stop(), "TextOutA");
    ASSERT_EQ(texts.size(), 2u);
    // The labels are measured in the font the context holds, then pushed left to end at the edge.
    for (const Call& t : texts) {
        SIZE extent;
        const std::string text = t.text(2);
        ASSERT_TRUE(GetTextExtentPoint32A(c.dc(), text.c_str(), static_cast<int>(text.size()), &extent));
        EXPECT_EQ(t.n(0), 200 - extent.cx) << text;
    }
}

TEST(Dial, RangeBandsKeepTheirColoursAtTheirValues) {
    Canvas c(200, 200);
    for (DWORD reversed : {0u, 1u}) {
        auto m = Dial(90, 270);
        m->SetRangeLow(3);
        m->SetRangeHigh(7);
        m->SetRangeLowColor(kRed);
        m->SetRangeHighColor(kBlue);
        m->SetScaleColor(kWhite);
        m->SetReversed(reversed);
        Recording rec;
        EXPECT_EQ(m->DrawRanges(c.dc()), 1);
        const auto calls = rec.Stop();
        const auto pens = Only(calls, "CreatePen");
        const auto arcs = Only(calls, "Arc");
        ASSERT_EQ(arcs.size(), 3u);
        // Bands at 75, split at 30 % (144 degrees) and 70 % (216 degrees) of the sweep.
        EXPECT_EQ(arcs[0].numbers(), (std::vector<int64_t>{25, 25, 175, 175, 56, 40, 25, 100}));
        EXPECT_EQ(pens[0].n(1), 2);
        EXPECT_EQ(pens[0].n(2), reversed ? kBlue : kRed);
        EXPECT_EQ(pens[1].n(2), kWhite);
        EXPECT_EQ(pens[2].n(2), reversed ? kRed : kBlue);
    }
}

TEST(Dial, OldNeedleIsErasedUnlessTheDialWasJustRepainted) {
    for (DWORD flags : {0u, 1u}) {
        Canvas c(200, 200, 0x00FFFFFF);
        auto m = Dial(90, 270);
        m->SetPointerOn(1);
        m->SetPointerColor(kRed);
        m->SetBackColor(kBlue);
        m->Draw(c.dc(), int32_t{2}, 1);
        // Value 2 stands at 126 degrees; 50 pixels out that is (60, 71).
        EXPECT_EQ(c.rgb(60, 71), kRed);
        m->Draw(c.dc(), int32_t{8}, flags);
        EXPECT_EQ(c.rgb(60, 71), flags ? kRed : kBlue) << flags;
    }
    auto m = Dial(90, 270);
    Canvas c(200, 200);
    Recording rec;
    EXPECT_EQ(m->ErasePointer(c.dc(), int32_t{3}, 1), 1);
    EXPECT_TRUE(rec.Stop().empty());
}

TEST(Dial, DrawIsClippedToTheMeterRectangleAndPutsTheContextBack) {
    Canvas c(200, 200);
    CArcMeter m(100, 0, 360, 0.0f);
    m.SetMeterRect(RECT{0, 0, 100, 200});
    m.SetCentre(POINT{100, 100});
    m.SetAxisOn(1);
    m.SetScaleOn(1);
    m.SetMarksOn(1);
    m.SetPointerOn(1);
    SetTextColor(c.dc(), 0x123456);
    SetBkColor(c.dc(), 0x654321);
    EXPECT_EQ(m.Draw(c.dc(), int32_t{3}, 1), 1);
    EXPECT_EQ(m.GetLastValue(), 3);
    for (int y = 0; y < 200; ++y) {
        for (int x = 100; x < 200; ++x) {
            ASSERT_EQ(c.at(x, y), 0x00FE01FEu) << x << "," << y;
        }
    }
    EXPECT_NE(c.differences(Canvas(200, 200)), 0u);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(c.dc(), clip), 0);
    DeleteObject(clip);
    EXPECT_EQ(GetTextColor(c.dc()), 0x123456u);
    EXPECT_EQ(GetBkColor(c.dc()), 0x654321u);

    // An empty rectangle draws nothing and keeps the last value.
    m.SetMeterRect(RECT{10, 10, 10, 50});
    Recording rec;
    EXPECT_EQ(m.Draw(c.dc(), int32_t{7}, 1), 0);
    EXPECT_TRUE(rec.Stop().empty());
    EXPECT_EQ(m.GetLastValue(), 3);
}

TEST(DialParts, RaysCoincide) {
    const POINT c{0, 0};
    EXPECT_TRUE(RaysCoincide(c, {0, 5}, {0, 3}));
    EXPECT_FALSE(RaysCoincide(c, {0, 5}, {0, -3}));
    EXPECT_TRUE(RaysCoincide(c, {5, 0}, {3, 0}));
    EXPECT_FALSE(RaysCoincide(c, {5, 0}, {-3, 0}));
    EXPECT_TRUE(RaysCoincide(c, {0, 0}, {7, 9}));
    EXPECT_TRUE(RaysCoincide(c, {7, 9}, {7, 9}));
    EXPECT_FALSE(RaysCoincide(c, {0, 5}, {3, 3}));
    EXPECT_TRUE(RaysCoincide(c, {2, 2}, {4, 4}));
    EXPECT_FALSE(RaysCoincide(c, {2, 2}, {-4, -4}));
    EXPECT_FALSE(RaysCoincide(c, {2, 2}, {4, 5}));
}

TEST(DialParts, ArcFillCoversItsSweep) {
    // Draft style 0 paints the background colour.
    CArcFill fill(0, kRed, kBlue);
    {
        Canvas c(100, 100);
        Recording rec;
        EXPECT_EQ(fill.Draw(c.dc(), 40, 50, 50, 0, 0.5f), 1);
        EXPECT_TRUE(rec.Stop().empty());
    }
    {
        Canvas c(100, 100);
        EXPECT_EQ(fill.Draw(c.dc(), 40, 50, 50, 0, 360), 1);
        EXPECT_EQ(c.rgb(20, 50), kBlue);
        EXPECT_EQ(c.rgb(80, 50), kBlue);
    }
    {
        // From straight down clockwise to straight up: the left half.
        Canvas c(100, 100);
        EXPECT_EQ(fill.Draw(c.dc(), 40, 50, 50, 0, 180), 1);
        EXPECT_EQ(c.rgb(20, 50), kBlue);
        EXPECT_EQ(c.at(80, 50), 0x00FE01FEu);
    }
    {
        // Ends on one ray with a sweep of a degree: not the whole circle.
        Canvas c(100, 100);
        EXPECT_EQ(fill.Draw(c.dc(), 2, 50, 50, 0, 1), 0);
        EXPECT_EQ(c.differences(Canvas(100, 100)), 0u);
    }
    EXPECT_EQ(CArcFill(99, kRed, kBlue).Draw(Canvas(10, 10).dc(), 4, 5, 5, 0, 90), 0);
}

TEST(DialParts, PartsWithoutTheirToolsDrawNothing) {
    Canvas c(50, 50);
    EXPECT_EQ(CArcAxis(0, kRed).Draw(c.dc(), 10, 25, 25, 0, 90), 0);
    EXPECT_EQ(CArcAxis(1, kRed).Draw(c.dc(), 0, 25, 25, 0, 90), 0);
    EXPECT_EQ(CScaleLine(0, kRed).Draw(c.dc(), 0, 0, 10, 10), 0);
    EXPECT_EQ(CScaleCentre(0, 1, kRed, kRed).Draw(c.dc(), 25, 25), 0);
    EXPECT_EQ(CScaleMark(8, 8, kRed).Draw(c.dc(), 0, 0, nullptr), 0);
    EXPECT_EQ(CAnglePin(1, 10, 20, kRed, kBlue).Draw(nullptr, 25, 25, 0), 1);
    EXPECT_EQ(c.differences(Canvas(50, 50)), 0u);
}

} // namespace

// The circle, pie and sector meters: what each draws for its parts, worked out by hand for small dials.
#include "canvas.h"
#include "meters/circlemeter.h"
#include "meters/piemeter.h"
#include "meters/sectormeter.h"
#include "recording.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using zektest::Call;
using zektest::Canvas;
using zektest::Only;
using zektest::Recording;
using zektest::Texts;

// ---- circle
// ----------------------------------------------------------------------------------------------------

std::unique_ptr<CCircleMeter> Circle(int32_t closedDial) {
    auto m = std::make_unique<CCircleMeter>(100, closedDial, 0.0f);
    m->SetMeterRect(RECT{0, 0, 200, 200});
    m->SetCentre(POINT{100, 100});
    return m;
}

TEST(CircleMeter, RingsInsideTheCircle) {
    Canvas c(200, 200);
    auto m = Circle(1);
    Recording rec;
    EXPECT_EQ(m->DrawAxis(c.dc()), 1);
    EXPECT_EQ(m->DrawScale(c.dc()), 1);
    EXPECT_EQ(m->DrawRanges(c.dc()), 1);
    const auto calls = rec.Stop();
    const auto arcs = Only(calls, "Arc");
    ASSERT_GE(arcs.size(), 2u);
    // Axis at 99 around the closed dial; range bands at half the radius.
    EXPECT_EQ(arcs[0].numbers(), (std::vector<int64_t>{1, 1, 199, 199, 100, 199, 100, 199}));
    EXPECT_EQ(arcs[1].numbers().size(), 8u);
    EXPECT_EQ(arcs[1].n(0), 50);
    EXPECT_EQ(arcs[1].n(2), 150);
    // The first tick from 95 to 99, straight down.
    EXPECT_EQ(Only(calls, "MoveToEx")[0].numbers(), (std::vector<int64_t>{100, 195}));
    EXPECT_EQ(Only(calls, "LineTo")[0].numbers(), (std::vector<int64_t>{100, 199}));
}

TEST(CircleMeter, NeedleIsAnArrowFromATailToItsTip) {
    Canvas c(200, 200);
    auto m = Circle(1);
    Recording rec;
    // Value 5 of 0..10 on the closed dial points straight up: tip 83, base 16.
    EXPECT_EQ(m->DrawPointer(c.dc(), int32_t{5}, 0), 1);
    const auto polygons = Only(rec.Stop(), "Polygon");
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].numbers(), (std::vector<int64_t>{3, 111, 111, 100, 96, 89, 111}));
    EXPECT_EQ(polygons[1].numbers(), (std::vector<int64_t>{4, 89, 89, 100, 17, 111, 89, 100, 96}));
}

TEST(CircleMeter, EmptyRangeStillDrawsTheNeedleButErasesNothing) {
    Canvas c(200, 200);
    auto m = Circle(0);
    m->SetMin(4);
    m->SetMax(4);
    EXPECT_EQ(m->DrawPointer(c.dc(), int32_t{9}, 0), 1);
    EXPECT_EQ(m->ErasePointer(c.dc(), int32_t{9}, 0), 0);
    // A needle of 3 pixels or less is not drawn.
    auto small = std::make_unique<CCircleMeter>(20, 0, 0.0f);
    EXPECT_EQ(small->DrawPointer(c.dc(), int32_t{1}, 0), 0);
}

TEST(CircleMeter, LabelsStandInsideTheCircle) {
    Canvas c(200, 200);
    auto m = Circle(1);
    Recording rec;
    EXPECT_EQ(m->DrawMarks(c.dc()), 1);
    const auto texts = Only(rec.Stop(), "TextOutA");
    ASSERT_EQ(texts.size(), 2u);
    // "0" anchored at 91 straight down, centred on it and a cell above it.
    SIZE extent;
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc(), "0", 1, &extent));
    EXPECT_EQ(texts[0].n(0), 100 - extent.cx / 2);
    EXPECT_EQ(texts[0].n(1), 183);
}

// ---- pie
// -------------------------------------------------------------------------------------------------------

std::unique_ptr<CPieMeter> Pie(int32_t min, int32_t max) {
    // Radius 119: the fill has a radius of 100.
    auto m = std::make_unique<CPieMeter>(119, 30.0f, 330.0f);
    m->SetMeterRect(RECT{0, 0, 300, 300});
    m->SetCentre(POINT{150, 150});
    m->SetMin(min);
    m->SetMax(max);
    m->SetFillOn(1);
    m->SetEmptyColor(0x00FF00);
    return m;
}

template <typename Value>
std::vector<Call> PiesOf(CPieMeter& m, Value value, DWORD flags = 0) {
    Canvas c(300, 300);
    Recording rec;
    m.Draw(c.dc(), value, flags);
    return Only(rec.Stop(), "Pie");
}

TEST(PieMeter, FillFollowsTheValueAndRepaintsWhatAFallUncovers) {
    auto m = Pie(0, 100);
    // 50 fills from 30 to 180 degrees.
    auto pies = PiesOf(*m, int32_t{50});
    ASSERT_EQ(pies.size(), 1u);
    EXPECT_EQ(pies[0].numbers(), (std::vector<int64_t>{50, 50, 250, 250, 150, 50, 100, 236}));
    // 20: the old sector to 180 in the empty colour, then the new one to 90.
    Canvas c(300, 300);
    Recording rec;
    m->Draw(c.dc(), int32_t{20}, 0);
    const auto calls = rec.Stop();
    pies = Only(calls, "Pie");
    ASSERT_EQ(pies.size(), 2u);
    EXPECT_EQ(pies[0].numbers(), (std::vector<int64_t>{50, 50, 250, 250, 150, 50, 100, 236}));
    EXPECT_EQ(pies[1].numbers(), (std::vector<int64_t>{50, 50, 250, 250, 50, 150, 100, 236}));
    EXPECT_EQ(Only(calls, "SetTextColor")[0].n(0), 0x00FF00);
    // 19.99 falls less than a tenth of a degree: no repaint, the fill to 89.97. The table sine of 89.97
    // degrees, cos 1 - 0.97 (cos 2 - cos 1), is 1.0003: the end point lies 100 pixels left.
    pies = PiesOf(*m, 19.99f);
    ASSERT_EQ(pies.size(), 1u);
    EXPECT_EQ(pies[0].numbers(), (std::vector<int64_t>{50, 50, 250, 250, 50, 150, 100, 236}));
}

TEST(PieMeter, RepaintIsSkippedAfterAFullRedrawAndForFloatsBelowTheNextWholeValue) {
    auto m = Pie(0, 100);
    PiesOf(*m, int32_t{50});
    EXPECT_EQ(PiesOf(*m, int32_t{20}, 1).size(), 1u);
    // The remembered value of 20.9 is 20, so 20.5 looks like a rise.
    PiesOf(*m, 20.9f);
    EXPECT_EQ(PiesOf(*m, 20.5f).size(), 1u);
}

TEST(PieMeter, AShownZeroDrawsNoFill) {
    auto m = Pie(-10, 10);
    EXPECT_TRUE(PiesOf(*m, int32_t{0}).empty());
    EXPECT_TRUE(PiesOf(*m, 0.0f).empty());
    // At the minimum the sweep is nothing.
    m->SetLastValue(-10);
    EXPECT_TRUE(PiesOf(*m, int32_t{-10}).empty());
    auto empty = Pie(5, 5);
    Canvas c(300, 300);
    EXPECT_EQ(empty->DrawFill(c.dc(), int32_t{3}, 0), 0);
}

// ---- sector
// ----------------------------------------------------------------------------------------------------

std::unique_ptr<CSectorMeter> Sectors(std::vector<int32_t> values, int32_t mode = 0) {
    auto m = std::make_unique<CSectorMeter>(100, 1);
    m->SetMeterRect(RECT{0, 0, 200, 200});
    m->SetDrawRect(RECT{0, 0, 200, 200});
    m->SetCentre(POINT{100, 100});
    m->SetSectorCount(static_cast<uint32_t>(values.size()));
    m->SetSectorValues(values.data(), static_cast<uint32_t>(values.size()));
    m->SetFillOn(1);
    m->SetValueTextMode(mode);
    return m;
}

std::vector<Call> DrawSectors(CSectorMeter& m) {
    Canvas c(200, 200);
    Recording rec;
    m.Draw(c.dc(), int32_t{0}, 0);
    return rec.Stop();
}

TEST(SectorMeter, SharesOfTheWholeClockwiseFromTheBottom) {
    auto m = Sectors({1, 1, 2}, 2);
    const auto calls = DrawSectors(*m);
    const auto pies = Only(calls, "Pie");
    ASSERT_EQ(pies.size(), 3u);
    // 0 to 90 (bottom to left), 90 to 180 (to the top), 180 to 360 (back to the bottom).
    EXPECT_EQ(pies[0].numbers(), (std::vector<int64_t>{0, 0, 200, 200, 0, 100, 100, 200}));
    EXPECT_EQ(pies[1].numbers(), (std::vector<int64_t>{0, 0, 200, 200, 100, 0, 0, 100}));
    EXPECT_EQ(pies[2].numbers(), (std::vector<int64_t>{0, 0, 200, 200, 100, 200, 100, 0}));
    const auto brushes = Only(calls, "CreateSolidBrush");
    ASSERT_EQ(brushes.size(), 3u);
    EXPECT_EQ(brushes[0].n(0), 0x66FFFF);
    EXPECT_EQ(brushes[1].n(0), 0xFF33FF);
    EXPECT_EQ(brushes[2].n(0), 0x33CCFF);
    EXPECT_EQ(Texts(calls), (std::vector<std::string>{"25.00%", "1", "25.00%", "2", "50.00%", "3"}));
}

TEST(SectorMeter, ValueTextsByMode) {
    EXPECT_EQ(Texts(DrawSectors(*Sectors({7, -2}, 1))), (std::vector<std::string>{"7", "1", "-2", "2"}));
    EXPECT_EQ(Texts(DrawSectors(*Sectors({7, 3}, 3))), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(Texts(DrawSectors(*Sectors({7, 3}, 0))).empty());
    // Floats: one cell size, the values with the configured decimals and not divided.
    auto m = Sectors({0, 0}, 1);
    const float values[2] = {1.5f, 2.25f};
    m->SetSectorValuesf(values, 2);
    m->SetDecimals(2);
    Canvas c(200, 200);
    Recording rec;
    m->Draw(c.dc(), 0.0f, 0);
    const auto calls = rec.Stop();
    EXPECT_EQ(Texts(calls), (std::vector<std::string>{"1.50", "1", "2.25", "2"}));
    EXPECT_EQ(Only(calls, "CreateFontIndirectA")[0].n(0), 12);
}

TEST(SectorMeter, ZerosShareTheCircleOrGiveWayToTheOneValue) {
    EXPECT_EQ(Only(DrawSectors(*Sectors({0, 0, 0, 0})), "Pie").size(), 4u);
    const auto pies = Only(DrawSectors(*Sectors({0, 5, 0})), "Pie");
    ASSERT_EQ(pies.size(), 1u);
    // The whole circle: both ends at the bottom.
    EXPECT_EQ(pies[0].numbers(), (std::vector<int64_t>{0, 0, 200, 200, 100, 200, 100, 200}));
    const auto none = DrawSectors(*Sectors({}));
    EXPECT_TRUE(Only(none, "Pie").empty());
    EXPECT_TRUE(Only(none, "CreateSolidBrush").empty());
}

TEST(SectorMeter, NoMoreThan32Sectors) {
    std::vector<int32_t> values(32, 1);
    auto m = Sectors(values);
    m->SetSectorCount(40);
    EXPECT_EQ(Only(DrawSectors(*m), "Pie").size(), 32u);
    EXPECT_FLOAT_EQ(m->GetSectorShare(31), 1.0f / 32);
}

} // namespace

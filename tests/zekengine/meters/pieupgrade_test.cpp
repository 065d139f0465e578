// The pie-upgrade meter: its layouts in the drawing rectangle, bezel, fill, ticks and labels.
#include "canvas.h"
#include "meters/pieupgrademeter.h"
#include "points.h"
#include "recording.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using zektest::Call;
using zektest::Canvas;
using zektest::Only;
using zektest::Recorded;
using zektest::Recording;
using zektest::Texts;

std::unique_ptr<CPieUpgradeMeter> PieUpgrade(float start, float end, RECT draw) {
    auto m = std::make_unique<CPieUpgradeMeter>(0, start, end);
    m->SetDrawRect(draw);
    m->SetMeterRect(RECT{-100, -100, 2000, 2000});
    m->SetFillOn(1);
    m->SetFrameOn(1);
    return m;
}

TEST(PieUpgradeMeter, LayersAreFractionsOfTheBaseRadius) {
    struct Case {
        float start, end;
        RECT draw;
        POINT centre;
        int32_t radii[4];
    };
    for (const Case& k : {Case{90, 270, {0, 0, 200, 80}, {100, 80}, {80, 70, 64, 52}},
                          // Half the width is the smaller side.
                          Case{90, 270, {0, 0, 100, 80}, {50, 80}, {50, 44, 40, 33}},
                          Case{180, 270, {10, 10, 110, 60}, {10, 60}, {50, 44, 40, 33}},
                          Case{90, 180, {10, 10, 110, 60}, {110, 60}, {50, 44, 40, 33}}}) {
        auto m = PieUpgrade(k.start, k.end, k.draw);
        for (int layer = 0; layer < 4; ++layer) {
            m->LayOut(layer);
            EXPECT_EQ(m->GetPieCentre(), k.centre);
            EXPECT_EQ(m->GetPieRadius(), k.radii[layer]) << k.start << " " << k.end << " layer " << layer;
        }
    }
    // Another scale keeps the last layout.
    auto m = PieUpgrade(0, 180, RECT{0, 0, 200, 80});
    m->LayOut(1);
    EXPECT_EQ(m->GetPieCentre(), (POINT{0, 0}));
    EXPECT_EQ(m->GetPieRadius(), 0);
}

TEST(PieUpgradeMeter, BezelAndFaceAreRepaintedBeforeTheFill) {
    auto m = PieUpgrade(90, 270, RECT{0, 0, 200, 80});
    m->SetMax(10);
    auto calls = Recorded([&](HDC dc) { m->Draw(dc, int32_t{5}, 0); });
    auto pies = Only(calls, "Pie");
    ASSERT_EQ(pies.size(), 3u);
    // Bezel of 80 and face of 70 over the upper half, then the slice of 70 from 90 to 180 degrees.
    EXPECT_EQ(pies[0].numbers(), (std::vector<int64_t>{20, 0, 180, 160, 180, 80, 20, 80}));
    EXPECT_EQ(pies[1].numbers(), (std::vector<int64_t>{30, 10, 170, 150, 170, 80, 30, 80}));
    EXPECT_EQ(pies[2].numbers(), (std::vector<int64_t>{30, 10, 170, 150, 100, 10, 30, 80}));
    // A fall from 5 to 3 repaints the old slice first, unless the meter was just repainted.
    calls = Recorded([&](HDC dc) { m->Draw(dc, int32_t{3}, 0); });
    EXPECT_EQ(Only(calls, "Pie").size(), 4u);
    calls = Recorded([&](HDC dc) { m->Draw(dc, int32_t{1}, 1); });
    EXPECT_EQ(Only(calls, "Pie").size(), 3u);
}

TEST(PieUpgradeMeter, ZeroDrawsNoSlice) {
    auto m = PieUpgrade(90, 270, RECT{0, 0, 200, 80});
    m->SetMin(-10);
    EXPECT_EQ(Only(Recorded([&](HDC dc) { m->Draw(dc, int32_t{0}, 0); }), "Pie").size(), 2u);
    EXPECT_EQ(Only(Recorded([&](HDC dc) { m->Draw(dc, 0.0f, 0); }), "Pie").size(), 2u);
}

TEST(PieUpgradeMeter, LabelsOfTheUpperRightQuarterStandBesideTheCorner) {
    auto m = PieUpgrade(180, 270, RECT{10, 10, 110, 60});
    const auto texts = Only(Recorded([&](HDC dc) { EXPECT_EQ(m->DrawMarks(dc), 1); }), "TextOutA");
    ASSERT_EQ(texts.size(), 3u);
    // Labels at 33 in 6 x 12 cells. Tick 0, at the top, starts at its point and is centred on it vertically.
    EXPECT_EQ(texts[0].n(0), 10);
    EXPECT_EQ(texts[0].n(1), 21);
    // The last, at the right end, is centred on its point and ends at its height.
    EXPECT_EQ(texts[2].text(2), "10");
    EXPECT_EQ(texts[2].n(0), 37);
    EXPECT_EQ(texts[2].n(1), 48);
    // Both ends are labelled also without major ticks.
    m->SetMajorStep(0);
    EXPECT_EQ(Texts(Recorded([&](HDC dc) { m->DrawMarks(dc); })), (std::vector<std::string>{"0", "10"}));
}

TEST(PieUpgradeMeter, TickStyles) {
    auto m = PieUpgrade(90, 270, RECT{0, 0, 1000, 400});
    m->SetScaleStyle(2);
    auto calls = Recorded([&](HDC dc) { EXPECT_EQ(m->DrawScale(dc), 1); });
    // Squares halfway between 98 % and 106 % of the axis radius 320: half-size 9 at the major ticks, 6 at
    // the others.
    const auto squares = Only(calls, "Rectangle");
    ASSERT_EQ(squares.size(), 11u);
    int major = 0, minor = 0;
    for (const Call& s : squares) {
        major += s.n(2) - s.n(0) == 18;
        minor += s.n(2) - s.n(0) == 12;
    }
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 8);
    m->SetScaleStyle(3);
    calls = Recorded([&](HDC dc) {
        m->DrawScale(dc);
        m->DrawAxis(dc);
    });
    EXPECT_TRUE(Only(calls, "Rectangle").empty());
    EXPECT_TRUE(Only(calls, "LineTo").empty());
    EXPECT_TRUE(Only(calls, "Arc").empty());
}

} // namespace

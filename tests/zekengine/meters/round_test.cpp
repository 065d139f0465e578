// The round meter: its tick, needle and label styles, range bands and the value text under the centre.
#include "canvas.h"
#include "meters/roundmeter.h"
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

constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kLow = 0x112233;
constexpr COLORREF kHigh = 0x445566;

std::unique_ptr<CRoundMeter> Round(int32_t fullCircle, float offset = 0.0f) {
    auto m = std::make_unique<CRoundMeter>(100, fullCircle, offset);
    m->SetMeterRect(RECT{0, 0, 200, 200});
    m->SetCentre(POINT{100, 100});
    return m;
}

TEST(RoundMeter, MajorTicksAreWedgesAtTheEndsAndTheTop) {
    auto m = Round(0);
    const auto calls = Recorded([&](HDC dc) { EXPECT_EQ(m->DrawScale(dc), 1); });
    const auto wedges = Only(calls, "Polygon");
    ASSERT_EQ(wedges.size(), 3u);
    // Tips at nine tenths of the radius, at 30, 180 and 330 degrees.
    EXPECT_EQ(wedges[0].n(1), 55);
    EXPECT_EQ(wedges[0].n(2), 177);
    EXPECT_EQ(wedges[1].n(1), 100);
    EXPECT_EQ(wedges[1].n(2), 10);
    EXPECT_EQ(wedges[2].n(1), 145);
    EXPECT_EQ(wedges[2].n(2), 177);
    EXPECT_EQ(Only(calls, "LineTo").size(), 8u);
    // Tick style 4 draws none; a style outside 0..4 none either.
    m->SetScaleStyle(4);
    EXPECT_TRUE(Only(Recorded([&](HDC dc) { m->DrawScale(dc); }), "LineTo").empty());
}

TEST(RoundMeter, LabelsAtTheEndsAndMajorTicksUnlessTheCircleCloses) {
    struct Case {
        int32_t full;
        float offset;
        uint32_t step;
        std::vector<std::string> texts;
    };
    for (const Case& k : {Case{0, 0, 5, {"0", "5", "10"}}, Case{1, 0, 5, {"0", "5"}},
                          Case{1, 45, 5, {"0", "5"}}, Case{0, 0, 0, {"0", "10"}}, Case{1, 0, 0, {"0"}}}) {
        auto m = Round(k.full, k.offset);
        m->SetMajorStep(k.step);
        EXPECT_EQ(Texts(Recorded([&](HDC dc) { m->DrawMarks(dc); })), k.texts) << k.full << " " << k.step;
    }
    // The label of tick 5 stands straight up at 73 % of the radius, centred in its 12 x 24 cell.
    auto m = Round(0);
    const auto texts = Only(Recorded([&](HDC dc) { m->DrawMarks(dc); }), "TextOutA");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].n(0), 94);
    EXPECT_EQ(texts[1].n(1), 15);
}

TEST(RoundMeter, NeedleStyles) {
    auto m = Round(0);
    m->SetPinStyle(0);
    auto calls = Recorded([&](HDC dc) { EXPECT_EQ(m->DrawPointer(dc, int32_t{5}, 0), 1); });
    // A thin needle up to 92 % of the radius with a tail of a third, and a black hub of a fifteenth.
    ASSERT_EQ(Only(calls, "Polygon").size(), 1u);
    EXPECT_EQ(Only(calls, "Polygon")[0].numbers(), (std::vector<int64_t>{3, 102, 132, 98, 132, 100, 8}));
    EXPECT_EQ(Only(calls, "Ellipse")[0].numbers(), (std::vector<int64_t>{94, 94, 106, 106}));
    EXPECT_EQ(Only(calls, "CreateSolidBrush").back().n(0), 0);

    m->SetPinStyle(5);
    calls = Recorded([&](HDC dc) { EXPECT_EQ(m->DrawPointer(dc, int32_t{5}, 0), 1); });
    EXPECT_TRUE(calls.empty());
    // Erasing after a full repaint draws nothing.
    m->SetPinStyle(0);
    calls = Recorded([&](HDC dc) { EXPECT_EQ(m->ErasePointer(dc, int32_t{5}, 1), 1); });
    EXPECT_TRUE(calls.empty());
}

struct TextCase {
    bool floats;
    int32_t max, markMax;
    uint32_t decimals;
    float value;
    const char* text;
};

class RoundValueText : public testing::TestWithParam<TextCase> {};

TEST_P(RoundValueText, ShowsTheValueInLabelUnits) {
    const TextCase& k = GetParam();
    auto m = Round(0);
    m->SetMax(k.max);
    m->SetMarkMax(k.markMax);
    m->SetDecimals(k.decimals);
    const auto calls = Recorded([&](HDC dc) {
        EXPECT_EQ(k.floats ? m->DrawValueText(dc, k.value)
                           : m->DrawValueText(dc, static_cast<int32_t>(k.value)),
                  1);
    });
    EXPECT_EQ(Texts(calls), std::vector<std::string>{k.text});
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundValueText,
                         testing::Values(TextCase{false, 100, 10, 0, 55, "5"},
                                         TextCase{true, 100, 10, 0, 55, "5.5"},
                                         TextCase{false, 1000, 100, 1, 555, "5.5"},
                                         TextCase{true, 1000, 100, 1, 555, "5.55"},
                                         TextCase{false, 100, 10, 0, -55, "-5"}));

TEST(RoundMeter, ValueTextStandsUnderTheCentreInGreenOrRed) {
    auto m = Round(0);
    m->SetMax(10);
    m->SetRangeLow(3);
    m->SetRangeHigh(7);
    const auto colourAt = [&](int32_t pointer, DWORD ranges) {
        m->SetRangesOn(ranges);
        const auto calls = Recorded([&](HDC dc) {
            m->DrawPointer(dc, pointer, 0);
            m->DrawValueText(dc, pointer);
        });
        const auto texts = Only(calls, "TextOutA");
        EXPECT_EQ(texts.size(), 1u);
        // Bold 16 x 32 cell (a sixth of the radius), half a radius down: 100 + 50 - 64 / 3.
        EXPECT_EQ(texts[0].n(1), 129);
        return Only(calls, "SetTextColor").front().n(0);
    };
    EXPECT_EQ(colourAt(5, 1), kGreen);
    // At the angle of the low limit the pointer is outside.
    EXPECT_EQ(colourAt(3, 1), kRed);
    EXPECT_EQ(colourAt(9, 1), kRed);
    EXPECT_EQ(colourAt(5, 0), 0);

    m->SetMax(0);
    EXPECT_TRUE(Recorded([&](HDC dc) { EXPECT_EQ(m->DrawValueText(dc, int32_t{3}), 1); }).empty());
}

TEST(RoundMeter, RangeBandsOverTheGreenScale) {
    for (DWORD reversed : {0u, 1u}) {
        auto m = Round(0);
        m->SetRangeLow(3);
        m->SetRangeHigh(7);
        m->SetRangeLowColor(kLow);
        m->SetRangeHighColor(kHigh);
        m->SetReversed(reversed);
        const auto calls = Recorded([&](HDC dc) { EXPECT_EQ(m->DrawRanges(dc), 1); });
        const auto pens = Only(calls, "CreatePen");
        ASSERT_EQ(pens.size(), 3u);
        EXPECT_EQ(pens[0].n(1), 9);
        EXPECT_EQ(pens[0].n(2), kGreen);
        // Reversed, the low values lie at the end of the scale: its start gets the high colour.
        EXPECT_EQ(pens[1].n(2), reversed ? kHigh : kLow);
        EXPECT_EQ(pens[2].n(2), reversed ? kLow : kHigh);
        // The first band from 30 to 120 degrees at 95 % of the radius.
        const auto arcs = Only(calls, "Arc");
        EXPECT_EQ(arcs[1].numbers(), (std::vector<int64_t>{5, 5, 195, 195, 18, 53, 53, 182}));
    }
}

} // namespace

// The flat bar meters: fill parts along the track, clipped to the face's region, and ticks and labels.
#include "canvas.h"
#include "meters/longbarmeter.h"
#include "meters/upbarmeter.h"
#include "recording.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using zektest::Call;
using zektest::Canvas;
using zektest::Only;
using zektest::Recording;

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr uint32_t kUntouched = 0x00FE01FE;

struct Region {
    explicit Region(RECT r) : h(CreateRectRgn(r.left, r.top, r.right, r.bottom)) {}
    ~Region() { DeleteObject(h); }
    HRGN h;
};

// Draft style 1 paints the value part in the fill colour; the empty parts are solid in the empty colour.
template <typename Bar>
void Colour(Bar& m) {
    m.SetDraftStyle(1);
    m.SetFillColor(kRed);
    m.SetEmptyColor(kBlue);
    m.SetMax(100);
    m.SetFillOn(1);
}

// The colours along a row (horizontal) or a column (vertical): 'v' value, 'e' empty, '.' untouched.
std::string Track(const Canvas& c, bool horizontal) {
    std::string s;
    const int n = horizontal ? c.width() : c.height();
    for (int i = 0; i < n; ++i) {
        const int x = horizontal ? i : c.width() / 2;
        const int y = horizontal ? c.height() / 2 : i;
        s += c.at(x, y) == kUntouched ? '.' : c.rgb(x, y) == kRed ? 'v' : c.rgb(x, y) == kBlue ? 'e' : '?';
    }
    return s;
}

std::string Repeat(char c, int n) {
    return std::string(size_t(n), c);
}

struct FillCase {
    const char* name;
    int32_t value;
    DWORD baseOn;
    int32_t base;
    DWORD fillOnly;
    DWORD reversed;
    std::string track; // along x 0..100 of a meter 101 wide
};

class LongBarFill : public testing::TestWithParam<FillCase> {};

TEST_P(LongBarFill, PaintsTheValuePartAndTheEmptyParts) {
    const FillCase& k = GetParam();
    const RECT rect{0, 0, 101, 20};
    Region track(rect);
    CLongBarMeter m(&rect, track.h);
    Colour(m);
    m.SetBaseOn(k.baseOn);
    m.SetBaseValue(k.base);
    m.SetFillOnly(k.fillOnly);
    m.SetReversed(k.reversed);
    Canvas c(101, 20);
    EXPECT_EQ(m.Draw(c.dc(), k.value, 0), 1);
    EXPECT_EQ(Track(c, true), k.track);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongBarFill,
    testing::Values(
        // The scale end maps to the last column but one: a full bar leaves column 100 unpainted.
        FillCase{"half", 50, 0, 0, 0, 0, Repeat('v', 50) + Repeat('e', 50) + "."},
        FillCase{"minimum", 0, 0, 0, 0, 0, Repeat('e', 100) + "."},
        FillCase{"below", -20, 0, 0, 0, 0, Repeat('e', 100) + "."},
        FillCase{"full", 100, 0, 0, 0, 0, Repeat('v', 100) + "."},
        FillCase{"base", 50, 1, 30, 0, 0, Repeat('e', 30) + Repeat('v', 20) + Repeat('e', 50) + "."},
        FillCase{"belowBase", 10, 1, 30, 0, 0, Repeat('e', 9) + "v" + Repeat('e', 90) + "."},
        FillCase{"fillOnly", 50, 0, 0, 1, 0, Repeat('v', 50) + Repeat('.', 51)},
        // The shown value is mirrored: 30 paints from 70 to the end of the track.
        FillCase{"reversed", 30, 0, 0, 0, 1, Repeat('e', 70) + Repeat('v', 30) + "."}),
    [](const testing::TestParamInfo<FillCase>& info) { return info.param.name; });

TEST(UpBar, FillsFromTheBottomOverTheWholeHeight) {
    const RECT rect{0, 0, 20, 100};
    Region track(rect);
    CUpBarMeter m(&rect, track.h);
    Colour(m);
    Canvas c(20, 100);
    m.Draw(c.dc(), int32_t{50}, 0);
    EXPECT_EQ(Track(c, false), Repeat('e', 50) + Repeat('v', 50));
    Canvas full(20, 100);
    m.Draw(full.dc(), 100.0f, 0);
    EXPECT_EQ(Track(full, false), Repeat('v', 100));
}

TEST(Bars, FillStaysInsideTheTrackRegion) {
    const RECT rect{0, 0, 101, 20};
    Region track(RECT{0, 5, 40, 15});
    CLongBarMeter m(&rect, track.h);
    Colour(m);
    // The fill box takes the region's height and the meter's length.
    EXPECT_EQ(m.GetFillBox().top, 5);
    EXPECT_EQ(m.GetFillBox().right, 101);
    Canvas c(101, 20);
    m.Draw(c.dc(), int32_t{50}, 0);
    EXPECT_EQ(Track(c, true), Repeat('v', 40) + Repeat('.', 61));
    EXPECT_EQ(c.at(20, 2), kUntouched);
    // Without a region there is nothing to fill.
    CLongBarMeter bare(&rect, nullptr);
    Colour(bare);
    EXPECT_EQ(bare.DrawFill(c.dc(), int32_t{50}, 0), 0);
    // An empty value range fills nothing.
    m.SetMax(0);
    EXPECT_EQ(m.GetFillRect(0, 50, nullptr), 0);
}

std::vector<Call> ScaleCalls(CMeter& m, HDC dc) {
    Recording rec;
    m.DrawScale(dc);
    m.DrawAxis(dc);
    m.DrawMarks(dc);
    return rec.Stop();
}

TEST(Bars, TicksAndLabelsAlongTheMeter) {
    const RECT rect{0, 0, 101, 28};
    CLongBarMeter m(&rect, nullptr);
    Canvas c(101, 28);
    auto calls = ScaleCalls(m, c.dc());
    const auto lines = Only(calls, "LineTo");
    // Eleven ticks, the major ones (0, 5, 10) to the bottom edge; then the axis 7 above it.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0].n(1), 28);
    EXPECT_EQ(lines[1].n(1), 26);
    EXPECT_EQ(lines[5].n(0), 50);
    EXPECT_EQ(lines[5].n(1), 28);
    EXPECT_EQ(lines[10].n(0), 100);
    EXPECT_EQ(lines[11].n(1), 21);
    // Half the height is 14: 12 x 6 label cells, above the ticks.
    EXPECT_EQ(Only(calls, "CreateFontIndirectA")[0].n(0), 12);
    EXPECT_EQ(Only(calls, "CreateFontIndirectA")[0].n(1), 6);
    const auto texts = Only(calls, "TextOutA");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2].text(2), "10");
    EXPECT_EQ(texts[2].n(0), 100 - 6);
    EXPECT_EQ(texts[2].n(1), 28 - 8 - 12);

    const RECT taller{0, 0, 101, 30};
    CLongBarMeter t(&taller, nullptr);
    calls = ScaleCalls(t, c.dc());
    EXPECT_EQ(Only(calls, "CreateFontIndirectA")[0].n(0), 24);
    EXPECT_EQ(Only(calls, "CreateFontIndirectA")[0].n(1), 12);

    // Vertical: ticks on the right, labels left of them in cells of a quarter of the width.
    const RECT upright{0, 0, 40, 100};
    CUpBarMeter u(&upright, nullptr);
    calls = ScaleCalls(u, c.dc());
    EXPECT_EQ(Only(calls, "LineTo")[0].n(0), 40);
    EXPECT_EQ(Only(calls, "LineTo")[0].n(1), 100);
    // A quarter of 40 is 10: 8 x 16 cells.
    EXPECT_EQ(Only(calls, "CreateFontIndirectA")[0].n(0), 16);
    EXPECT_EQ(Only(calls, "TextOutA")[0].n(0), 40 - 8 - 8);
    EXPECT_EQ(Only(calls, "TextOutA")[0].n(1), 100 - 8);
}

TEST(Bars, ThinMetersDrawNoTicksOrAxis) {
    const RECT flat{0, 0, 101, 3};
    CLongBarMeter m(&flat, nullptr);
    Canvas c(101, 3);
    EXPECT_EQ(m.DrawScale(c.dc()), 0);
    EXPECT_EQ(m.DrawAxis(c.dc()), 0);
    const RECT empty{5, 5, 5, 50};
    CUpBarMeter u(&empty, nullptr);
    EXPECT_EQ(u.DrawScale(c.dc()), 0);
    EXPECT_EQ(u.DrawMarks(c.dc()), 0);
}

} // namespace

// The 3D bar meters: the box and tube solids, their wire frames and value texts.
#include "canvas.h"
#include "meters/longbarmeter3d.h"
#include "meters/upbarmeter3d.h"
#include "recording.h"

#include <gtest/gtest.h>

namespace {

using zektest::Call;
using zektest::Canvas;
using zektest::Only;
using zektest::Recording;
using zektest::Texts;

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

struct Region {
    explicit Region(RECT r) : h(CreateRectRgn(r.left, r.top, r.right, r.bottom)) {}
    ~Region() { DeleteObject(h); }
    HRGN h;
};

template <typename Bar>
void Prepare(Bar& m, int32_t style) {
    m.SetBarStyle(style);
    m.SetDraftStyle(1);
    m.SetFillColor(kRed);
    m.SetFillBackColor(kBlue);
    m.SetMax(100);
    m.SetFillOn(1);
}

std::vector<Call> DrawnAt(CMeter& m, int32_t value, int w = 200, int h = 50) {
    Canvas c(w, h);
    Recording rec;
    m.Draw(c.dc(), value, 0);
    return rec.Stop();
}

const RECT kWide{0, 0, 200, 50};

TEST(LongBar3D, BoxFrontEndAndTopFaces) {
    Region track(kWide);
    CLongBarMeter3D m(&kWide, track.h);
    Prepare(m, 0);
    const auto calls = DrawnAt(m, 50);
    // The track runs to 190; 50 of 100 ends at 94. The front face from 10 down; the end and top faces lean
    // back by a twentieth of the width.
    const auto faces = Only(calls, "Polygon");
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].numbers(), (std::vector<int64_t>{4, 104, 0, 94, 10, 94, 50, 104, 40}));
    EXPECT_EQ(faces[1].numbers(), (std::vector<int64_t>{4, 0, 10, 10, 0, 104, 0, 94, 10}));
    EXPECT_EQ(Only(calls, "CreateSolidBrush")[0].n(0), kBlue);
    // The front face in the fill colour.
    Canvas c(200, 50);
    m.Draw(c.dc(), int32_t{50}, 0);
    EXPECT_EQ(c.rgb(50, 30), kRed);
    EXPECT_EQ(c.rgb(50, 5), kBlue);
    EXPECT_EQ(c.at(150, 30), 0x00FE01FEu);
}

TEST(LongBar3D, TubeCapsAndLiquidEnd) {
    Region track(kWide);
    CLongBarMeter3D m(&kWide, track.h);
    Prepare(m, 1);
    const auto ellipses = Only(DrawnAt(m, 50), "Ellipse");
    ASSERT_EQ(ellipses.size(), 2u);
    // Left cap, then the liquid's end: the body from 12 to 12 + 175 * 50 / 100 = 99.
    EXPECT_EQ(ellipses[0].numbers(), (std::vector<int64_t>{0, 50, 25, 0}));
    EXPECT_EQ(ellipses[1].numbers(), (std::vector<int64_t>{87, 0, 111, 50}));
}

TEST(LongBar3D, ReversedValueFillsFromTheTrackStart) {
    Region track(kWide);
    CLongBarMeter3D m(&kWide, track.h);
    Prepare(m, 0);
    m.SetReversed(1);
    // 30 shows 70: 189 * 70 / 100 = 132.
    const auto faces = Only(DrawnAt(m, 30), "Polygon");
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].n(1), 142);
}

TEST(LongBar3D, ValueTextEndsBeforeTheRightEdge) {
    Region track(kWide);
    CLongBarMeter3D m(&kWide, track.h);
    Prepare(m, 0);
    m.SetMarkMax(10);
    struct Case {
        int32_t mode;
        const char* text;
        int64_t x;
    };
    // t1 "10" pulls the anchor from 190 back to 175, t2 "100%" further to 151.
    for (const Case& k : {Case{1, "10", 0}, Case{2, "10", 151}, Case{3, "100%", 0}, Case{4, "100%", 151}}) {
        m.SetValueTextMode(k.mode);
        const auto texts = Only(DrawnAt(m, 100), "TextOutA");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text(2), k.text);
        EXPECT_EQ(texts[0].n(0), k.x) << k.mode;
        EXPECT_EQ(texts[0].n(1), 15);
    }
    // Drawn with a float value there is no value text.
    Canvas c(200, 50);
    Recording rec;
    m.Draw(c.dc(), 100.0f, 0);
    EXPECT_TRUE(Texts(rec.Stop()).empty());
}

TEST(LongBar3D, WireFrameOfTheBox) {
    CLongBarMeter3D m(&kWide, nullptr);
    Prepare(m, 0);
    Canvas c(200, 50);
    Recording rec;
    EXPECT_EQ(m.DrawFrame(c.dc()), 1);
    const auto calls = rec.Stop();
    EXPECT_EQ(Only(calls, "Polyline")[0].numbers(),
              (std::vector<int64_t>{11, 190, 50, 200, 40, 200, 0, 190, 10, 190, 50, 0,
                                    50, 0,   10, 10,  0,  200, 0, 190, 10, 0,   10}));
    const auto pens = Only(calls, "CreatePen");
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(pens[1].n(0), PS_DOT);
    EXPECT_EQ(Only(calls, "LineTo").size(), 3u);
    m.SetBarStyle(2);
    EXPECT_EQ(m.DrawFrame(c.dc()), 0);
}

TEST(UpBar3D, BoxFilledToTheTopReachesTheTopFace) {
    const RECT rect{0, 0, 50, 150};
    Region track(rect);
    CUpBarMeter3D m(&rect, track.h);
    Prepare(m, 0);
    Canvas c(50, 150);
    m.Draw(c.dc(), int32_t{100}, 0);
    // Value 100 ends a fifteenth of the height below the top; the top face above it in the background.
    EXPECT_EQ(c.rgb(5, 11), kRed);
    EXPECT_EQ(c.rgb(5, 8), kBlue);
    EXPECT_EQ(c.rgb(5, 140), kRed);
}

TEST(Bars3D, NoGeometryForOtherStylesOrWithoutAMaximum) {
    Region track(kWide);
    CLongBarMeter3D m(&kWide, track.h);
    Prepare(m, 7);
    m.SetScaleOn(1);
    m.SetAxisOn(1);
    m.SetMarksOn(1);
    m.SetFrameOn(1);
    m.SetValueTextMode(1);
    const auto calls = DrawnAt(m, 50);
    EXPECT_TRUE(Only(calls, "Polygon").empty());
    EXPECT_TRUE(Only(calls, "LineTo").empty());
    EXPECT_TRUE(Texts(calls).empty());
    // A tube measured against a maximum of 0 draws its cap only.
    Prepare(m, 1);
    m.SetFrameOn(0);
    m.SetMin(-10);
    m.SetMax(0);
    EXPECT_EQ(Only(DrawnAt(m, -5), "Ellipse").size(), 1u);
}

} // namespace

// The scale view (rulers and dials with ticks, fill and pointer) and the meter view (face, geometry and the
// scale-parameter table).
#include "canvas.h"
#include "records.h"
#include "views/gdiobj.h"
#include "views/viewcontainers.h"
#include "views/viewmeter.h"
#include "views/viewscale.h"
#include "views/viewshape.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using zektest::Canvas;

// Three colours far enough apart that a pixel read tells pointer (red), ticks (blue) and fill or
// background (green) apart.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// The record must be accepted, so every scale built here starts from a valid layout before its
// pointer and tick colours are set.
std::unique_ptr<CZEKViewScale> MakeScale(const ScaleAttr& a) {
    auto s = std::make_unique<CZEKViewScale>(50, 50);
    EXPECT_EQ(s->SetAttr(&a, sizeof a), 1);
    s->SetScaleParam(0, kRed);  // pointer
    s->SetScaleParam(1, kBlue); // ticks
    return s;
}

// A failed read fails the test and returns 0, the value v starts with.
DWORD Get(const CZEKViewScale& s, DWORD index) {
    DWORD v = 0;
    EXPECT_EQ(s.GetScaleParam(index, &v), 1);
    return v;
}

// ---- scale
// -----------------------------------------------------------------------------------------------------

TEST(Scale, TickCountIsClampedIntoTheRecordRange) {
    ScaleAttr a = zektest::Scale(1, {0, 0, 10, 10});
    a.min = 1;
    a.max = 5;
    auto s = MakeScale(a);
    // With min 1 and max 5, a tick count of 7 is accepted but stored as 5, while 0 is refused and
    // leaves 5 in place.
    EXPECT_EQ(s->SetScaleParam(2, 7), 1);
    EXPECT_EQ(Get(*s, 2), 5u);
    EXPECT_EQ(s->SetScaleParam(2, 0), 0);
    EXPECT_EQ(Get(*s, 2), 5u);
    // Index 7 is not a scale parameter, so the set is refused.
    EXPECT_EQ(s->SetScaleParam(7, 1), 0);
}

TEST(Scale, FreshRulerTakesTheTickRangeAndFillsItsShapesUpToTheValue) {
    auto s = MakeScale(zektest::Scale(CZEKViewScale::kVrtRight, {10, 10, 40, 40}));
    s->SetBgColor(kGreen);
    auto* child = new CZEKViewRect(50, 50);
    const ShapeAttr box = zektest::Shape({20, 20, 30, 45}, 1);
    child->SetAttr(&box, sizeof box);
    // The rectangle becomes the scale's child, which the draw fills up to the value.
    child->SetParent(s.get());
    Canvas c(50, 50);
    const RECT t{0, 0, 50, 50};
    EXPECT_EQ(s->Draw(c.dc(), &t, 1), 1);
    EXPECT_EQ(Get(*s, 4), 10u); // value range 0..tick count
    EXPECT_EQ(Get(*s, 5), 0u);
    // The value 100 lies above the range: the pointer is at the top of the scale rectangle, from its left
    // edge to its middle (the major tick at the top runs on to the right from the axis 7 in)...
    EXPECT_EQ(c.rgb(15, 10), kRed);
    EXPECT_EQ(c.rgb(35, 10), kBlue);
    // ...and the child is filled (with the background colour of hatch 0) everywhere below it.
    EXPECT_EQ(c.rgb(25, 30), kGreen);
    // The child's style, 1 in its record, reads 0 after the draw.
    EXPECT_EQ(child->GetStyle(), 0u);
}

TEST(Scale, RulerTicksAreLongerEveryFifthTick) {
    ScaleAttr a = zektest::Scale(CZEKViewScale::kVrtLeft, {0, 0, 40, 40}, 0);
    auto s = MakeScale(a);
    Canvas c(50, 50);
    const RECT t{0, 0, 50, 50};
    s->Draw(c.dc(), &t, 1);
    // Axis 10 left of the right edge; tick 0 (major) 30 long at the bottom, tick 1 (minor) 20 long.
    EXPECT_EQ(c.rgb(30, 20), kBlue);
    // With the axis at x 30, the 30-long major tick at y 40 reaches x 0, and the 20-long minor
    // tick one step up, at y 36, stops at x 10, so x 9 stays clear.
    EXPECT_EQ(c.rgb(0, 40), kBlue);
    EXPECT_EQ(c.rgb(10, 36), kBlue);
    EXPECT_NE(c.rgb(9, 36), kBlue);
}

TEST(Scale, RoundScaleDrawsItsTicksAroundTheFullCircle) {
    ScaleAttr a = zektest::Scale(CZEKViewScale::kRound, {25, 25, 20, 10, 0}, 0);
    a.style = 0; // no fill
    auto s = MakeScale(a);
    // Four ticks fall at 90-degree steps, so each point 15 pixels from the centre straight right,
    // up, left and down is hit.
    s->SetScaleParam(2, 4);
    Canvas c(50, 50);
    const RECT t{0, 0, 50, 50};
    s->Draw(c.dc(), &t, 1);
    EXPECT_EQ(c.rgb(40, 25), kBlue); // 0: right
    EXPECT_EQ(c.rgb(25, 10), kBlue); // 90: up
    EXPECT_EQ(c.rgb(10, 25), kBlue); // 180
    EXPECT_EQ(c.rgb(25, 40), kBlue); // 270
    // This point lies at 45 degrees, between two ticks, so it must stay clear.
    EXPECT_NE(c.rgb(36, 14), kBlue);
}

TEST(Scale, RoundPointerTurnsClockwiseFromItsStartAngle) {
    ScaleAttr a = zektest::Scale(CZEKViewScale::kRound, {25, 25, 20, 10, 0});
    a.style = 0;
    a.hidesc = 1;
    auto s = MakeScale(a);
    s->SetScaleParam(3, 0); // start 90, clockwise
    s->SetScaleParam(4, 100);
    s->SetScaleParam(5, 0);
    // The value 50 of the range 0 to 100 is half a turn: 180 degrees clockwise from 90 gives -90,
    // straight down, and not 0 to the right.
    s->SetScaleParam(6, 50);
    Canvas c(50, 50);
    const RECT t{0, 0, 50, 50};
    s->Draw(c.dc(), &t, 1);
    EXPECT_EQ(c.rgb(25, 35), kRed); // -90: straight down
    EXPECT_NE(c.rgb(35, 25), kRed);
}

TEST(Scale, ReversedArcRunsFromItsEnd) {
    ScaleAttr a = zektest::Scale(CZEKViewScale::kArc, {25, 25, 20, 10, 0, 0, 180});
    a.hidesc = 1;
    auto s = MakeScale(a);
    s->SetBgColor(kGreen);
    // Parameter 3 set to 8 makes the values run from the arc's end angle, 180, back to its start,
    // 0.
    s->SetScaleParam(3, 8);
    s->SetScaleParam(4, 10);
    s->SetScaleParam(5, 0);
    const RECT t{0, 0, 50, 50};
    s->SetScaleParam(6, 10);
    Canvas full(50, 50);
    s->Draw(full.dc(), &t, 1);
    EXPECT_EQ(full.rgb(35, 25), kRed);   // pointer at 0
    EXPECT_EQ(full.rgb(25, 18), kGreen); // the whole upper half filled
    // The value 0 now puts the pointer at 180, on the left, and leaves the upper half unfilled.
    s->SetScaleParam(6, 0);
    Canvas none(50, 50);
    s->Draw(none.dc(), &t, 1);
    EXPECT_EQ(none.rgb(15, 25), kRed); // pointer at 180
    EXPECT_NE(none.rgb(25, 18), kGreen);
}

TEST(Scale, TurnsChangeWhereARulerStands) {
    auto s = MakeScale(zektest::Scale(CZEKViewScale::kVrtLeft, {0, 0, 10, 40}));
    const POINT centre{25, 25};
    EXPECT_EQ(s->Rotate(&centre, 90), 1);
    ScaleAttr b;
    s->GetAttr(&b);
    EXPECT_EQ(b.sctype, CZEKViewScale::kHorizDn);
    // Rotating by 0 after the 90-degree turn restores kVrtLeft and crd 10 and 40 as first given.
    EXPECT_EQ(s->Rotate(&centre, 0), 1);
    s->GetAttr(&b);
    EXPECT_EQ(b.sctype, CZEKViewScale::kVrtLeft);
    EXPECT_EQ(b.crd[2], 10);
    EXPECT_EQ(b.crd[3], 40);
}

TEST(Scale, UnknownLayoutDoesNotDraw) {
    auto s = MakeScale(zektest::Scale(7, {0, 0, 10, 10}));
    Canvas c(50, 50);
    const RECT t{0, 0, 50, 50};
    const POINT centre{25, 25};
    // A layout of 7 is not known: drawing, rotating and moving all return 0.
    EXPECT_EQ(s->Draw(c.dc(), &t, 1), 0);
    EXPECT_EQ(s->Rotate(&centre, 90), 0);
    EXPECT_EQ(s->OffsetX(1), 0);
}

TEST(Scale, ParamsSupported) {
    // The supported set depends on the record: layout 1 and a type-4 dial with hidesc 1 and style
    // 0 report different masks.
    EXPECT_EQ(MakeScale(zektest::Scale(1, {0, 0, 10, 10}))->GetParamsSupported(), 0xF6u);
    ScaleAttr dial = zektest::Scale(4, {25, 25, 20, 10, 0}, 0);
    dial.hidesc = 1;
    dial.style = 0;
    EXPECT_EQ(MakeScale(dial)->GetParamsSupported(), 0x22068u);
}

TEST(Scale, AHugeTickRangeStaysBounded) {
    ScaleAttr a = zektest::Scale(CZEKViewScale::kHorizUp, {0, 0, 50, 50});
    // The range spans 100000000 ticks; the test only asks that Draw finishes and returns 1.
    a.min = 2000000000;
    a.max = 2100000000;
    auto s = MakeScale(a);
    Canvas c(50, 50);
    const RECT t{0, 0, 50, 50};
    EXPECT_EQ(s->Draw(c.dc(), &t, 1), 1);
}

// ---- meter
// -----------------------------------------------------------------------------------------------------

std::unique_ptr<CZEKViewMeter> MakeMeter(const MeterAttr& a) {
    auto m = std::make_unique<CZEKViewMeter>(50, 50);
    // Every meter built here must have its record accepted.
    EXPECT_EQ(m->SetAttr(&a, sizeof a), 1);
    return m;
}

DWORD Get(const CZEKViewMeter& m, DWORD index) {
    DWORD v = 0;
    // The meter's table is read with 0 as the first argument; a failed read fails the test and
    // returns 0.
    EXPECT_EQ(m.GetScaleParam(0, index, &v), 1);
    return v;
}

TEST(Meter, RefusesRecordsWithABadRange) {
    CZEKViewMeter m(50, 50);
    MeterAttr a = zektest::Meter(0, {0, 0, 10, 10});
    a.imin = 5;
    a.imax = 4;
    // A record whose imax lies below imin is refused, and so is imin 0 even with imax above it.
    EXPECT_EQ(m.SetAttr(&a, sizeof a), 0);
    a.imin = 0;
    a.imax = 4;
    EXPECT_EQ(m.SetAttr(&a, sizeof a), 0);
    a = zektest::Meter(0, {0, 0, 10, 10});
    a.size = 67;
    // SetAttr looks at the record's own size field: with the same length passed, 67 is refused and
    // 72 accepted.
    EXPECT_EQ(m.SetAttr(&a, sizeof a), 0);
    a.size = 72;
    EXPECT_EQ(m.SetAttr(&a, sizeof a), 1);
}

TEST(Meter, FreshBarReportsItsParams) {
    EXPECT_EQ(MakeMeter(zektest::Meter(0, {0, 0, 10, 10}))->GetParamsSupported(),
              0x500u | 0x14u | 0x800u | 0x60u | 0x2000u);
}

TEST(Meter, ScaleParameterTable) {
    MeterAttr a = zektest::Meter(4, {25, 25, 20, 0, 0, 50, 50});
    a.usc = 0;
    auto m = MakeMeter(a);
    // Entry 2 refuses 0 and keeps its default of 10, then takes 3.
    EXPECT_EQ(m->SetScaleParam(0, 2, 0), 0);
    EXPECT_EQ(Get(*m, 2), 10u);
    EXPECT_EQ(m->SetScaleParam(0, 2, 3), 1);
    EXPECT_EQ(Get(*m, 2), 3u);
    EXPECT_EQ(m->SetScaleParam(0, 8, 1), 0); // no scale in the record
    EXPECT_EQ(Get(*m, 8), 0u);
    // Entry 3 can be neither set nor read.
    EXPECT_EQ(m->SetScaleParam(0, 3, 1), 0);
    DWORD v;
    EXPECT_EQ(m->GetScaleParam(0, 3, &v), 0);
    EXPECT_EQ(m->SetScaleParam(0, 15, 1), 1);
    // After entry 15 takes 1, a second set is refused whether it repeats 1 or asks for 2.
    EXPECT_EQ(m->SetScaleParam(0, 15, 1), 0);
    EXPECT_EQ(m->SetScaleParam(0, 15, 2), 0);
    EXPECT_EQ(m->SetScaleParam(0, 22, 1), 0); // stored for the next meter built
    EXPECT_EQ(Get(*m, 22), 1u);
    EXPECT_EQ(m->SetScaleParam(0, 26, 30), 1);
    // Entry 26 holds a float: the integer 30 reads back as the bits of 30.0f, 0x41F00000.
    EXPECT_EQ(Get(*m, 26), 0x41F00000u);
    EXPECT_EQ(Get(*m, 13), 10u);
    EXPECT_EQ(Get(*m, 14), 5u);
    EXPECT_EQ(Get(*m, 21), 0xAAAAAAu);
}

TEST(Meter, ValueAndPointerValuesInBothForms) {
    auto m = MakeMeter(zektest::Meter(10, {25, 25, 20, 0, 0, 50, 50}));
    EXPECT_EQ(m->SetScaleParam(0, 6, 40), 1);
    // Entry 6 keeps a separate value under first arguments 0, 32 and 5 (the float form), while 33
    // is refused.
    EXPECT_EQ(m->SetScaleParam(32, 6, 7), 1);
    EXPECT_EQ(m->SetScaleParam(33, 6, 7), 0);
    EXPECT_EQ(m->SetScaleParamf(5, 6, 1.5f), 1);
    DWORD v = 0;
    m->GetScaleParam(32, 6, &v);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(Get(*m, 6), 40u);
    float f = 0;
    m->GetScaleParamf(5, 6, &f);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(m->SetScaleParamf(0, 24, 2.25f), 1);
    m->GetScaleParamf(0, 24, &f);
    EXPECT_EQ(f, 2.25f);
    // Entry 7 cannot be set in float form.
    EXPECT_EQ(m->SetScaleParamf(0, 7, 1.0f), 0);
}

TEST(Meter, GeometryByFamily) {
    const RECT t{0, 0, 100, 100};
    CZEKViewMeter::Geometry g;
    EXPECT_TRUE(MakeMeter(zektest::Meter(0, {10, 10, 20, 20}))->GetGeometry(t, g));
    // The view is 50 by 50 and the target 100 by 100, so coordinates double: left 10 becomes 20
    // and bottom 20 becomes 40.
    EXPECT_EQ(g.rect.left, 20);
    EXPECT_EQ(g.rect.bottom, 40);
    EXPECT_TRUE(MakeMeter(zektest::Meter(4, {25, 25, 20, 0, 0, 50, 50}))->GetGeometry(t, g));
    // The dial's centre (25,25) doubles to (50,50).
    EXPECT_EQ(g.cx, 50);
    EXPECT_EQ(g.cy, 50);
    EXPECT_EQ(g.radius, 45u);
    EXPECT_EQ(g.rect.right, 100);
    EXPECT_TRUE(MakeMeter(zektest::Meter(5, {25, 25, 20, 5, 5, 45, 45, 90, 270}))->GetGeometry(t, g));
    EXPECT_EQ(g.cx, 50);
    EXPECT_EQ(g.cy, 50);
    EXPECT_EQ(g.radius, 45u);
    // Start and end point with the same x: no dial.
    EXPECT_TRUE(MakeMeter(zektest::Meter(5, {25, 25, 20, 5, 5, 45, 45, 0, 360}))->GetGeometry(t, g));
    EXPECT_EQ(g.radius, 0u);
    EXPECT_EQ(g.cx, 0);
    // Type 11 has no geometry, so GetGeometry returns false.
    EXPECT_FALSE(MakeMeter(zektest::Meter(11, {0, 0, 10, 10}))->GetGeometry(t, g));
}

TEST(Meter, FaceIsPaintedOnFullRedrawsWithTheMeterBackground) {
    auto m = MakeMeter(zektest::Meter(0, {0, 0, 50, 50}));
    auto* face = new CZEKViewRect(50, 50);
    ShapeAttr box = zektest::Shape({10, 10, 40, 40}, 1);
    box.dr = 1;
    box.fg = kRed;
    face->SetAttr(&box, sizeof box);
    face->SetParent(m.get());
    m->SetScaleParam(0, 7, kGreen);
    // An empty value range: the bar paints no fill (in the same background colour) over its face.
    m->SetScaleParam(0, 4, 0);
    const RECT t{0, 0, 50, 50};
    Canvas update(50, 50);
    // A draw with its last argument 0 leaves the face unpainted, so no green shows at (20,20)
    // inside it.
    EXPECT_EQ(m->Draw(update.dc(), &t, 0), 1);
    EXPECT_NE(update.rgb(20, 20), kGreen);
    Canvas full(50, 50);
    EXPECT_EQ(m->Draw(full.dc(), &t, 1), 1);
    // Drawn without draft: hatch 0 shows the background colour, the meter's.
    EXPECT_EQ(full.rgb(20, 20), kGreen);
    EXPECT_EQ(face->GetDraft(), 0);
}

TEST(Meter, BarClipRegionIsTheUnionOfTheFaceShapes) {
    auto m = MakeMeter(zektest::Meter(0, {0, 0, 50, 50}));
    auto* group = new CZEKViewGroup(50, 50);
    group->SetParent(m.get());
    // The faces sit one level down, inside a group, so the region is gathered through nested
    // children.
    for (const ShapeAttr& a : {zektest::Shape({10, 10, 20, 20}, 1), zektest::Shape({30, 25, 45, 40}, 1)}) {
        auto* face = new CZEKViewRect(50, 50);
        face->SetAttr(&a, sizeof a);
        face->SetParent(group);
    }
    const RECT t{0, 0, 50, 50};
    m->BuildClipRegion(true, t);
    ASSERT_NE(m->GetClipRegion(), nullptr);
    RECT box;
    EXPECT_EQ(GetRgnBox(m->GetClipRegion(), &box), COMPLEXREGION);
    // The box runs from (11,11) to (44,39), one pixel inside the outer corners (10,10) and (45,40)
    // of the two rectangles.
    EXPECT_EQ(box.left, 11);
    EXPECT_EQ(box.top, 11);
    EXPECT_EQ(box.right, 44);
    EXPECT_EQ(box.bottom, 39);
    EXPECT_TRUE(PtInRegion(m->GetClipRegion(), 15, 15));
    // The point (25,15) lies between the two faces, so the region is two separate parts, as
    // COMPLEXREGION says.
    EXPECT_FALSE(PtInRegion(m->GetClipRegion(), 25, 15));
    // A dial has none.
    auto dial = MakeMeter(zektest::Meter(5, {25, 25, 20, 5, 5, 45, 45, 90, 270}));
    dial->BuildClipRegion(true, t);
    // A type-5 dial builds no clip region, so the pointer stays null.
    EXPECT_EQ(dial->GetClipRegion(), nullptr);
}

TEST(Meter, RedrawAlwaysPaintsTheFaceOnEveryDraw) {
    MeterAttr a = zektest::Meter(4, {25, 25, 20, 0, 0, 50, 50});
    // kRedrawAlways makes even a draw with its last argument 0 paint the face.
    a.flag = CZEKViewMeter::kRedrawAlways;
    auto m = MakeMeter(a);
    auto* face = new CZEKViewEllipse(50, 50);
    const ShapeAttr disc = zektest::Shape({10, 10, 40, 40}, 1);
    face->SetAttr(&disc, sizeof disc);
    face->SetParent(m.get());
    m->SetScaleParam(0, 7, kBlue);
    Canvas c(50, 50);
    const RECT t{0, 0, 50, 50};
    const size_t live = zektest::LiveGdiObjects();
    EXPECT_EQ(m->Draw(c.dc(), &t, 0), 1);
    EXPECT_EQ(c.rgb(25, 25), kBlue);
    // The number of live GDI objects is the same before and after the draw, so the draw releases
    // each object it makes.
    EXPECT_EQ(zektest::LiveGdiObjects(), live);
}

} // namespace

// Mapping element rectangles into the target rectangle by anchor mode, the pressed shift, the clamps that
// keep geometry inside the reference area, and the 3D border.
#include "canvas.h"
#include "views/viewgeom.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

struct AnchorCase {
    DWORD flag;
    RECT expected;
};

// Target {0, 0, 200, 100}, reference 50 x 50, element {10, 10, 20, 20}.
class AnchorModes : public testing::TestWithParam<AnchorCase> {};

// Each case maps the same element from a 50 x 50 reference into a 200 x 100 target and must return
// 1. Scaled (flag 0) multiplies x by 4 and y by 2, so {10, 10, 20, 20} becomes {40, 20, 80, 40}.
// Keeping all margins holds 10 left and top and 30 right and bottom, giving {10, 10, 170, 70}.
TEST_P(AnchorModes, MapTheElementByTheFlagWord) {
    const RECT target{0, 0, 200, 100};
    const RECT elem{10, 10, 20, 20};
    // Filled with -1 so that a call which never writes the result fails the comparison.
    RECT out{-1, -1, -1, -1};
    EXPECT_EQ(MapElemRect(&target, 50, 50, &elem, &out, GetParam().flag), 1);
    EXPECT_EQ(out, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, AnchorModes,
    testing::Values(AnchorCase{0, {40, 20, 80, 40}},                // scaled
                    AnchorCase{0x1000, {10, 10, 170, 70}},          // keep all margins
                    AnchorCase{0x8000, {10, 10, 50, 70}},           // keep left
                    AnchorCase{0x8000 | 0x20000, {10, 10, 70, 70}}, // keep left, aspect ratio
                    AnchorCase{0x8000 | 0x100000 | 0x400000, {10, 20, 20, 30}},
                    AnchorCase{0x8000 | 0x800000, {10, 10, 170, 70}},   // keep left, keep far border
                    AnchorCase{0x9000, {40, 20, 80, 40}},               // two mode bits: scaled
                    AnchorCase{0x40000, {130, 10, 170, 70}},            // keep right
                    AnchorCase{0x40000 | 0x400000, {160, 10, 170, 70}}, // keep right, keep length
                    AnchorCase{0x10000, {10, 10, 170, 30}},             // keep top
                    AnchorCase{0x10000 | 0x200000, {40, 10, 80, 30}},   // keep top, lengths as drawn
                    AnchorCase{0x80000, {10, 50, 170, 70}},             // keep bottom
                    AnchorCase{0x80000 | 0x20000, {10, 0, 170, 70}}),   // keep bottom, aspect ratio, clipped
    [](const testing::TestParamInfo<AnchorCase>& info) {
        // 24 bytes hold "flag_0x", eight hex digits of a 32-bit flag and the terminator.
        char name[24];
        std::snprintf(name, sizeof name, "flag_0x%x", static_cast<unsigned>(info.param.flag));
        return std::string(name);
    });

// The margins of {40, 40, 60, 60} in a 50 x 50 reference are 40, 40, -10 and -10. In a 100 x 100
// target they would reach 110, so right and bottom are cut back to the target's 100.
TEST(MapElemRect, ClipsToTheTarget) {
    const RECT target{0, 0, 100, 100};
    const RECT elem{40, 40, 60, 60};
    RECT out;
    EXPECT_EQ(MapElemRect(&target, 50, 50, &elem, &out, 0x1000), 1);
    EXPECT_EQ(out, (RECT{40, 40, 100, 100}));
}

// An empty element, an empty target or a reference size of zero or below gives 0 and a zeroed
// result. An element that maps wholly outside the target still gives 1, but with an empty
// rectangle: scaled by 2, {60, 60, 70, 70} lands at 120 and beyond.
TEST(MapElemRect, RefusesUnusableInputAndEmptiesAResultOutsideTheTarget) {
    const RECT target{0, 0, 100, 100};
    const RECT elem{10, 10, 20, 20};
    const RECT empty{10, 10, 10, 20};
    const RECT outside{60, 60, 70, 70};
    RECT out{1, 2, 3, 4};
    EXPECT_EQ(MapElemRect(&target, 50, 50, &empty, &out, 0), 0);
    EXPECT_EQ(out, (RECT{0, 0, 0, 0}));
    out = RECT{1, 2, 3, 4};
    EXPECT_EQ(MapElemRect(&empty, 50, 50, &elem, &out, 0), 0);
    EXPECT_EQ(out, (RECT{0, 0, 0, 0}));
    EXPECT_EQ(MapElemRect(&target, 0, 50, &elem, &out, 0), 0);
    EXPECT_EQ(MapElemRect(&target, 50, -1, &elem, &out, 0), 0);
    out = RECT{1, 2, 3, 4};
    EXPECT_EQ(MapElemRect(&target, 50, 50, &outside, &out, 0), 1);
    EXPECT_EQ(out, (RECT{0, 0, 0, 0}));
}

// The element spans the full coordinate limit in a 1 x 1 reference. The expected result is exactly
// the target: the mapped rectangle clipped to it, not a wrapped value.
TEST(MapElemRect, HugeCoordinatesDoNotOverflow) {
    const RECT target{0, 0, 32767, 32767};
    const RECT elem{-zek::kCoordLimit, -zek::kCoordLimit, zek::kCoordLimit, zek::kCoordLimit};
    RECT out;
    EXPECT_EQ(MapElemRect(&target, 1, 1, &elem, &out, 0x8000 | 0x20000), 1);
    EXPECT_EQ(out, target);
}

// The shift is 2 right and down. A coordinate whose shifted value would pass the target's far edge
// of 100 is left as it was rather than clamped: 98 becomes 100, but 99 stays 99.
TEST(PressedShift, MovesRightAndDownInsideTheTarget) {
    const RECT target{0, 0, 100, 100};
    RECT r{10, 10, 99, 50};
    zek::ShiftRect(r, target);
    EXPECT_EQ(r, (RECT{12, 12, 99, 52}));
    struct {
        POINT in, out;
    } cases[] = {{{99, 50}, {99, 52}}, {{10, 98}, {12, 100}}, {{10, 99}, {12, 99}}};
    for (auto c : cases) {
        zek::ShiftPoint(c.in, target);
        EXPECT_EQ(c.in.x, c.out.x);
        EXPECT_EQ(c.in.y, c.out.y);
    }
}

TEST(Clamps, KeepGeometryInsideTheReferenceArea) {
    struct {
        RECT in, out;
    } rects[] = {{{40, 10, 60, 20}, {30, 10, 50, 20}},
                 {{-5, 0, 10, 10}, {0, 0, 15, 10}},
                 {{-10, 0, 70, 10}, {0, 0, 50, 10}},
                 {{0, 45, 10, 55}, {0, 40, 10, 50}}};
    for (auto c : rects) {
        zek::ClampRect(c.in, 50, 50);
        EXPECT_EQ(c.in, c.out);
    }
    LONG x = 5, y = 5;
    zek::ClampCircle(x, y, 10, 50, 50);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 10);
    x = 48;
    y = 25;
    zek::ClampCircle(x, y, 10, 50, 50);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 25);
}

// The light and dark colours meet along the anti-diagonal. The top-right and bottom-left corner
// pixels go to the dark side, and a width of 2 adds a second, shorter staircase inside the first.
TEST(Draw3DBorder, PaintsLightTopLeftAndDarkBottomRight) {
    const COLORREF white = 0xFFFFFF;
    const COLORREF black = 0;
    zektest::Canvas one(4, 4);
    const RECT r{0, 0, 4, 4};
    EXPECT_EQ(Draw3DBorder(one.dc(), &r, white, black, &r, 1), 1);
    EXPECT_EQ(one.picture(white), "###.\n"
                                  "#...\n"
                                  "#...\n"
                                  "....\n");
    EXPECT_EQ(one.picture(black), "...#\n"
                                  "...#\n"
                                  "...#\n"
                                  "####\n");
    zektest::Canvas two(4, 4);
    EXPECT_EQ(Draw3DBorder(two.dc(), &r, white, black, &r, 2), 1);
    EXPECT_EQ(two.picture(white), "###.\n"
                                  "##..\n"
                                  "#...\n"
                                  "....\n");
    EXPECT_EQ(two.picture(black), "...#\n"
                                  "..##\n"
                                  ".###\n"
                                  "####\n");
}

// An empty rectangle, or one that misses the clip rectangle, returns 0 and leaves every pixel
// unchanged.
TEST(Draw3DBorder, DrawsNothingForAnEmptyRectangleOrOneOutsideTheClip) {
    zektest::Canvas c(8, 8);
    const std::vector<uint32_t> before = c.pixels();
    const RECT empty{2, 2, 2, 6};
    const RECT r{0, 0, 4, 4};
    const RECT clip{4, 4, 8, 8};
    EXPECT_EQ(Draw3DBorder(c.dc(), &empty, 0xFFFFFF, 0, &r, 1), 0);
    EXPECT_EQ(Draw3DBorder(c.dc(), &r, 0xFFFFFF, 0, &clip, 1), 0);
    EXPECT_EQ(c.pixels(), before);
}

// After drawing, the current position, the selected pen and the count of live GDI objects must all
// match what they were before the call.
TEST(Draw3DBorder, LeavesTheDeviceContextAsItFoundIt) {
    zektest::Canvas c(8, 8);
    MoveToEx(c.dc(), 5, 6, nullptr);
    HGDIOBJ pen = GetCurrentObject(c.dc(), OBJ_PEN);
    const size_t live = zektest::LiveGdiObjects();
    const RECT r{1, 1, 7, 7};
    Draw3DBorder(c.dc(), &r, 0xFFFFFF, 0, &r, 3);
    POINT p;
    GetCurrentPositionEx(c.dc(), &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), pen);
    EXPECT_EQ(zektest::LiveGdiObjects(), live);
}

} // namespace

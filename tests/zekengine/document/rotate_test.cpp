// Turning points and rectangles by quarter turns.
#include "document/rotate.h"

#include <gtest/gtest.h>

namespace {

// Turned builds a rotator for one call and returns the turned copy of p.
POINT Turned(POINT centre, int degrees, POINT p) {
    CZEKRotate(centre, degrees).RotatePoint(p);
    return p;
}

bool Same(POINT a, POINT b) {
    return a.x == b.x && a.y == b.y;
}

// At 90 degrees an offset (dx, dy) becomes (dy, -dx): (53, 50) about (50, 50) goes to (50, 47).
// Angles are reduced into 0..359, so -90 and -450 act as 270 and 450 acts as 90.
TEST(Rotate, QuarterTurnsOfPoints) {
    const struct {
        POINT centre;
        int degrees;
        POINT from, to;
    } cases[] = {
        {{50, 50}, 90, {53, 50}, {50, 47}},   {{50, 50}, 90, {50, 40}, {40, 50}},
        {{50, 50}, 180, {53, 50}, {47, 50}},  {{50, 50}, 270, {53, 50}, {50, 53}},
        {{10, 20}, 90, {15, 20}, {10, 15}},   {{10, 20}, 90, {10, 30}, {20, 20}},
        {{50, 50}, -90, {53, 50}, {50, 53}},  {{50, 50}, 450, {53, 50}, {50, 47}},
        {{50, 50}, -450, {53, 50}, {50, 53}}, {{50, 50}, 0, {53, 51}, {53, 51}},
        {{50, 50}, 360, {53, 51}, {53, 51}},  {{50, 50}, -360, {53, 51}, {53, 51}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Same(Turned(c.centre, c.degrees, c.from), c.to)) << c.degrees;
    }
    EXPECT_EQ(CZEKRotate({0, 0}, -90).GetAngle(), 270);
    EXPECT_EQ(CZEKRotate({0, 0}, 450).GetAngle(), 90);
    EXPECT_EQ(CZEKRotate({0, 0}, -450).GetAngle(), 270);
    EXPECT_EQ(CZEKRotate().GetAngle(), 0);
}

// Four quarter turns about any centre bring each point back exactly, and RotatePoints turns both
// points in one call.
TEST(Rotate, FourQuarterTurnsComeBack) {
    CZEKRotate turn({7, -3}, 90);
    POINT p = {123, -45}, q = {-8, 9};
    for (int i = 0; i < 4; ++i) {
        turn.RotatePoints(p, q);
    }
    EXPECT_TRUE(Same(p, {123, -45}));
    EXPECT_TRUE(Same(q, {-8, 9}));
}

// RotateRect turns the corners and keeps left ≤ right and top ≤ bottom. About (50, 50) at 90
// degrees, (0, 0) goes to (0, 100) and (10, 5) goes to (5, 90), which gives {0, 90, 5, 100}.
TEST(Rotate, RectanglesStayInOrder) {
    RECT r = {0, 0, 10, 5};
    CZEKRotate({50, 50}, 90).RotateRect(r);
    EXPECT_TRUE(r.left == 0 && r.top == 90 && r.right == 5 && r.bottom == 100);
    r = RECT{0, 0, 10, 5};
    CZEKRotate({50, 50}, 180).RotateRect(r);
    EXPECT_TRUE(r.left == 90 && r.top == 95 && r.right == 100 && r.bottom == 100);
}

TEST(Rotate, OtherAnglesTurnInPolarForm) {
    // At 45 degrees, (10, 0) goes to about (7.07, -7.07), which comes back as whole units (7, -7).
    EXPECT_TRUE(Same(Turned({0, 0}, 45, {10, 0}), {7, -7}));
    // Far outside any drawing the result has no meaning, but it is computed without undefined behaviour.
    Turned({0, 0}, 90, {2147483647, -2147483647 - 1});
    Turned({0, 0}, 30, {2147483647, -2147483647 - 1});
}

} // namespace

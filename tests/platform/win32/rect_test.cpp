// The USER32 rectangle helpers, against the results Windows documents for them.
#include "win32/winapi.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

RECT R(LONG l, LONG t, LONG r, LONG b) {
    return RECT{l, t, r, b};
}

bool same(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != FALSE;
}

TEST(RectHelpers, SetAndEmpty) {
    RECT r;
    EXPECT_TRUE(SetRect(&r, 1, 2, 3, 4));
    EXPECT_TRUE(same(r, R(1, 2, 3, 4)));
    EXPECT_FALSE(IsRectEmpty(&r));
    EXPECT_TRUE(SetRectEmpty(&r));
    EXPECT_TRUE(same(r, R(0, 0, 0, 0)));
    EXPECT_TRUE(IsRectEmpty(&r));
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
    EXPECT_TRUE(IsRectEmpty(nullptr));
    // Inverted and zero-width rectangles are empty.
    const RECT inverted = R(5, 5, 1, 9);
    const RECT flat = R(0, 3, 10, 3);
    EXPECT_TRUE(IsRectEmpty(&inverted));
    EXPECT_TRUE(IsRectEmpty(&flat));
    EXPECT_FALSE(EqualRect(&r, nullptr));
}

TEST(RectHelpers, Intersect) {
    struct Case {
        RECT a, b, expected;
        BOOL result;
    } cases[] = {
        {R(0, 0, 10, 10), R(5, 5, 15, 15), R(5, 5, 10, 10), TRUE},
        {R(0, 0, 10, 10), R(10, 0, 20, 10), R(0, 0, 0, 0), FALSE}, // touching edges share no pixel
        {R(0, 0, 10, 10), R(2, 2, 2, 8), R(0, 0, 0, 0), FALSE},    // empty operand
        {R(-5, -5, 5, 5), R(-10, 0, 0, 10), R(-5, 0, 0, 5), TRUE},
    };
    for (const Case& c : cases) {
        RECT out = R(9, 9, 9, 9);
        EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), c.result);
        EXPECT_TRUE(same(out, c.expected));
    }
    RECT out;
    EXPECT_FALSE(IntersectRect(&out, nullptr, &cases[0].a));
}

TEST(RectHelpers, Union) {
    const RECT a = R(0, 0, 10, 10);
    const RECT b = R(20, 5, 30, 8);
    const RECT empty = R(50, 50, 50, 60);
    RECT out;
    EXPECT_TRUE(UnionRect(&out, &a, &b));
    EXPECT_TRUE(same(out, R(0, 0, 30, 10)));
    // An empty rectangle adds nothing, wherever it lies.
    EXPECT_TRUE(UnionRect(&out, &empty, &b));
    EXPECT_TRUE(same(out, b));
    EXPECT_FALSE(UnionRect(&out, &empty, &empty));
    EXPECT_TRUE(same(out, R(0, 0, 0, 0)));
}

TEST(RectHelpers, InflateOffsetAndPoint) {
    RECT r = R(10, 10, 20, 20);
    EXPECT_TRUE(InflateRect(&r, 2, -3));
    EXPECT_TRUE(same(r, R(8, 13, 22, 17)));
    EXPECT_TRUE(OffsetRect(&r, -8, 1));
    EXPECT_TRUE(same(r, R(0, 14, 14, 18)));
    EXPECT_TRUE(PtInRect(&r, POINT{0, 14}));
    EXPECT_FALSE(PtInRect(&r, POINT{14, 14})); // the right edge lies outside
    EXPECT_FALSE(PtInRect(&r, POINT{0, 18}));  // so does the bottom edge
    // Extreme values wrap as 32-bit arithmetic does instead of trapping.
    RECT huge = R(INT_MIN, 0, INT_MAX, 1);
    EXPECT_TRUE(InflateRect(&huge, INT_MIN, 0));
    EXPECT_FALSE(InflateRect(nullptr, 1, 1));
}

} // namespace

// Keyword tables, the cosine table and the geometry helpers.
#include "document/geometry.h"
#include "document/keywords.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Lookups are case-sensitive: the scale-type table finds "Arc" but not "arc", while the element
// table lists "arc" itself. A null keyword gives -1, and an id a table does not hold gives a null
// keyword.
TEST(Keywords, LookupsInBothDirections) {
    EXPECT_EQ(FindIdByKeyword(g_ScaleTypeKeywords, "Arc"), 5);
    EXPECT_EQ(FindIdByKeyword(g_ScaleTypeKeywords, "arc"), -1);
    EXPECT_EQ(FindIdByKeyword(g_ElemKeywords, "arc"), 6);
    EXPECT_EQ(FindIdByKeyword(g_MeterTypeKeywords, "roundUpgrade"), 8);
    EXPECT_EQ(FindIdByKeyword(g_ElemKeywords, nullptr), -1);
    EXPECT_EQ(FindKeywordById(g_ElemKeywords, 22), nullptr);
    EXPECT_STREQ(FindKeywordById(g_ElemKeywords, 12), "path");
    EXPECT_STREQ(FindKeywordById(g_AttrKeywords, ATTR_LST_ROTATE), "lst_rotate");
    EXPECT_STREQ(FindKeywordById(g_AttrKeywords, ATTR_IMAX), "imax");
    EXPECT_STREQ(FindKeywordById(g_KeepFlagKeywords, 0x80000), "Keep bottom");
    EXPECT_STREQ(FindKeywordById(g_GraphFlagKeywords, 0), "As ZEK");
}

// Row i of the table from its definition: cos(i) to 6 decimals, the step to 7 significant digits.
double Rounded(double value, const char* format) {
    // The value is printed with the given format and then parsed back, so the expected number has
    // the same rounding as the table's literals. For example, cos(45°) with "%.6f" becomes
    // 0.707107.
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return std::strtod(buf, nullptr);
}

TEST(Geometry, CosineTableRows) {
    const double kRad = 3.14159265358979323846 / 180.0;
    for (int i = 0; i <= 90; ++i) {
        const double value = Rounded(std::cos(i * kRad), "%.6f");
        // Row 90 has no next row, so its step repeats row 89's difference, cos(90°) - cos(89°).
        // That is why rows 89 and 90 both expect -0.01745241 as their step.
        const int stepRow = i < 90 ? i : 89;
        const double step = Rounded(std::cos((stepRow + 1) * kRad) - std::cos(stepRow * kRad), "%.7g");
        // A value that rounds to zero is expected as plain 0.0, whatever sign rounding gave it.
        EXPECT_DOUBLE_EQ(g_CosTable[i][0], value == 0.0 ? 0.0 : value) << i;
        EXPECT_DOUBLE_EQ(g_CosTable[i][1], step) << i;
    }
    // These checks use exact equality, so the stored literals must be exactly these decimal forms,
    // not just close to them.
    EXPECT_EQ(g_CosTable[0][1], -0.0001523048);
    EXPECT_EQ(g_CosTable[45][0], 0.707107);
    EXPECT_EQ(g_CosTable[45][1], -0.01244841);
    EXPECT_EQ(g_CosTable[90][1], -0.01745241);
}

// Whole degrees give exact table values, and negative angles and angles past 90 map back into the
// table: -60, 60 and 300 all give 0.5, and 120 gives -0.5.
TEST(Geometry, CosineAndSine) {
    EXPECT_EQ(CosDeg(0), 1.0);
    EXPECT_EQ(CosDeg(90), 0.0);
    EXPECT_EQ(CosDeg(180), -1.0);
    EXPECT_EQ(CosDeg(60), 0.5);
    EXPECT_EQ(CosDeg(-60), 0.5);
    // Between whole degrees the cosine is interpolated linearly: 30.5 gives row 30's value plus
    // half of row 30's step.
    EXPECT_EQ(CosDeg(30.5f), g_CosTable[30][0] + 0.5 * g_CosTable[30][1]);
    EXPECT_EQ(CosDeg(120), -0.5);
    EXPECT_EQ(CosDeg(300), 0.5);
    EXPECT_EQ(SinDeg(90), 1.0);
    EXPECT_EQ(SinDeg(0), 0.0);
    EXPECT_EQ(SinDeg(270), -1.0);
    EXPECT_EQ(SinDeg(-30), -0.5);
    // SinDeg(30.5) is expected to equal row 60's value less half of row 60's step, that is,
    // cos(59.5°) taken back from row 60.
    EXPECT_EQ(SinDeg(30.5f), g_CosTable[60][0] - 0.5 * g_CosTable[60][1]);
    // Beyond the helpers' range the result has no meaning, but the table is never read outside its rows.
    for (float a : {40000.0f, -40000.0f, 1e20f, -1e20f, INFINITY, NAN}) {
        (void)CosDeg(a);
        (void)SinDeg(a);
    }
}

TEST(Geometry, IntersectLines) {
    const struct {
        POINT p1, p2, p3, p4;
        bool found;
        POINT meet;
    } cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {{5, 0}, {5, 10}, {0, 7}, {10, 7}, true, {5, 7}}, // vertical with horizontal
        {{0, 7}, {10, 7}, {5, 0}, {5, 10}, true, {5, 7}}, // horizontal with vertical
        {{0, 0}, {20, 20}, {0, 0}, {20, 21}, false, {}},  // slopes 1.0 and 1.05
        {{0, 0}, {0, 0}, {0, 2}, {2, 0}, false, {}},      // P1 = P2
        {{0, 0}, {0, 5}, {3, 0}, {3, 5}, false, {}},      // both vertical
        {{0, 0}, {5, 0}, {0, 3}, {5, 3}, false, {}},      // both horizontal
        {{1, 1}, {4, 5}, {1, 1}, {4, 5}, false, {}},      // the same line
        {{3, 0}, {3, 10}, {0, 0}, {10, 5}, true, {3, 1}}, // A vertical: y = 0 + 5 * 3 / 10
        {{0, 4}, {10, 4}, {0, 0}, {5, 10}, true, {2, 4}}, // A horizontal: x = 0 + 5 * 4 / 10
    };
    for (const auto& c : cases) {
        // The sentinel -99 shows whether the output point was written at all.
        POINT meet = {-99, -99};
        EXPECT_EQ(IntersectLines(&meet, c.p1, c.p2, c.p3, c.p4) != 0, c.found);
        if (c.found) {
            EXPECT_EQ(meet.x, c.meet.x);
            EXPECT_EQ(meet.y, c.meet.y);
        }
        if (!c.found) {
            EXPECT_EQ(meet.x, -99); // written only when found
        }
    }
}

// Endpoints at the int range limits must still be reported as meeting.
TEST(Geometry, IntersectLinesFarOutsideAnyDrawingStaysDefined) {
    POINT meet;
    EXPECT_TRUE(IntersectLines(&meet, {-2147483647, 0}, {2147483647, 1}, {0, -2147483647}, {1, 2147483647}));
    // A null output pointer is accepted, and the meeting is still reported through the return
    // value.
    EXPECT_TRUE(IntersectLines(nullptr, {0, 0}, {2, 2}, {0, 2}, {2, 0}));
}

TEST(Geometry, PointOnEllipse) {
    POINT p = PointOnEllipse(10, 20, 0.5);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 20);
    p = PointOnEllipse(10, 20, 0.0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, -20);
    p = PointOnEllipse(10, 20, 0.25);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 0);
}

} // namespace

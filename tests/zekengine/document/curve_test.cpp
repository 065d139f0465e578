// Bezier chains and smooth curves, as the drawing calls they make.
#include "document/curve.h"
#include "gdi/gdi_ext.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class Recorded : public ::testing::Test {
protected:
    Recorded() : m_pixels(64 * 64), m_dc(mavo::gdi::CreateBufferDC(m_pixels.data(), 64, 64, 64 * 4)) {}
    ~Recorded() override { DeleteDC(m_dc); }

    // The calls `draw` makes, one script line each.
    template <typename Draw>
    std::string Calls(Draw draw) {
        mavo::gdi::StartRecording();
        draw();
        return mavo::gdi::StopRecording();
    }

    std::vector<uint32_t> m_pixels;
    HDC m_dc;
};

// "LineTo x y" lines for the given x values at a fixed y.
std::string LinesTo(std::initializer_list<int> xs, int y) {
    std::string lines;
    for (int x : xs) {
        lines += "LineTo " + std::to_string(x) + " " + std::to_string(y) + "\n";
    }
    return lines;
}

TEST_F(Recorded, TwoPointsGiveOneSpanAlongTheChord) {
    // Both tangents are half the chord (5, 0): x(t) = -10t^3 + 15t^2 + 5t, truncated, at t = 0.1 .. 0.9.
    const POINT points[] = {{0, 0}, {10, 0}};
    MoveToEx(m_dc, 33, 44, nullptr);
    const std::string calls = Calls([&] { EXPECT_EQ(DrawCurve(m_dc, points, 2, 1.0f), 1); });
    EXPECT_EQ(calls, "MoveToEx 0 0\n" + LinesTo({0, 1, 2, 3, 5, 6, 7, 8, 9, 10}, 0) + "MoveToEx 33 44\n");
    POINT now = {};
    GetCurrentPositionEx(m_dc, &now);
    EXPECT_TRUE(now.x == 33 && now.y == 44);
}

TEST_F(Recorded, CollinearPointsStayOnTheirLine) {
    // First span: tangents 5 and 10, x = -5t^3 + 10t^2 + 5t; second span: tangents 10 and 5,
    // x = -5t^3 + 5t^2 + 10t + 10. A tension above 1 counts as 1. The weights are single precision: at
    // t = 0.3 those of the two end points add up to 0.99999998, so y = 7 * that truncates to 6.
    const POINT points[] = {{0, 7}, {10, 7}, {20, 7}};
    const std::string calls = Calls([&] { EXPECT_EQ(DrawCurve(m_dc, points, 3, 2.5f), 1); });
    EXPECT_EQ(calls, "MoveToEx 0 7\n" + LinesTo({0, 1}, 7) + LinesTo({2}, 6) +
                         LinesTo({3, 4, 5, 6, 7, 8, 10}, 7) + LinesTo({11, 12}, 7) + LinesTo({13}, 6) +
                         LinesTo({14, 15, 16, 17, 18, 19, 20}, 7) + "MoveToEx 0 0\n");
}

TEST_F(Recorded, CurveArgumentsThatDrawNothing) {
    const POINT one[] = {{1, 1}};
    const std::string calls = Calls([&] {
        EXPECT_EQ(DrawCurve(m_dc, one, 1, 1.0f), 0);
        EXPECT_EQ(DrawCurve(m_dc, one, 0, 1.0f), 0);
        EXPECT_EQ(DrawCurve(m_dc, nullptr, 5, 1.0f), 0);
        EXPECT_EQ(DrawCurve(nullptr, one, 2, 1.0f), 0);
        EXPECT_EQ(DrawBezier(m_dc, one, -2), 0);
    });
    EXPECT_EQ(calls, "");
}

TEST_F(Recorded, BezierChainsGoToPolyBezier) {
    const POINT points[] = {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {30, 10}, {30, 20}, {40, 20}};
    EXPECT_NE(DrawBezier(m_dc, points, 4), 0);
    EXPECT_NE(DrawBezier(m_dc, points, 7), 0);
    EXPECT_EQ(DrawBezier(m_dc, points, 5), 0);
    EXPECT_EQ(DrawBezier(m_dc, points, 3), 0);
    const std::string calls = Calls([&] { DrawBezier(m_dc, points, 4); });
    EXPECT_EQ(calls.rfind("PolyBezier", 0), 0u);
}

} // namespace

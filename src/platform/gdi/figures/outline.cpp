#include "gdi/figures/outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mavo::gdi {

namespace {

// Boxes up to this size get an outline point for every pixel; larger ones (only ever partly visible)
// are approximated.
constexpr int64_t max_traced = 1 << 16;

using Wide = __int128;

} // namespace

bool traceable(int64_t width, int64_t height) {
    return width <= max_traced && height <= max_traced;
}

// The walk starts at the right end of the middle row. While the curve is steep it steps one row outwards
// at a time and moves one column inwards when that point lies nearer the curve; then it steps one column
// inwards at a time and moves one row outwards when that lies nearer (ties go outwards). Nearness is the
// size of the implicit function, and the switch comes where the slope passes 1 between the rows. This is
// the rasterisation GDI's ellipses have, pixel for pixel.
//
// On narrow ellipses the column walk can reach the middle column before the top row; the rows left get
// the middle column, where a stricter walk would leave them out.
std::vector<QuarterStep> ellipse_quarter(int64_t w, int64_t h) {
    std::vector<QuarterStep> steps;
    const int64_t a = w - 1;
    const int64_t b = h - 1;
    const Wide aa = Wide{a} * a;
    const Wide bb = Wide{b} * b;
    auto f = [&](int64_t x, int64_t y) {
        const Wide v = bb * x * x + aa * y * y - aa * bb;
        return v < 0 ? -v : v;
    };
    const int64_t x_min = a % 2;
    int64_t x = a;
    int64_t y = b % 2;
    steps.push_back({x, y});
    while (y + 2 <= b) {
        const int64_t ny = y + 2;
        const int64_t nx = x - 2 >= x_min && f(x - 2, ny) <= f(x, ny) ? x - 2 : x;
        if (bb * nx < aa * (y + 1)) {
            break;
        }
        x = nx;
        y = ny;
        steps.push_back({x, y});
    }
    while (x - 2 >= x_min) {
        x -= 2;
        if (y + 2 <= b && f(x, y + 2) <= f(x, y)) {
            y += 2;
        }
        steps.push_back({x, y});
    }
    while (y + 2 <= b) {
        y += 2;
        steps.push_back({x, y});
    }
    return steps;
}

namespace {

// A quarter of a huge ellipse (only ever partly visible): points along it a few pixels apart.
std::vector<QuarterStep> approximate_quarter(int64_t w, int64_t h) {
    constexpr int count = 2048;
    const int64_t a = w - 1;
    const int64_t b = h - 1;
    auto with_parity = [](double v, int64_t parity) {
        return 2 * static_cast<int64_t>(std::llround((v - double(parity)) / 2)) + parity;
    };
    std::vector<QuarterStep> steps;
    for (int i = 0; i <= count; ++i) {
        const double t = std::numbers::pi / 2 * i / count;
        const QuarterStep s{with_parity(double(a) * std::cos(t), a % 2),
                            with_parity(double(b) * std::sin(t), b % 2)};
        if (steps.empty() || steps.back().x != s.x || steps.back().y != s.y) {
            steps.push_back(s);
        }
    }
    return steps;
}

} // namespace

// Zingl's rasterisation of an ellipse in its box: the error term holds the implicit function at the pixel
// diagonally ahead, and the walk steps one column inwards when twice the error reaches the column step's
// increment, one row outwards when it stays within the row step's (both can come at once). The increments
// grow by constant second differences. The walk ends when it would step past the middle column.
std::vector<QuarterStep> arc_quarter(int64_t w, int64_t h) {
    if (!traceable(w, h)) {
        return approximate_quarter(w, h);
    }
    std::vector<QuarterStep> steps;
    const int64_t a = w - 1;
    const int64_t b = h - 1;
    const Wide a_step = Wide{8} * a * a;
    const Wide b_step = Wide{8} * b * b;
    Wide dx = Wide{4} * b * b * (1 - a);
    Wide dy = Wide{4} * a * a * (1 + b % 2);
    Wide err = dx + dy + Wide{a} * a * (b % 2);
    int64_t x = a;
    int64_t y = h / 2;
    while (x >= w / 2) {
        steps.push_back({2 * x - a, 2 * y - b});
        const Wide e2 = 2 * err;
        if (e2 >= dx) {
            --x;
            dx += b_step;
            err += dx;
        }
        if (e2 <= dy) {
            ++y;
            dy += a_step;
            err += dy;
        }
    }
    return steps;
}

std::vector<QuarterStep> quarter_steps(int64_t w, int64_t h) {
    return traceable(w, h) ? ellipse_quarter(w, h) : approximate_quarter(w, h);
}

std::vector<Point> rounded_outline(int32_t left, int32_t top, int32_t right, int32_t bottom, int64_t corner_w,
                                   int64_t corner_h) {
    std::vector<Point> out;
    const int64_t w = int64_t{right} - left;
    const int64_t h = int64_t{bottom} - top;
    if (w < 1 || h < 1) {
        return out;
    }
    const int64_t cw = std::clamp<int64_t>(corner_w, 1, w);
    const int64_t ch = std::clamp<int64_t>(corner_h, 1, h);
    const std::vector<QuarterStep> quarter = quarter_steps(cw, ch);
    struct Quarter {
        int sx, sy;
        bool reversed;
        int64_t ox, oy; // where the corner ellipse's box starts
    };
    const Quarter quarters[4] = {{1, -1, false, right - cw, top},
                                 {-1, -1, true, left, top},
                                 {-1, 1, false, left, bottom - ch},
                                 {1, 1, true, right - cw, bottom - ch}};
    for (const Quarter& Q : quarters) {
        for (size_t k = 0; k < quarter.size(); ++k) {
            const QuarterStep& s = quarter[Q.reversed ? quarter.size() - 1 - k : k];
            const Point p{static_cast<int32_t>(Q.ox + (cw - 1 + Q.sx * s.x) / 2),
                          static_cast<int32_t>(Q.oy + (ch - 1 + Q.sy * s.y) / 2)};
            // A pixel two quarters share (the ends of the middle row or the middle of the top or bottom
            // row of odd sizes) is one point of the path.
            if (out.empty() || out.back() != p) {
                out.push_back(p);
            }
        }
    }
    return out;
}

std::vector<Point> path_of(std::vector<Point> outline) {
    // Every pixel stays a point of the path, also inside straight runs: a wide pen draws its band segment
    // by segment between them, as GDI's does (one long segment over a run puts the band's edge a pixel
    // off in places).
    if (outline.size() > 1 && outline.back() == outline.front()) {
        outline.pop_back();
    }
    return outline;
}

} // namespace mavo::gdi

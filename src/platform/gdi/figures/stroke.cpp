#include "gdi/figures/stroke.h"

#include "gdi/figures/polygon.h"
#include "gdi/figures/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace mavo::gdi {

namespace {

constexpr std::array<uint8_t, 2> dash = {18, 6};
constexpr std::array<uint8_t, 2> dot = {3, 3};
constexpr std::array<uint8_t, 4> dash_dot = {9, 6, 3, 6};
constexpr std::array<uint8_t, 6> dash_dot_dot = {9, 3, 3, 3, 3, 3};

} // namespace

std::span<const uint8_t> dash_pattern(UINT style) {
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dash_dot;
    case PS_DASHDOTDOT:
        return dash_dot_dot;
    default:
        return {};
    }
}

void stroke_thin(std::span<const Point> points, bool closed, UINT style, SpanList& on, SpanList* off) {
    Dashes dashes(dash_pattern(style));
    const size_t segments = points.size() < 2 ? 0 : points.size() - (closed ? 0 : 1);
    if (off == nullptr) {
        for (size_t i = 0; i < segments; ++i) {
            thin_line(points[i], points[(i + 1) % points.size()], dashes, on, nullptr);
        }
        return;
    }
    // Segments are drawn one after the other, so where two of them cross or meet, the later one decides
    // whether the pixel shows the pen or the gap colour.
    struct Mark {
        int32_t y;
        int32_t x;
        uint32_t segment;
        bool drawn;
    };
    std::vector<Mark> marks;
    SpanList seg_on(on.window());
    SpanList seg_off(on.window());
    for (size_t i = 0; i < segments; ++i) {
        seg_on.clear();
        seg_off.clear();
        thin_line(points[i], points[(i + 1) % points.size()], dashes, seg_on, &seg_off);
        for (const Span& s : seg_on.spans()) {
            for (int32_t x = s.x0; x < s.x1; ++x) {
                marks.push_back(Mark{s.y, x, static_cast<uint32_t>(i), true});
            }
        }
        for (const Span& s : seg_off.spans()) {
            for (int32_t x = s.x0; x < s.x1; ++x) {
                marks.push_back(Mark{s.y, x, static_cast<uint32_t>(i), false});
            }
        }
    }
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) {
        return a.y != b.y ? a.y < b.y : a.x != b.x ? a.x < b.x : a.segment < b.segment;
    });
    for (size_t i = 0; i < marks.size(); ++i) {
        const Mark& m = marks[i];
        if (i + 1 < marks.size() && marks[i + 1].y == m.y && marks[i + 1].x == m.x) {
            continue; // a later segment draws this pixel again
        }
        (m.drawn ? on : *off).add_pixel(m.y, m.x);
    }
}

namespace {

// Rounds half-way cases away from zero.
int64_t round_away(double v) {
    return static_cast<int64_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// The smallest integer above v.
int64_t above(double v) {
    return static_cast<int64_t>(std::floor(v)) + 1;
}

// The largest integer below v.
int64_t below(double v) {
    return static_cast<int64_t>(std::ceil(v)) - 1;
}

struct Offsets {
    int64_t ax, ay, bx, by;
};

// The corners of a wide segment are its end points moved to both sides by half the pen width across the
// segment, rounded to whole pixels. The side that lies towards larger x is rounded outwards past the
// exact offset and the other side to the nearest pixel, so that the band is as wide as the pen whichever
// way the segment runs; axis-parallel segments cover exactly the rows (columns) of the pen's dot.
Offsets segment_offsets(int64_t dx, int64_t dy, int32_t width) {
    if (dy == 0) {
        return Offsets{0, -(width / 2), 0, width - width / 2};
    }
    if (dx == 0) {
        return Offsets{-(width / 2), 0, width - width / 2, 0};
    }
    if (dx < 0) {
        dx = -dx;
        dy = -dy;
    }
    const double len = std::hypot(double(dx), double(dy));
    const double nx = -double(dy) * width / (2 * len);
    const double ny = double(dx) * width / (2 * len);
    if (dy > 0) {
        return Offsets{round_away(nx), round_away(ny), above(-nx), below(-ny)};
    }
    return Offsets{above(nx), above(ny), round_away(-nx), round_away(-ny)};
}

} // namespace

PenTip::PenTip(int32_t width) : width_(width) {
    // The dot is the ellipse filling a width x width box whose centre is the point (the pixel's centre
    // for odd widths, its top left corner for even ones). Usual widths are traced once for all points.
    if (width <= max_cached_width) {
        const int32_t from = -(width / 2);
        rows_ = ellipse_rows(from, from, from + width, from + width, from, from + width);
    }
}

void PenTip::dot(Point p, SpanList& out) const {
    const Box& w = out.window();
    if (width_ > max_cached_width) {
        // Huge pens: only the rows inside the window.
        const int64_t left = int64_t{p.x} - width_ / 2;
        const int64_t top = int64_t{p.y} - width_ / 2;
        const Box box{static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)),
                      static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)),
                      static_cast<int32_t>(std::clamp<int64_t>(left + width_, INT32_MIN, INT32_MAX)),
                      static_cast<int32_t>(std::clamp<int64_t>(top + width_, INT32_MIN, INT32_MAX))};
        for (const RowExtent& r : ellipse_rows(box.left, box.top, box.right, box.bottom, w.top, w.bottom)) {
            out.add(r.y, r.x0, r.x1 == INT32_MAX ? INT32_MAX : r.x1 + 1);
        }
        return;
    }
    for (const RowExtent& r : rows_) {
        const int64_t y = int64_t{p.y} + r.y;
        if (y < w.top || y >= w.bottom) {
            continue;
        }
        out.add(static_cast<int32_t>(y),
                static_cast<int32_t>(std::max<int64_t>(int64_t{p.x} + r.x0, INT32_MIN)),
                static_cast<int32_t>(std::min<int64_t>(int64_t{p.x} + r.x1 + 1, INT32_MAX)));
    }
}

void wide_segment(Point a, Point b, int32_t width, SpanList& out) {
    const int64_t dx = int64_t{b.x} - a.x;
    const int64_t dy = int64_t{b.y} - a.y;
    if (dx == 0 && dy == 0) {
        return;
    }
    const Offsets o = segment_offsets(dx, dy, width);
    auto at = [](int32_t base, int64_t off) {
        return static_cast<int32_t>(std::clamp<int64_t>(base + off, INT32_MIN, INT32_MAX));
    };
    const std::array<Point, 4> quad = {
        Point{at(a.x, o.ax), at(a.y, o.ay)}, Point{at(b.x, o.ax), at(b.y, o.ay)},
        Point{at(b.x, o.bx), at(b.y, o.by)}, Point{at(a.x, o.bx), at(a.y, o.by)}};
    const int count = 4;
    fill_polygons(quad, std::span<const int>(&count, 1), false, out);
}

void stroke_wide(std::span<const Point> points, bool closed, int32_t width, SpanList& on) {
    const size_t n = points.size();
    const size_t segments = closed ? n : (n > 0 ? n - 1 : 0);
    for (size_t i = 0; i < segments; ++i) {
        wide_segment(points[i], points[(i + 1) % n], width, on);
    }
    // Round ends and joins: the pen's dot at every point.
    const PenTip tip(width);
    for (size_t i = 0; i < n; ++i) {
        if (i == 0 || !(points[i] == points[i - 1])) {
            tip.dot(points[i], on);
        }
    }
}

} // namespace mavo::gdi

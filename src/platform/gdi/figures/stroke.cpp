#include "gdi/figures/stroke.h"

#include "gdi/figures/polygon.h"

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
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        thin_line(points[i], points[i + 1], dashes, on, off);
    }
    if (closed && points.size() > 1) {
        thin_line(points.back(), points.front(), dashes, on, off);
    }
}

void pen_dot(Point p, int32_t width, SpanList& out) {
    const double r = width / 2.0;
    const int64_t reach = width / 2 + 1;
    const Box& w = out.window();
    const int64_t dy_from = std::max<int64_t>(-reach, int64_t{w.top} - p.y);
    const int64_t dy_to = std::min<int64_t>(reach, int64_t{w.bottom} - p.y);
    for (int64_t dy = dy_from; dy <= dy_to; ++dy) {
        const double h = r * r - double(dy) * dy;
        if (h < 0) {
            continue;
        }
        const double half = std::sqrt(h);
        const int64_t x0 = static_cast<int64_t>(std::ceil(-half));
        const int64_t x1 = static_cast<int64_t>(std::floor(half));
        const int64_t y = int64_t{p.y} + dy;
        if (y >= INT32_MIN && y < INT32_MAX) {
            out.add(static_cast<int32_t>(y), static_cast<int32_t>(std::max<int64_t>(p.x + x0, INT32_MIN)),
                    static_cast<int32_t>(std::min<int64_t>(p.x + x1 + 1, INT32_MAX)));
        }
    }
}

void stroke_wide(std::span<const Point> points, bool closed, int32_t width, SpanList& on) {
    const size_t n = points.size();
    const size_t segments = closed ? n : (n > 0 ? n - 1 : 0);
    const double half = width / 2.0;
    for (size_t i = 0; i < segments; ++i) {
        const Point a = points[i];
        const Point b = points[(i + 1) % n];
        const double dx = double(b.x) - a.x;
        const double dy = double(b.y) - a.y;
        const double len = std::hypot(dx, dy);
        if (len > 0) {
            const double nx = -dy / len * half;
            const double ny = dx / len * half;
            const std::array<Point, 4> quad = {Point{static_cast<int32_t>(std::lround(a.x + nx)),
                                                     static_cast<int32_t>(std::lround(a.y + ny))},
                                               Point{static_cast<int32_t>(std::lround(b.x + nx)),
                                                     static_cast<int32_t>(std::lround(b.y + ny))},
                                               Point{static_cast<int32_t>(std::lround(b.x - nx)),
                                                     static_cast<int32_t>(std::lround(b.y - ny))},
                                               Point{static_cast<int32_t>(std::lround(a.x - nx)),
                                                     static_cast<int32_t>(std::lround(a.y - ny))}};
            const int count = 4;
            fill_polygons(quad, std::span<const int>(&count, 1), true, on);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        pen_dot(points[i], width, on);
    }
}

} // namespace mavo::gdi

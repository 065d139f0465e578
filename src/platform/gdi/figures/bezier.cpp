#include "gdi/figures/bezier.h"

#include <cstdlib>

namespace mavo::gdi {

namespace {

constexpr int shift = 4; // coordinates in sixteenths of a pixel
constexpr int64_t one = int64_t{1} << shift;
constexpr int max_depth = 8;

struct Fixed {
    int64_t x;
    int64_t y;
};

// Whole pixels of a length in sixteenths, halves up.
int64_t to_pixels(int64_t v) {
    return (v + one / 2) >> shift;
}

// The midpoint, halves rounded up and the division truncated as integer division does.
Fixed middle(Fixed a, Fixed b) {
    return Fixed{(a.x + b.x + 1) / 2, (a.y + b.y + 1) / 2};
}

// Whether a control point's coordinate along the chord keeps between the ends: from the start up to
// the end, the start itself included only when the chord runs towards larger coordinates.
bool between(int64_t v, int64_t start, int64_t end) {
    return v < start ? v >= end : v <= end;
}

// A piece is flat when, along the chord's major axis, both inner control points keep between the ends
// and, across it, lie within a pixel of the chord. The chord's slope is taken in sixteenths per whole
// pixel, truncated, which is coarse for short chords; that is the flatness GDI's curves have.
bool flat(const Fixed (&p)[4]) {
    const int64_t dx = p[3].x - p[0].x;
    const int64_t dy = p[3].y - p[0].y;
    const bool x_major = std::llabs(dy) <= std::llabs(dx);
    auto along = [x_major](Fixed f) { return x_major ? f.x : f.y; };
    auto across = [x_major](Fixed f) { return x_major ? f.y : f.x; };
    for (int i = 1; i <= 2; ++i) {
        if (!between(along(p[i]), along(p[0]), along(p[3]))) {
            return false;
        }
    }
    const int64_t major = to_pixels(x_major ? dx : dy);
    if (major == 0) {
        return true;
    }
    const int64_t slope = (x_major ? dy : dx) / major;
    for (int i = 1; i <= 2; ++i) {
        const int64_t off = across(p[i]) - across(p[0]) - slope * to_pixels(along(p[i]) - along(p[0]));
        if (std::llabs(off) > one) {
            return false;
        }
    }
    return true;
}

void split(const Fixed (&p)[4], int depth, std::vector<Point>& out) {
    if (depth >= max_depth || flat(p)) {
        const Point q{static_cast<int32_t>(to_pixels(p[3].x)), static_cast<int32_t>(to_pixels(p[3].y))};
        if (!(out.back() == q)) {
            out.push_back(q);
        }
        return;
    }
    const Fixed a = middle(p[0], p[1]);
    const Fixed b = middle(p[1], p[2]);
    const Fixed c = middle(p[2], p[3]);
    const Fixed e = middle(a, b);
    const Fixed f = middle(b, c);
    const Fixed g = middle(e, f);
    const Fixed first[4] = {p[0], a, e, g};
    const Fixed second[4] = {g, f, c, p[3]};
    split(first, depth + 1, out);
    split(second, depth + 1, out);
}

} // namespace

void flatten_bezier(Point p0, Point p1, Point p2, Point p3, std::vector<Point>& out) {
    auto fixed = [](Point p) { return Fixed{int64_t{p.x} * one, int64_t{p.y} * one}; };
    const Fixed p[4] = {fixed(p0), fixed(p1), fixed(p2), fixed(p3)};
    split(p, 0, out);
}

} // namespace mavo::gdi

#include "gdi/figures/bezier.h"

#include <cstdlib>

namespace mavo::gdi {

namespace {

constexpr int shift = 4; // sixteenths of a pixel
constexpr int64_t tolerance = int64_t{1} << shift;
constexpr int max_depth = 8;

struct Fixed {
    int64_t x;
    int64_t y;
};

Fixed middle(Fixed a, Fixed b) {
    return Fixed{(a.x + b.x + 1) >> 1, (a.y + b.y + 1) >> 1};
}

// Whether the inner control points lie between the ends along the chord's major axis and within a pixel
// of the chord across it.
bool flat(const Fixed (&p)[4]) {
    const int64_t dx = p[3].x - p[0].x;
    const int64_t dy = p[3].y - p[0].y;
    const bool x_major = std::llabs(dy) <= std::llabs(dx);
    const int64_t major = x_major ? dx : dy;
    if (major == 0) {
        return true;
    }
    for (int i = 1; i <= 2; ++i) {
        const int64_t along = x_major ? p[i].x - p[0].x : p[i].y - p[0].y;
        const int64_t across = x_major ? p[i].y - p[0].y : p[i].x - p[0].x;
        const int64_t lo = major < 0 ? major : 0;
        const int64_t hi = major < 0 ? 0 : major;
        if (along < lo || along > hi) {
            return false;
        }
        const int64_t on_chord = along * (x_major ? dy : dx) / major;
        if (std::llabs(across - on_chord) >= tolerance) {
            return false;
        }
    }
    return true;
}

void split(const Fixed (&p)[4], int depth, std::vector<Point>& out) {
    if (depth >= max_depth || flat(p)) {
        const int64_t half = tolerance / 2;
        const Point q{static_cast<int32_t>((p[3].x + half) >> shift),
                      static_cast<int32_t>((p[3].y + half) >> shift)};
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
    auto fixed = [](Point p) { return Fixed{int64_t{p.x} * tolerance, int64_t{p.y} * tolerance}; };
    const Fixed p[4] = {fixed(p0), fixed(p1), fixed(p2), fixed(p3)};
    split(p, 0, out);
}

} // namespace mavo::gdi

#include "gdi/figures/arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mavo::gdi {

namespace {

struct Frame {
    double cx, cy, a, b;
};

Frame frame_of(const Box& box) {
    return Frame{(double(box.left) + box.right - 1) / 2.0, (double(box.top) + box.bottom - 1) / 2.0,
                 (double(box.right) - box.left - 1) / 2.0, (double(box.bottom) - box.top - 1) / 2.0};
}

// Angle as seen on the screen (y grows downwards), counter-clockwise positive, in [0, 2 pi).
double screen_angle(const Frame& f, double x, double y) {
    double t = std::atan2(-(y - f.cy), x - f.cx);
    if (t < 0) {
        t += 2 * std::numbers::pi;
    }
    return t;
}

// The counter-clockwise angular distance from `from` to `to`, in [0, 2 pi).
double ccw_distance(double from, double to) {
    double d = to - from;
    while (d < 0) {
        d += 2 * std::numbers::pi;
    }
    return d;
}

} // namespace

bool in_sweep(const ArcGeometry& g, double x, double y) {
    const Frame f = frame_of(g.box);
    const double s = screen_angle(f, g.start.x, g.start.y);
    const double e = screen_angle(f, g.end.x, g.end.y);
    const double p = screen_angle(f, x, y);
    double sweep = ccw_distance(s, e);
    if (sweep == 0) {
        return true; // equal radials: the whole ellipse
    }
    if (g.clockwise) {
        return ccw_distance(e, p) <= 2 * std::numbers::pi - sweep + 1e-12;
    }
    return ccw_distance(s, p) <= sweep + 1e-12;
}

Point radial_end(const ArcGeometry& g, Point through) {
    const Frame f = frame_of(g.box);
    const double t = screen_angle(f, through.x, through.y);
    // Direction scaled onto the ellipse: the radial meets it where (dx/a)^2 + (dy/b)^2 = 1.
    const double dx = std::cos(t);
    const double dy = -std::sin(t);
    const double k = 1.0 / std::sqrt((f.a > 0 ? dx * dx / (f.a * f.a) : 0) +
                                     (f.b > 0 ? dy * dy / (f.b * f.b) : 0) + 1e-300);
    return Point{static_cast<int32_t>(std::lround(f.cx + dx * k)),
                 static_cast<int32_t>(std::lround(f.cy + dy * k))};
}

std::vector<Point> arc_path(const ArcGeometry& g) {
    const Frame f = frame_of(g.box);
    const double s = screen_angle(f, g.start.x, g.start.y);
    const double e = screen_angle(f, g.end.x, g.end.y);
    double sweep = g.clockwise ? -ccw_distance(e, s) : ccw_distance(s, e);
    if (sweep == 0) {
        sweep = g.clockwise ? -2 * std::numbers::pi : 2 * std::numbers::pi;
    }
    const double r = std::max(f.a, f.b);
    const int steps = std::clamp(static_cast<int>(std::abs(sweep) * r / 2.0) + 4, 4, 4096);
    std::vector<Point> pts;
    pts.reserve(static_cast<size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const double t = s + sweep * i / steps;
        // Parametric angle for the screen angle t.
        const double u = std::atan2(std::sin(t) * (f.a > 0 ? f.a : 1), std::cos(t) * (f.b > 0 ? f.b : 1));
        const Point p{static_cast<int32_t>(std::lround(f.cx + f.a * std::cos(u))),
                      static_cast<int32_t>(std::lround(f.cy - f.b * std::sin(u)))};
        if (pts.empty() || !(pts.back() == p)) {
            pts.push_back(p);
        }
    }
    return pts;
}

} // namespace mavo::gdi

#include "gdi/figures/arc.h"

#include "gdi/figures/outline.h"

namespace mavo::gdi {

namespace {

using Wide = __int128;

// 0 for directions in [0, pi) (y upwards), 1 for [pi, 2 pi).
int half_of(int64_t x, int64_t y) {
    return y > 0 || (y == 0 && x > 0) ? 0 : 1;
}

// Compares the angles in [0, 2 pi) of two directions: -1, 0 or 1.
int compare_angles(int64_t ux, int64_t uy, int64_t vx, int64_t vy) {
    const int hu = half_of(ux, uy);
    const int hv = half_of(vx, vy);
    if (hu != hv) {
        return hu < hv ? -1 : 1;
    }
    const Wide cross = Wide{ux} * vy - Wide{uy} * vx;
    return cross > 0 ? -1 : (cross < 0 ? 1 : 0);
}

int64_t floor_half(int64_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

} // namespace

Point arc_centre(const Box& box) {
    return Point{static_cast<int32_t>(floor_half(int64_t{box.left} + box.right)),
                 static_cast<int32_t>(floor_half(int64_t{box.top} + box.bottom))};
}

// An outline pixel lies before a radial when its direction has the smaller angle. A pixel on the radial
// itself counts as past it when the arc runs counter-clockwise and the pixel belongs to the upper half,
// and as before it when the arc runs clockwise and the pixel belongs to the lower half; the closing pixel
// comes after every radial. The arc starts at the first pixel not before the start radial (the last one
// not past it, clockwise) and ends at the last pixel before the end radial (the first one past it).
std::vector<Point> arc_outline(const Box& box, Point start, Point end, bool clockwise) {
    const auto outline = rounded_outline(box.left, box.top, box.right, box.bottom,
                                         int64_t{box.right} - box.left, int64_t{box.bottom} - box.top);
    std::vector<Point> arc;
    const auto n = static_cast<int64_t>(outline.size());
    if (n == 0) {
        return arc;
    }
    const int64_t cx2 = 2 * int64_t{arc_centre(box).x};
    const int64_t cy2 = 2 * int64_t{arc_centre(box).y};
    auto versus = [&](int64_t i, Point through) {
        const OutlinePoint& o = outline[static_cast<size_t>(i)];
        if (o.closing) {
            return 1;
        }
        int64_t rx = 2 * int64_t{through.x} - cx2;
        const int64_t ry = cy2 - 2 * int64_t{through.y};
        if (rx == 0 && ry == 0) {
            rx = 1; // a radial through the centre points along the x axis
        }
        const int c = compare_angles(o.dx, o.dy, rx, ry);
        if (c != 0) {
            return c;
        }
        if (clockwise) {
            return o.lower ? -1 : 1;
        }
        return o.upper ? 1 : -1;
    };
    auto first_not_before = [&](Point through) {
        for (int64_t i = 0; i < n; ++i) {
            if (versus(i, through) >= 0) {
                return i;
            }
        }
        return n;
    };
    auto last_not_past = [&](Point through) {
        for (int64_t i = n - 1; i >= 0; --i) {
            if (versus(i, through) <= 0) {
                return i;
            }
        }
        return int64_t{-1};
    };
    auto wrap = [n](int64_t i) { return ((i % n) + n) % n; };
    int64_t from = 0;
    int64_t to = 0;
    int64_t step = 1;
    if (!clockwise) {
        from = wrap(first_not_before(start));
        to = wrap(first_not_before(end) - 1);
    } else {
        from = wrap(last_not_past(start));
        to = wrap(last_not_past(end) + 1);
        step = -1;
    }
    for (int64_t i = from;; i = wrap(i + step)) {
        arc.push_back(outline[static_cast<size_t>(i)].at);
        if (i == to) {
            break;
        }
    }
    return arc;
}

} // namespace mavo::gdi

#include "gdi/figures/arc.h"

#include "gdi/figures/outline.h"

namespace mavo::gdi {

namespace {

using Wide = __int128;

int64_t floor_half(int64_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// The outline an arc walks is the ellipse's, one quarter at a time, in the arc's own frame: x to the right
// and y towards the side the arc turns to first, so that the walk runs at rising angles. Each of the four
// quarters holds every step of the ellipse's quarter, also the pixel it shares with the next quarter; so a
// pixel can come twice, and on boxes one or two pixels across each quarter is the same single pixel. How
// many of those an arc holds decides whether its pen draws at all.
class QuarterWalk {
public:
    QuarterWalk(const Box& box, bool clockwise)
        : box_(box), clockwise_(clockwise), w_(int64_t{box.right} - box.left),
          h_(int64_t{box.bottom} - box.top), steps_(arc_quarter(w_, h_)), centre_(arc_centre(box)) {}

    int64_t size() const { return 4 * count(); }

    // The position in the walk of the first pixel that does not come before the radial through `through`.
    // A radial is matched only with the quarter it points into, each pixel measured from the inner corner
    // of its own quarter. A pixel on the radial counts as reached in the two quarters where the walk starts
    // out (y >= 0 in the frame) and as not yet reached in the two where it comes back.
    int64_t position(Point through) const {
        const int64_t rx = int64_t{through.x} - centre_.x;
        const int64_t ry = clockwise_ ? int64_t{through.y} - centre_.y : int64_t{centre_.y} - through.y;
        const int q = ry >= 0 ? (rx >= 0 ? 0 : 1) : (rx < 0 ? 2 : 3);
        for (int64_t j = 0; j < count(); ++j) {
            const Offset o = offset(q, j);
            const Wide cross = Wide{o.x} * ry - Wide{o.y} * rx;
            if (q < 2 ? cross <= 0 : cross < 0) {
                return q * count() + j;
            }
        }
        return (q + 1) * count();
    }

    // The pixel at a position of the walk (taken around the whole outline).
    Point at(int64_t position) const {
        position %= size();
        const int q = static_cast<int>(position / count());
        const QuarterStep& s = step(q, position % count());
        const int64_t fy = q < 2 ? 1 : -1;
        const int64_t sx = q == 0 || q == 3 ? 1 : -1;
        const int64_t sy = clockwise_ ? fy : -fy;
        return Point{static_cast<int32_t>(box_.left + (w_ - 1 + sx * s.x) / 2),
                     static_cast<int32_t>(box_.top + (h_ - 1 + sy * s.y) / 2)};
    }

private:
    struct Offset {
        int64_t x;
        int64_t y;
    };

    int64_t count() const { return static_cast<int64_t>(steps_.size()); }

    // Quarters 0 and 2 run from the x axis, 1 and 3 towards it.
    const QuarterStep& step(int q, int64_t j) const {
        return steps_[static_cast<size_t>(q == 0 || q == 2 ? j : count() - 1 - j)];
    }

    // The j-th pixel of quarter q seen from that quarter's inner corner, in the frame.
    Offset offset(int q, int64_t j) const {
        const QuarterStep& s = step(q, j);
        const int64_t lx = (s.x - (w_ - 1) % 2) / 2;
        const int64_t ly = (s.y - (h_ - 1) % 2) / 2;
        return Offset{q == 0 || q == 3 ? lx : -lx, q < 2 ? ly : -ly};
    }

    Box box_;
    bool clockwise_;
    int64_t w_;
    int64_t h_;
    std::vector<QuarterStep> steps_;
    Point centre_;
};

} // namespace

Point arc_centre(const Box& box) {
    return Point{static_cast<int32_t>(floor_half(int64_t{box.left} + box.right)),
                 static_cast<int32_t>(floor_half(int64_t{box.top} + box.bottom))};
}

// The arc takes the walk from the start radial's position up to the end radial's, that one left out, and
// around the whole outline when the end's position is not past the start's.
std::vector<Point> arc_outline(const Box& box, Point start, Point end, bool clockwise) {
    std::vector<Point> arc;
    if (box.empty()) {
        return arc;
    }
    const QuarterWalk walk(box, clockwise);
    const int64_t from = walk.position(start);
    int64_t to = walk.position(end);
    if (to <= from) {
        to += walk.size();
    }
    arc.reserve(static_cast<size_t>(to - from));
    for (int64_t i = from; i < to; ++i) {
        arc.push_back(walk.at(i));
    }
    return arc;
}

} // namespace mavo::gdi

// Figures: lines, curves and closed shapes drawn with the selected pen and brush.
#include "gdi/api/context.h"
#include "gdi/api/impl.h"
#include "gdi/figures/arc.h"
#include "gdi/figures/bezier.h"
#include "gdi/figures/outline.h"
#include "gdi/figures/polygon.h"
#include "gdi/figures/shapes.h"
#include "gdi/figures/stroke.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

using namespace mavo::gdi;

namespace {

// Point counts above this are refused: the caller's array is trusted up to the count it gives, and a
// count this large is a corrupted one.
constexpr int64_t max_points = 1 << 20;

std::vector<Point> to_points(const POINT* pts, size_t n) {
    std::vector<Point> out(n);
    for (size_t i = 0; i < n; ++i) {
        out[i] = Point{pts[i].x, pts[i].y};
    }
    return out;
}

// The box of a figure given by two corners in any order.
Box normalised(int left, int top, int right, int bottom) {
    return Box{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

const PenObject* pen_of(const Dc& dc) {
    const PenObject* p = dc.state().pen_object.get();
    return p != nullptr && p->style != PS_NULL ? p : nullptr;
}

// The box a figure's pen follows: for a wide PS_INSIDEFRAME pen shrunk so that the pen stays inside the
// figure's box. In a box narrower than the pen the shrunk edges pass each other and swap, so the pen
// reaches a little beyond the box there, as GDI's does.
Box frame_box(const Box& b, const PenObject* pen) {
    if (pen == nullptr || pen->style != PS_INSIDEFRAME || pen->width <= 1 || b.empty()) {
        return b;
    }
    const int64_t before = pen->width / 2;
    const int64_t after = (int64_t{pen->width} - 1) / 2;
    auto shrink = [&](int32_t lo, int32_t hi, int32_t& out_lo, int32_t& out_hi) {
        const int64_t first = lo + before;   // first pixel of the outline
        const int64_t last = hi - 1 - after; // last pixel of the outline
        out_lo = static_cast<int32_t>(std::min(first, last));
        out_hi = static_cast<int32_t>(std::max(first, last) + 1);
    };
    Box out;
    shrink(b.left, b.right, out.left, out.right);
    shrink(b.top, b.bottom, out.top, out.bottom);
    return out;
}

// Closed figures trace their outline counter-clockwise; a clockwise arc direction traces it the other way,
// which for the dashes of a styled pen comes out as the counter-clockwise pattern mirrored top to bottom.
void trace_in_arc_direction(const Dc& dc, std::span<Point> outline) {
    if (dc.state().arc_direction != AD_CLOCKWISE || outline.empty()) {
        return;
    }
    const auto [lo, hi] = std::minmax_element(outline.begin(), outline.end(),
                                              [](const Point& a, const Point& b) { return a.y < b.y; });
    const int64_t sum = int64_t{lo->y} + hi->y;
    for (Point& p : outline) {
        p.y = static_cast<int32_t>(sum - p.y);
    }
}

} // namespace

extern "C" {

BOOL WINAPI impl_MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    auto d = dc_of(dc);
    if (d == nullptr) {
        return FALSE;
    }
    if (previous != nullptr) {
        *previous = d->state().position;
    }
    d->state().position = POINT{x, y};
    return TRUE;
}

BOOL WINAPI impl_LineTo(HDC dc, int x, int y) {
    auto d = dc_of(dc);
    if (d == nullptr) {
        return FALSE;
    }
    const POINT from = d->state().position;
    const Point pts[2] = {Point{from.x, from.y}, Point{x, y}};
    stroke(*d, pts, false);
    d->state().position = POINT{x, y};
    return TRUE;
}

BOOL WINAPI impl_Polyline(HDC dc, const POINT* points, int count) {
    auto d = dc_of(dc);
    if (d == nullptr || points == nullptr || count < 2 || count > max_points) {
        return FALSE;
    }
    stroke(*d, to_points(points, static_cast<size_t>(count)), false);
    return TRUE;
}

BOOL WINAPI impl_Polygon(HDC dc, const POINT* points, int count) {
    auto d = dc_of(dc);
    if (d == nullptr || points == nullptr || count < 2 || count > max_points) {
        return FALSE;
    }
    const auto pts = to_points(points, static_cast<size_t>(count));
    SpanList fill = spans_for(*d);
    fill_polygons(pts, std::span<const int>(&count, 1), d->state().fill_mode == WINDING, fill);
    paint_with_brush(*d, fill);
    stroke(*d, pts, true);
    return TRUE;
}

BOOL WINAPI impl_Rectangle(HDC dc, int left, int top, int right, int bottom) {
    auto d = dc_of(dc);
    if (d == nullptr) {
        return FALSE;
    }
    const PenObject* pen = pen_of(*d);
    const Box b = frame_box(normalised(left, top, right, bottom), pen);
    if (b.empty()) {
        return TRUE;
    }
    SpanList fill = spans_for(*d);
    // Without a pen the fill stops one pixel short of the right and bottom edges.
    const int32_t inset = pen != nullptr ? 1 : 0;
    const Box& w = fill.window();
    for (int32_t y = std::max(b.top + inset, w.top); y < std::min(b.bottom - 1, w.bottom); ++y) {
        fill.add(y, b.left + inset, b.right - 1);
    }
    paint_with_brush(*d, fill);
    if (pen != nullptr) {
        // Counter-clockwise from the top right corner, which is where the dashes of a styled pen start.
        Point corners[4] = {
            {b.right - 1, b.top}, {b.left, b.top}, {b.left, b.bottom - 1}, {b.right - 1, b.bottom - 1}};
        trace_in_arc_direction(*d, corners);
        stroke(*d, corners, true);
    }
    return TRUE;
}

int WINAPI impl_FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    auto d = dc_of(dc);
    if (d == nullptr || rect == nullptr) {
        return FALSE;
    }
    auto b = table().get<BrushObject>(brush, Kind::Brush);
    if (b == nullptr) {
        return FALSE;
    }
    // The fill is a block transfer of the brush from (left, top) over a width of right - left and a height of
    // bottom - top; a negative extent runs back from the start, covering the start pixel and not the end:
    // left > right fills the columns right + 1 .. left, top > bottom the rows bottom + 1 .. top.
    const auto span = [](int32_t from, int32_t to) {
        return from <= to ? std::pair<int64_t, int64_t>{from, to}
                          : std::pair<int64_t, int64_t>{int64_t{to} + 1, int64_t{from} + 1};
    };
    const auto [left64, right64] = span(rect->left, rect->right);
    const auto [top64, bottom64] = span(rect->top, rect->bottom);
    const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); };
    const int32_t left = clamp(left64);
    const int32_t right = clamp(right64);
    const int32_t top = clamp(top64);
    const int32_t bottom = clamp(bottom64);
    SpanList fill = spans_for(*d);
    for (int32_t y = std::max(top, fill.window().top); y < std::min(bottom, fill.window().bottom); ++y) {
        fill.add(y, left, right);
    }
    if (auto bp = brush_paint(d->state(), *b)) {
        paint(*d, fill, bp->paint);
    }
    return TRUE;
}

} // extern "C"

namespace {

// An ellipse (corners the size of the box) or a rounded rectangle.
BOOL draw_rounded(HDC dc, int left, int top, int right, int bottom, int64_t corner_w, int64_t corner_h) {
    auto d = dc_of(dc);
    if (d == nullptr) {
        return FALSE;
    }
    const PenObject* pen = pen_of(*d);
    const Box box = normalised(left, top, right, bottom);
    if (box.empty()) {
        return TRUE;
    }
    // Corner ellipses of at most two pixels across make the figure a rectangle, in the box the pen follows
    // (an inside-frame pen's box taken as shrunk, edges not swapped): it is drawn as Rectangle draws it.
    const int64_t shrink = pen != nullptr && pen->style == PS_INSIDEFRAME && pen->width > 1
                               ? int64_t{pen->width} / 2 + (int64_t{pen->width} - 1) / 2
                               : 0;
    if (std::min(int64_t{box.right} - box.left - shrink, corner_w) <= 2 ||
        std::min(int64_t{box.bottom} - box.top - shrink, corner_h) <= 2) {
        return impl_Rectangle(dc, left, top, right, bottom);
    }
    const Box b = frame_box(box, pen);
    const int64_t w = int64_t{b.right} - b.left;
    const int64_t h = int64_t{b.bottom} - b.top;
    const int64_t cw = std::min(corner_w, w);
    const int64_t ch = std::min(corner_h, h);
    const Box& window = d->visible().bounds();
    const auto rows =
        rounded_rows(b.left, b.top, b.right, b.bottom, cw, ch, window.top - 1, window.bottom + 1);
    const bool thin = pen != nullptr && pen->width <= 1;
    const bool dashed = thin && !dash_pattern(pen->style).empty();
    SpanList fill = spans_for(*d);
    // The fill stops inside a solid outline; under a dashed one it reaches the outline's pixels, and shows
    // in the gaps of a transparent background.
    if (thin && !dashed) {
        interior_of_rows(rows, fill);
    } else {
        for (const RowExtent& r : rows) {
            fill.add(r.y, r.x0, r.x1 + 1);
        }
    }
    paint_with_brush(*d, fill);
    if (pen == nullptr) {
        return TRUE;
    }
    if (thin && !dashed) {
        SpanList line = spans_for(*d);
        outline_of_rows(rows, line);
        paint(*d, line, Paint::solid(pixel_of(pen->colour)));
        return TRUE;
    }
    // Wide pens are centred on the outline pixels; styled ones dash along them.
    std::vector<Point> outline = path_of(rounded_outline(b.left, b.top, b.right, b.bottom, cw, ch));
    trace_in_arc_direction(*d, outline);
    stroke(*d, outline, true);
    return TRUE;
}

enum class ArcKind { Arc, Pie, Chord };

// Draws an arc, a pie or a chord: the piece of the ellipse's outline between the radials, closed through
// the centre (pie) or straight back (chord) and filled.
BOOL draw_arc(HDC dc, ArcKind kind, int left, int top, int right, int bottom, int xs, int ys, int xe,
              int ye) {
    auto d = dc_of(dc);
    if (d == nullptr) {
        return FALSE;
    }
    const PenObject* pen = pen_of(*d);
    // An inside-frame pen shrinks the box by its width less one, and one wider than the box leaves less
    // than nothing for the arc: the call fails (where Rectangle and Ellipse still draw).
    Box b = normalised(left, top, right, bottom);
    if (pen != nullptr && pen->style == PS_INSIDEFRAME && pen->width > 1 && !b.empty()) {
        const int64_t l = int64_t{b.left} + pen->width / 2;
        const int64_t t = int64_t{b.top} + pen->width / 2;
        const int64_t r = int64_t{b.right} - (pen->width - 1) / 2;
        const int64_t bt = int64_t{b.bottom} - (pen->width - 1) / 2;
        if (r < l || bt < t) {
            return FALSE;
        }
        b = Box{static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
                static_cast<int32_t>(bt)};
    }
    if (b.empty()) {
        return TRUE;
    }
    std::vector<Point> path =
        arc_outline(b, Point{xs, ys}, Point{xe, ye}, d->state().arc_direction == AD_CLOCKWISE);
    if (kind == ArcKind::Pie) {
        path.push_back(arc_centre(b));
    }
    // One point is no figure (a pie whose arc holds no pixel, a chord or an arc of one): nothing is drawn.
    // Two or more on one pixel leave the pen's dot.
    if (path.size() < 2) {
        return TRUE;
    }
    if (kind != ArcKind::Arc) {
        SpanList wedge = spans_for(*d);
        const int n = static_cast<int>(path.size());
        fill_polygons(path, std::span<const int>(&n, 1), false, wedge);
        paint_with_brush(*d, wedge);
    }
    if (pen != nullptr) {
        stroke(*d, path, kind != ArcKind::Arc);
    }
    return TRUE;
}

} // namespace

extern "C" {

BOOL WINAPI impl_Ellipse(HDC dc, int left, int top, int right, int bottom) {
    return draw_rounded(dc, left, top, right, bottom, INT64_MAX, INT64_MAX);
}

BOOL WINAPI impl_RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    return draw_rounded(dc, left, top, right, bottom, std::llabs(int64_t{width}),
                        std::llabs(int64_t{height}));
}

BOOL WINAPI impl_Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return draw_arc(dc, ArcKind::Arc, left, top, right, bottom, xs, ys, xe, ye);
}

BOOL WINAPI impl_Pie(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return draw_arc(dc, ArcKind::Pie, left, top, right, bottom, xs, ys, xe, ye);
}

BOOL WINAPI impl_Chord(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return draw_arc(dc, ArcKind::Chord, left, top, right, bottom, xs, ys, xe, ye);
}

BOOL WINAPI impl_PolyBezier(HDC dc, const POINT* points, DWORD count) {
    auto d = dc_of(dc);
    if (d == nullptr || points == nullptr || count < 4 || count % 3 != 1 || count > max_points) {
        return FALSE;
    }
    const auto pts = to_points(points, count);
    std::vector<Point> path{pts[0]};
    for (size_t i = 0; i + 3 < pts.size(); i += 3) {
        flatten_bezier(pts[i], pts[i + 1], pts[i + 2], pts[i + 3], path);
    }
    stroke(*d, path, false);
    return TRUE;
}

} // extern "C"

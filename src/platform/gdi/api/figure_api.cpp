// Figures: lines, curves and closed shapes drawn with the selected pen and brush.
#include "gdi/api/context.h"
#include "gdi/api/impl.h"
#include "gdi/figures/arc.h"
#include "gdi/figures/polygon.h"
#include "gdi/figures/shapes.h"
#include "gdi/figures/stroke.h"

#include <algorithm>
#include <cmath>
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
    const Box b = normalised(left, top, right, bottom);
    const PenObject* pen = pen_of(*d);
    if (int64_t{b.right} - b.left < 2 || int64_t{b.bottom} - b.top < 2) {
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
        const Point corners[4] = {
            {b.left, b.top}, {b.right - 1, b.top}, {b.right - 1, b.bottom - 1}, {b.left, b.bottom - 1}};
        stroke(*d, corners, true);
    }
    return TRUE;
}

BOOL WINAPI impl_Ellipse(HDC dc, int left, int top, int right, int bottom) {
    auto d = dc_of(dc);
    if (d == nullptr) {
        return FALSE;
    }
    Box b = normalised(left, top, right, bottom);
    if (b.empty() || (int64_t{b.right} - b.left == 1 && int64_t{b.bottom} - b.top == 1)) {
        return TRUE;
    }
    const PenObject* pen = pen_of(*d);
    if (pen == nullptr && (int64_t{b.right} - b.left <= 2 || int64_t{b.bottom} - b.top <= 2)) {
        // Without a pen, boxes one or two pixels across fill the ellipse one pixel smaller.
        b.right -= 1;
        b.bottom -= 1;
        if (b.empty()) {
            return TRUE;
        }
    }
    const Box& w = d->visible().bounds();
    const auto rows = ellipse_rows(b.left, b.top, b.right, b.bottom, w.top - 1, w.bottom + 1);
    SpanList fill = spans_for(*d);
    if (pen != nullptr) {
        interior_of_rows(rows, fill);
    } else {
        for (const RowExtent& r : rows) {
            fill.add(r.y, r.x0, r.x1 + 1);
        }
    }
    paint_with_brush(*d, fill);
    if (pen != nullptr) {
        SpanList line = spans_for(*d);
        outline_of_rows(rows, line);
        paint(*d, line, Paint::solid(pixel_of(pen->colour)));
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
    SpanList fill = spans_for(*d);
    for (int32_t y = std::max(rect->top, fill.window().top); y < std::min(rect->bottom, fill.window().bottom);
         ++y) {
        fill.add(y, rect->left, rect->right);
    }
    if (auto bp = brush_paint(d->state(), *b)) {
        paint(*d, fill, bp->paint);
    }
    return TRUE;
}

} // extern "C"

namespace {

// Draws an arc, a pie or a chord.
BOOL draw_arc(HDC dc, ArcKind kind, int left, int top, int right, int bottom, int xs, int ys, int xe,
              int ye) {
    auto d = dc_of(dc);
    if (d == nullptr) {
        return FALSE;
    }
    const Box b = normalised(left, top, right, bottom);
    if (int64_t{b.right} - b.left < 2 || int64_t{b.bottom} - b.top < 2) {
        return TRUE;
    }
    const ArcGeometry g{b, Point{xs, ys}, Point{xe, ye}, d->state().arc_direction == AD_CLOCKWISE};
    const Box& w = d->visible().bounds();
    const auto rows = ellipse_rows(b.left, b.top, b.right, b.bottom, w.top - 1, w.bottom + 1);
    const Point p0 = radial_end(g, g.start);
    const Point p1 = radial_end(g, g.end);
    const Point centre{(b.left + b.right - 1) / 2, (b.top + b.bottom - 1) / 2};
    if (kind != ArcKind::Arc) {
        // The filled part: the inside of the ellipse within the sweep (pie) or on the arc's side of the
        // chord.
        auto path = arc_path(g);
        if (kind == ArcKind::Pie) {
            path.push_back(centre);
        }
        SpanList wedge = spans_for(*d);
        const int n = static_cast<int>(path.size());
        fill_polygons(path, std::span<const int>(&n, 1), false, wedge);
        paint_with_brush(*d, wedge);
    }
    const PenObject* pen = pen_of(*d);
    if (pen == nullptr) {
        return TRUE;
    }
    if (pen->width > 1) {
        auto path = arc_path(g);
        if (kind == ArcKind::Pie) {
            path.push_back(centre);
        }
        SpanList on = spans_for(*d);
        stroke_wide(path, kind != ArcKind::Arc, pen->width, on);
        paint(*d, on, Paint::solid(pixel_of(pen->colour)));
        return TRUE;
    }
    SpanList outline = spans_for(*d);
    SpanList arc_pixels = spans_for(*d);
    outline_of_rows(rows, outline);
    for (const Span& s : outline.spans()) {
        for (int32_t x = s.x0; x < s.x1; ++x) {
            if (in_sweep(g, x, s.y)) {
                arc_pixels.add_pixel(s.y, x);
            }
        }
    }
    paint(*d, arc_pixels, Paint::solid(pixel_of(pen->colour)));
    if (kind == ArcKind::Pie) {
        const Point lines[3] = {p1, centre, p0};
        stroke(*d, lines, false);
    } else if (kind == ArcKind::Chord) {
        const Point line[2] = {p1, p0};
        stroke(*d, line, false);
    }
    return TRUE;
}

// Cubic Bezier pieces flattened into points a pixel or so apart.
void flatten_bezier(Point p0, Point p1, Point p2, Point p3, std::vector<Point>& out) {
    const double len = std::abs(double(p1.x) - p0.x) + std::abs(double(p1.y) - p0.y) +
                       std::abs(double(p2.x) - p1.x) + std::abs(double(p2.y) - p1.y) +
                       std::abs(double(p3.x) - p2.x) + std::abs(double(p3.y) - p2.y);
    const int steps = std::clamp(static_cast<int>(len / 2) + 1, 1, 4096);
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double u = 1 - t;
        const double x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
        const double y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
        const Point p{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
        if (!(out.back() == p)) {
            out.push_back(p);
        }
    }
}

} // namespace

extern "C" {

BOOL WINAPI impl_Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return draw_arc(dc, ArcKind::Arc, left, top, right, bottom, xs, ys, xe, ye);
}

BOOL WINAPI impl_Pie(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return draw_arc(dc, ArcKind::Pie, left, top, right, bottom, xs, ys, xe, ye);
}

BOOL WINAPI impl_Chord(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return draw_arc(dc, ArcKind::Chord, left, top, right, bottom, xs, ys, xe, ye);
}

BOOL WINAPI impl_RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    auto d = dc_of(dc);
    if (d == nullptr) {
        return FALSE;
    }
    const Box b = normalised(left, top, right, bottom);
    if (int64_t{b.right} - b.left < 2 || int64_t{b.bottom} - b.top < 2) {
        return TRUE;
    }
    const Box& w = d->visible().bounds();
    const auto rows = round_rect_rows(b.left, b.top, b.right, b.bottom, std::abs(width), std::abs(height),
                                      w.top - 1, w.bottom + 1);
    SpanList fill = spans_for(*d);
    const PenObject* pen = pen_of(*d);
    if (pen != nullptr) {
        interior_of_rows(rows, fill);
    } else {
        for (const RowExtent& r : rows) {
            fill.add(r.y, r.x0, r.x1 + 1);
        }
    }
    paint_with_brush(*d, fill);
    if (pen != nullptr) {
        SpanList line = spans_for(*d);
        outline_of_rows(rows, line);
        paint(*d, line, Paint::solid(pixel_of(pen->colour)));
    }
    return TRUE;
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

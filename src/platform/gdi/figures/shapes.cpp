#include "gdi/figures/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mavo::gdi {

namespace {

// Ellipses up to this size are traced exactly; larger ones (only ever partly visible) are computed row
// by row from the closed form, which differs from the trace by at most a pixel at some rows.
constexpr int64_t max_traced = 1 << 16;

using Wide = __int128;

// Half extents of the ellipse through the centres of the box's outer pixels, in doubled coordinates (so
// that the half-pixel centres of even sizes stay integers): ext[d] is the largest doubled x offset from
// the centre on the row whose doubled y offset is d, for d of the parity of h - 1 (-1 elsewhere).
//
// The walk starts at the right end of the middle row. While the curve is steep it steps one row outwards
// at a time and moves one column inwards when that point lies nearer the curve; then it steps one column
// inwards at a time and moves one row outwards when that lies nearer (ties go outwards). Nearness is the
// size of the implicit function, and the switch comes where the slope passes 1 between the rows. This is
// the rasterisation GDI's ellipses have, row for row.
//
// On narrow ellipses the column walk can reach the middle column before the top row; those rows get the
// middle column, where a stricter walk would leave them out.
std::vector<int64_t> trace_ellipse(int64_t w, int64_t h) {
    const int64_t a = w - 1;
    const int64_t b = h - 1;
    const Wide aa = Wide{a} * a;
    const Wide bb = Wide{b} * b;
    auto f = [&](int64_t x, int64_t y) {
        const Wide v = bb * x * x + aa * y * y - aa * bb;
        return v < 0 ? -v : v;
    };
    std::vector<int64_t> ext(static_cast<size_t>(b + 1), -1);
    auto put = [&](int64_t x, int64_t y) {
        auto& e = ext[static_cast<size_t>(y)];
        e = std::max(e, x);
    };
    const int64_t x_min = a % 2;
    int64_t x = a;
    int64_t y = b % 2;
    put(x, y);
    while (y + 2 <= b) {
        const int64_t ny = y + 2;
        const int64_t nx = x - 2 >= x_min && f(x - 2, ny) <= f(x, ny) ? x - 2 : x;
        if (bb * nx < aa * (y + 1)) {
            break;
        }
        x = nx;
        y = ny;
        put(x, y);
    }
    while (x - 2 >= x_min) {
        x -= 2;
        if (y + 2 <= b && f(x, y + 2) <= f(x, y)) {
            y += 2;
        }
        put(x, y);
    }
    while (y + 2 <= b) {
        y += 2;
        put(x, y);
    }
    return ext;
}

} // namespace

std::vector<RowExtent> ellipse_rows(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t y_from,
                                    int32_t y_to) {
    std::vector<RowExtent> rows;
    const int64_t w = int64_t{right} - left;
    const int64_t h = int64_t{bottom} - top;
    const int32_t first = std::max(top, y_from);
    const int32_t last = std::min(bottom, y_to);
    if (w < 1 || h < 1 || first >= last) {
        return rows;
    }
    if (w <= max_traced && h <= max_traced) {
        const auto ext = trace_ellipse(w, h);
        for (int32_t y = first; y < last; ++y) {
            const int64_t d = std::llabs(2 * (int64_t{y} - top) - (h - 1));
            const int64_t half = ext[static_cast<size_t>(d)];
            if (half >= 0) {
                rows.push_back(RowExtent{y, static_cast<int32_t>(left + (w - 1 - half) / 2),
                                         static_cast<int32_t>(left + (w - 1 + half) / 2)});
            }
        }
        return rows;
    }
    const double cx = (double(left) + right - 1) / 2.0;
    const double cy = (double(top) + bottom - 1) / 2.0;
    const double a = (double(w) - 1) / 2.0;
    const double b = (double(h) - 1) / 2.0;
    for (int32_t y = first; y < last; ++y) {
        const double dy = std::abs(y - cy) / b;
        const double t = 1.0 - dy * dy;
        const double half = a * std::sqrt(std::max(t, 0.0));
        rows.push_back(RowExtent{y, static_cast<int32_t>(std::lround(cx - half)),
                                 static_cast<int32_t>(std::lround(cx + half))});
    }
    return rows;
}

std::vector<RowExtent> round_rect_rows(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w,
                                       int32_t h, int32_t y_from, int32_t y_to) {
    w = std::clamp(w, 0, right - left);
    h = std::clamp(h, 0, bottom - top);
    const auto corner = ellipse_rows(0, 0, w, h, 0, h);
    std::vector<RowExtent> rows;
    const int32_t first = std::max(top, y_from);
    const int32_t last = std::min(bottom, y_to);
    for (int32_t y = first; y < last; ++y) {
        const int32_t from_top = y - top;
        const int32_t from_bottom = bottom - 1 - y;
        int32_t inset = 0;
        if (h > 0 && (from_top < h / 2 || from_bottom < h / 2)) {
            const int32_t cy = from_top < h / 2 ? from_top : h - 1 - from_bottom;
            auto it =
                std::find_if(corner.begin(), corner.end(), [cy](const RowExtent& r) { return r.y == cy; });
            inset = it != corner.end() ? it->x0 : w / 2;
        }
        if (left + inset <= right - 1 - inset) {
            rows.push_back(RowExtent{y, left + inset, right - 1 - inset});
        }
    }
    return rows;
}

namespace {

// The range of row i whose four neighbours all lie in the shape; empty when x0 > x1.
RowExtent inner_of(const std::vector<RowExtent>& rows, size_t i) {
    const RowExtent& r = rows[i];
    const bool has_prev = i > 0 && rows[i - 1].y == r.y - 1;
    const bool has_next = i + 1 < rows.size() && rows[i + 1].y == r.y + 1;
    if (!has_prev || !has_next) {
        return RowExtent{r.y, 1, 0};
    }
    const RowExtent& p = rows[i - 1];
    const RowExtent& n = rows[i + 1];
    return RowExtent{r.y, std::max({r.x0 + 1, p.x0, n.x0}), std::min({r.x1 - 1, p.x1, n.x1})};
}

} // namespace

void outline_of_rows(const std::vector<RowExtent>& rows, SpanList& out) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const RowExtent& r = rows[i];
        const RowExtent in = inner_of(rows, i);
        if (in.x0 > in.x1) {
            out.add(r.y, r.x0, r.x1 + 1);
        } else {
            out.add(r.y, r.x0, in.x0);
            out.add(r.y, in.x1 + 1, r.x1 + 1);
        }
    }
}

void interior_of_rows(const std::vector<RowExtent>& rows, SpanList& out) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const RowExtent in = inner_of(rows, i);
        if (in.x0 <= in.x1) {
            out.add(in.y, in.x0, in.x1 + 1);
        }
    }
}

} // namespace mavo::gdi

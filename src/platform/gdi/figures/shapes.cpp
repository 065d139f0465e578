#include "gdi/figures/shapes.h"

#include <algorithm>
#include <cmath>

namespace mavo::gdi {

std::vector<RowExtent> ellipse_rows(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t y_from,
                                    int32_t y_to) {
    std::vector<RowExtent> rows;
    const double cx = (double(left) + right - 1) / 2.0;
    const double cy = (double(top) + bottom - 1) / 2.0;
    const double a = (double(right) - left - 1) / 2.0;
    const double b = (double(bottom) - top - 1) / 2.0;
    const int32_t first = std::max(top, y_from);
    const int32_t last = std::min(bottom, y_to);
    for (int32_t y = first; y < last; ++y) {
        const double dy = y - cy;
        double half = a;
        if (b > 0) {
            const double t = 1.0 - (dy * dy) / ((b + 0.5) * (b + 0.5));
            half = t > 0 ? (a + 0.5) * std::sqrt(t) - 0.5 : -1;
        }
        if (half < 0 && a >= 0) {
            half = 0;
        }
        const int32_t x0 = static_cast<int32_t>(std::ceil(cx - half - 1e-9));
        const int32_t x1 = static_cast<int32_t>(std::floor(cx + half + 1e-9));
        if (x0 <= x1) {
            rows.push_back(RowExtent{y, x0, x1});
        }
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

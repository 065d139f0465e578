/*
 * Turns ellipses and rounded rectangles into per-row inclusive extents, taken from the outline
 * pixels of rounded_outline, or from the closed form for huge, untraceable full ellipses.
 * ellipse_path gives the path a pen follows around an ellipse. outline_of_rows and
 * interior_of_rows split such rows into the border, meaning pixels missing a four-neighbour in the
 * shape, and the interior inside it.
 */
#include "gdi/figures/shapes.h"

#include "gdi/figures/outline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mavo::gdi {

std::vector<RowExtent> rounded_rows(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                    int64_t corner_w, int64_t corner_h, int32_t y_from, int32_t y_to) {
    std::vector<RowExtent> rows;
    const int32_t first = std::max(top, y_from);
    const int32_t last = std::min(bottom, y_to);
    if (int64_t{right} - left < 1 || first >= last) {
        return rows;
    }
    // Only a full ellipse too large to trace takes the closed form; rounded rectangles always go
    // through the outline.
    if (traceable(corner_w, corner_h) || corner_w != int64_t{right} - left ||
        corner_h != int64_t{bottom} - top) {
        // Rows between the corners reach the sides; the others span the outline pixels they hold.
        rows.reserve(static_cast<size_t>(last - first));
        for (int32_t y = first; y < last; ++y) {
            // Rows that hold no outline pixel keep this side-to-side extent, as straight sides do.
            rows.push_back(RowExtent{y, left, right - 1});
        }
        std::vector<bool> seen(rows.size(), false);
        for (const Point& o : rounded_outline(left, top, right, bottom, corner_w, corner_h)) {
            if (o.y < first || o.y >= last) {
                continue;
            }
            const auto i = static_cast<size_t>(o.y - first);
            RowExtent& r = rows[i];
            if (!seen[i]) {
                // The first outline pixel in a row replaces the default extent; later pixels only
                // widen it.
                r.x0 = r.x1 = o.x;
                seen[i] = true;
            } else {
                r.x0 = std::min(r.x0, o.x);
                r.x1 = std::max(r.x1, o.x);
            }
        }
        return rows;
    }
    // A huge ellipse (only ever partly visible): row by row from the closed form.
    const double cx = (double(left) + right - 1) / 2.0;
    const double cy = (double(top) + bottom - 1) / 2.0;
    const double a = (double(right) - left - 1) / 2.0;
    const double b = (double(bottom) - top - 1) / 2.0;
    for (int32_t y = first; y < last; ++y) {
        const double dy = std::abs(y - cy) / b;
        const double half = a * std::sqrt(std::max(1.0 - dy * dy, 0.0));
        rows.push_back(RowExtent{y, static_cast<int32_t>(std::lround(cx - half)),
                                 static_cast<int32_t>(std::lround(cx + half))});
    }
    return rows;
}

std::vector<RowExtent> ellipse_rows(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t y_from,
                                    int32_t y_to) {
    return rounded_rows(left, top, right, bottom, int64_t{right} - left, int64_t{bottom} - top, y_from, y_to);
}

std::vector<Point> ellipse_path(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return path_of(rounded_outline(left, top, right, bottom, int64_t{right} - left, int64_t{bottom} - top));
}

namespace {

// The range of row i whose four neighbours all lie in the shape; empty when x0 > x1.
RowExtent inner_of(const std::vector<RowExtent>& rows, size_t i) {
    const RowExtent& r = rows[i];
    // A neighbour counts only when it is the next row by y, since clipping can leave rows out.
    const bool has_prev = i > 0 && rows[i - 1].y == r.y - 1;
    const bool has_next = i + 1 < rows.size() && rows[i + 1].y == r.y + 1;
    if (!has_prev || !has_next) {
        // The top and bottom rows have no inner part, so the whole row is border.
        return RowExtent{r.y, 1, 0};
    }
    const RowExtent& p = rows[i - 1];
    const RowExtent& n = rows[i + 1];
    // With row 2..8, the row above 3..7 and the row below 1..9, the inner range is 3..7.
    return RowExtent{r.y, std::max({r.x0 + 1, p.x0, n.x0}), std::min({r.x1 - 1, p.x1, n.x1})};
}

} // namespace

void outline_of_rows(const std::vector<RowExtent>& rows, SpanList& out) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const RowExtent& r = rows[i];
        const RowExtent in = inner_of(rows, i);
        if (in.x0 > in.x1) {
            // Extents are inclusive and spans end exclusive, hence the + 1.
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

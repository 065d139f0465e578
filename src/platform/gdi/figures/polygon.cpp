/*
 * Fills polygons by scanning rows: every non-horizontal edge of every polygon is stored running
 * downwards with its original direction, and the edges are sorted by their top row. On each row
 * inside both the edges' extent and the window, the edges covering that row give exact rational
 * crossings. These crossings are sorted and paired left to right, and each pair counted as inside
 * under the chosen rule becomes one span.
 */
#include "gdi/figures/polygon.h"

#include <algorithm>
#include <vector>

namespace mavo::gdi {

namespace {

struct Edge {
    int64_t x0, y0, x1, y1; // y0 < y1
    int direction;          // +1 downward in the original order, -1 upward
};

struct Crossing {
    int64_t num; // x = num / den, den > 0
    int64_t den;
    int direction;
};

// Smallest integer >= num / den (den > 0).
int64_t ceil_div(int64_t num, int64_t den) {
    const int64_t q = num / den;
    return q + ((num % den) != 0 && num > 0 ? 1 : 0);
}

} // namespace

void fill_polygons(std::span<const Point> points, std::span<const int> counts, bool winding, SpanList& out) {
    std::vector<Edge> edges;
    size_t start = 0;
    for (int n : counts) {
        // A non-positive count, or one reaching past the points, ends the list; the polygons
        // before it are still filled.
        if (n <= 0 || start + static_cast<size_t>(n) > points.size()) {
            break;
        }
        for (int i = 0; i < n; ++i) {
            const Point& p = points[start + static_cast<size_t>(i)];
            // The modulo joins the last point back to the first, closing each polygon.
            const Point& q = points[start + static_cast<size_t>((i + 1) % n)];
            // Horizontal edges never cross a row's sample line, so they are dropped.
            if (p.y == q.y) {
                continue;
            }
            if (p.y < q.y) {
                edges.push_back(Edge{p.x, p.y, q.x, q.y, 1});
            } else {
                edges.push_back(Edge{q.x, q.y, p.x, p.y, -1});
            }
        }
        start += static_cast<size_t>(n);
    }
    if (edges.empty()) {
        return;
    }
    int64_t ymin = INT64_MAX;
    int64_t ymax = INT64_MIN;
    for (const Edge& e : edges) {
        ymin = std::min(ymin, e.y0);
        ymax = std::max(ymax, e.y1);
    }
    const Box& w = out.window();
    ymin = std::max<int64_t>(ymin, w.top);
    ymax = std::min<int64_t>(ymax, w.bottom);
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    std::vector<Crossing> xs;
    size_t next = 0;
    std::vector<const Edge*> active;
    for (int64_t y = ymin; y < ymax; ++y) {
        while (next < edges.size() && edges[next].y0 <= y) {
            active.push_back(&edges[next++]);
        }
        // An edge covers rows y0 <= y < y1, so a vertex two edges share is crossed only once.
        std::erase_if(active, [y](const Edge* e) { return e->y1 <= y; });
        xs.clear();
        for (const Edge* e : active) {
            // x at row y, exactly: x0 + (y - y0) * (x1 - x0) / (y1 - y0).
            const int64_t den = e->y1 - e->y0;
            xs.push_back(Crossing{e->x0 * den + (y - e->y0) * (e->x1 - e->x0), den, e->direction});
        }
        std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) {
            // Denominators are positive, so cross-multiplying keeps the order; 128 bits hold both
            // products.
            return static_cast<__int128>(a.num) * b.den < static_cast<__int128>(b.num) * a.den;
        });
        int count = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            // Under the alternate rule every crossing adds 1 and odd counts are inside.
            count += winding ? xs[i].direction : 1;
            const bool inside = winding ? count != 0 : (count % 2) != 0;
            if (!inside) {
                continue;
            }
            // Pixel x is filled when left crossing <= x < right crossing; with crossings 2.5 and
            // 6, pixels 3 to 5 are filled.
            const int64_t x0 = ceil_div(xs[i].num, xs[i].den);
            const int64_t x1 = ceil_div(xs[i + 1].num, xs[i + 1].den);
            if (x0 < x1) {
                out.add(static_cast<int32_t>(y), static_cast<int32_t>(std::max<int64_t>(x0, INT32_MIN)),
                        static_cast<int32_t>(std::min<int64_t>(x1, INT32_MAX)));
            }
        }
    }
}

} // namespace mavo::gdi

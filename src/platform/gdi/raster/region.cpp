/*
 * Implements the banded region operations declared in region.h. from_spans sorts the spans, merges
 * them into runs one row at a time, and emits one-row bands. combine sweeps every distinct band
 * edge of both inputs and merges the two bands that cover each y interval under the operation.
 * Both paths append through push_band, which coalesces a band into the previous one when their
 * runs match, and both end with finish to recompute the bounds. offset reuses combine to restore
 * the band invariants after it shifts the boxes.
 */
#include "gdi/raster/region.h"

#include "win32/wintypes.h"

#include <algorithm>

namespace mavo::gdi {

// A non-overlapping pair yields Box{}; for example, {0,0,5,5} with {10,0,20,5} gives left 10 and
// right 5, so the result is {0,0,0,0}.
Box intersect(const Box& a, const Box& b) {
    Box r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
    return r.empty() ? Box{} : r;
}

namespace {

struct Run {
    int32_t x0;
    int32_t x1;
    friend bool operator==(const Run&, const Run&) = default;
};

// Appends a run, merging it with the previous one when they touch or overlap (input sorted by x0).
void push_run(std::vector<Run>& runs, int32_t x0, int32_t x1) {
    // Runs that touch merge too, so [0,3) followed by [3,5) becomes [0,5). This relies on the
    // input being sorted by x0.
    if (!runs.empty() && x0 <= runs.back().x1) {
        runs.back().x1 = std::max(runs.back().x1, x1);
    } else {
        runs.push_back(Run{x0, x1});
    }
}

// Appends the band [y0, y1) with `runs`, extending the last band instead when it ends at y0 and holds
// the same runs.
void push_band(std::vector<Box>& boxes, size_t& last_band, int32_t y0, int32_t y1,
               const std::vector<Run>& runs) {
    if (runs.empty()) {
        return;
    }
    // last_band indexes the first box of the most recent band, so the boxes from there to the end
    // are exactly that band. Its start value of SIZE_MAX fails this test, so the first band is
    // never extended.
    if (last_band < boxes.size() && boxes[last_band].bottom == y0 &&
        boxes.size() - last_band == runs.size()) {
        bool same = true;
        for (size_t i = 0; i < runs.size() && same; ++i) {
            same = boxes[last_band + i].left == runs[i].x0 && boxes[last_band + i].right == runs[i].x1;
        }
        if (same) {
            for (size_t i = last_band; i < boxes.size(); ++i) {
                boxes[i].bottom = y1;
            }
            return;
        }
    }
    // The new band starts here; it is the one a later call may extend.
    last_band = boxes.size();
    for (const Run& r : runs) {
        boxes.push_back(Box{r.x0, y0, r.x1, y1});
    }
}

bool apply(RegionOp op, bool a, bool b) {
    switch (op) {
    case RegionOp::And:
        return a && b;
    case RegionOp::Or:
        return a || b;
    case RegionOp::Xor:
        return a != b;
    case RegionOp::Diff:
        return a && !b;
    }
    return false;
}

// Merges the runs of two bands under `op`.
void merge_runs(std::span<const Box> a, std::span<const Box> b, RegionOp op, std::vector<Run>& out) {
    // Walks the edges of both bands in x order and tracks whether x is inside a and inside b. When
    // both bands have an edge at the same x, they are handled in one step, so an end and a start
    // at that x leave no empty run. For a = [0,4), b = [2,6) and Xor, the walk starts a run at 0,
    // ends it at 2, starts one at 4 and ends it at 6, giving [0,2) and [4,6).
    out.clear();
    size_t i = 0;
    size_t j = 0;
    bool in_a = false;
    bool in_b = false;
    bool inside = false;
    int32_t start = 0;
    while (i < a.size() * 2 || j < b.size() * 2) {
        // Edge k of a band: even k is the left edge of box k/2, odd k its right edge.
        const int32_t xa = i < a.size() * 2 ? (i % 2 == 0 ? a[i / 2].left : a[i / 2].right) : INT32_MAX;
        const int32_t xb = j < b.size() * 2 ? (j % 2 == 0 ? b[j / 2].left : b[j / 2].right) : INT32_MAX;
        const int32_t x = std::min(xa, xb);
        if (xa == x) {
            in_a = (i % 2 == 0);
            ++i;
        }
        if (xb == x) {
            in_b = (j % 2 == 0);
            ++j;
        }
        const bool now = apply(op, in_a, in_b);
        if (now && !inside) {
            start = x;
        } else if (!now && inside && start < x) {
            push_run(out, start, x);
        }
        inside = now;
    }
}

} // namespace

// An empty box leaves no boxes, and finish then sets the bounds to {0,0,0,0}.
Region::Region(const Box& box) {
    if (!box.empty()) {
        boxes_.push_back(box);
    }
    finish();
}

Region Region::from_spans(std::vector<Span> spans) {
    // Sorting by y and then x0 groups each row together and gives push_run the x order its merging
    // needs.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    Region r;
    std::vector<Run> runs;
    size_t last_band = SIZE_MAX;
    for (size_t i = 0; i < spans.size();) {
        const int32_t y = spans[i].y;
        runs.clear();
        for (; i < spans.size() && spans[i].y == y; ++i) {
            // The y < INT32_MAX test keeps y + 1 from overflowing. Empty spans are skipped, and a
            // row with no runs left adds no band.
            if (spans[i].x0 < spans[i].x1 && y < INT32_MAX) {
                push_run(runs, spans[i].x0, spans[i].x1);
            }
        }
        // Each row becomes a band one pixel high, and identical neighbouring rows coalesce; for
        // example, rows 0 to 9 of [0,5) become the single box {0,0,5,10}.
        push_band(r.boxes_, last_band, y, y + 1, runs);
    }
    r.finish();
    return r;
}

int Region::complexity() const {
    if (boxes_.empty()) {
        return NULLREGION;
    }
    return boxes_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::span<const Box> Region::row(int32_t y) const {
    // Bands are sorted and do not overlap, so bottoms never decrease and upper_bound finds the
    // first box that ends below y. If that box starts after y, then y lies in a gap between bands.
    auto first = std::upper_bound(boxes_.begin(), boxes_.end(), y,
                                  [](int32_t value, const Box& b) { return value < b.bottom; });
    if (first == boxes_.end() || first->top > y) {
        return {};
    }
    auto last = first;
    while (last != boxes_.end() && last->top == first->top) {
        ++last;
    }
    return {&*first, static_cast<size_t>(last - first)};
}

bool Region::contains(int32_t x, int32_t y) const {
    for (const Box& b : row(y)) {
        if (x >= b.left && x < b.right) {
            return true;
        }
    }
    return false;
}

void Region::offset(int32_t dx, int32_t dy) {
    // The sum is computed in 64 bits and clamped to the int32 range, so a shift saturates at the
    // edge instead of wrapping.
    auto shift = [](int32_t v, int32_t d) {
        const int64_t s = int64_t{v} + d;
        return static_cast<int32_t>(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
    };
    for (Box& b : boxes_) {
        b = Box{shift(b.left, dx), shift(b.top, dy), shift(b.right, dx), shift(b.bottom, dy)};
    }
    // Saturation at the edge of the coordinate space can collapse boxes: rebuild through a combine.
    std::erase_if(boxes_, [](const Box& b) { return b.empty(); });
    *this = combine(Region{}, RegionOp::Or);
}

Region Region::combine(const Region& other, RegionOp op) const {
    // Between two neighbouring values in ys, neither region changes, so each interval becomes at
    // most one band of the result.
    std::vector<int32_t> ys;
    ys.reserve((boxes_.size() + other.boxes_.size()) * 2);
    for (const Box& b : boxes_) {
        ys.push_back(b.top);
        ys.push_back(b.bottom);
    }
    for (const Box& b : other.boxes_) {
        ys.push_back(b.top);
        ys.push_back(b.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    Region r;
    std::vector<Run> runs;
    size_t last_band = SIZE_MAX;
    size_t ia = 0;
    size_t ib = 0;
    // ys only increases, so each cursor only moves forward, and each region's boxes are walked
    // once across the whole sweep.
    auto band_at = [](const std::vector<Box>& boxes, size_t& i, int32_t y) -> std::span<const Box> {
        while (i < boxes.size() && boxes[i].bottom <= y) {
            ++i;
        }
        if (i == boxes.size() || boxes[i].top > y) {
            return {};
        }
        size_t end = i;
        while (end < boxes.size() && boxes[end].top == boxes[i].top) {
            ++end;
        }
        return {&boxes[i], end - i};
    };
    // Intervals where the operation leaves nothing give empty runs, and push_band skips them.
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const int32_t y0 = ys[k];
        const int32_t y1 = ys[k + 1];
        merge_runs(band_at(boxes_, ia, y0), band_at(other.boxes_, ib, y0), op, runs);
        push_band(r.boxes_, last_band, y0, y1, runs);
    }
    r.finish();
    return r;
}

void Region::finish() {
    if (boxes_.empty()) {
        bounds_ = Box{};
        return;
    }
    // Bands are sorted by y, so the top comes from the first box and the bottom from the last.
    // Left and right vary from band to band and need the scan below.
    bounds_ = Box{INT32_MAX, boxes_.front().top, INT32_MIN, boxes_.back().bottom};
    for (const Box& b : boxes_) {
        bounds_.left = std::min(bounds_.left, b.left);
        bounds_.right = std::max(bounds_.right, b.right);
    }
}

} // namespace mavo::gdi

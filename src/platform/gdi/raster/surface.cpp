/*
 * Writes paint into surface pixels through clipped spans. fill_spans rejects each span against the
 * clip bounds, then intersects it with the clip boxes of its row and hands each overlap to
 * paint_run. paint_run writes either a solid colour or a pattern tiled from the paint's origin,
 * with alpha forced to 255. fill_spans_reference produces the same pixels one at a time, using
 * Region::contains.
 */
#include "gdi/raster/surface.h"

#include <algorithm>

namespace mavo::gdi {

namespace {

// Remainder in 0..m-1 for any sign of v (m > 0).
int32_t wrap(int64_t v, int32_t m) {
    // The remainder is shifted into range when negative; for example, v = -3 and m = 8 give r = -3
    // and then 5.
    const int64_t r = v % m;
    return static_cast<int32_t>(r < 0 ? r + m : r);
}

void paint_run(uint32_t* row, int32_t y, int32_t x0, int32_t x1, const Paint& paint) {
    if (paint.pattern == nullptr) {
        std::fill(row + x0, row + x1, paint.colour);
        return;
    }
    // The pattern row is (y - origin_y) mod pattern_height; for example, y = 1, origin_y = 2 and
    // height 8 select row 7.
    const uint32_t* prow =
        paint.pattern + static_cast<size_t>(wrap(int64_t{y} - paint.origin_y, paint.pattern_height)) *
                            static_cast<size_t>(paint.pattern_width);
    int32_t px = wrap(int64_t{x0} - paint.origin_x, paint.pattern_width);
    for (int32_t x = x0; x < x1; ++x) {
        // Pattern pixels are made opaque here, just as pixel_of does for solid colours.
        row[x] = prow[px] | 0xFF000000u;
        if (++px == paint.pattern_width) {
            px = 0;
        }
    }
}

} // namespace

void fill_spans(const Surface& surface, const Region& clip, std::span<const Span> spans, const Paint& paint) {
    const Box& bounds = clip.bounds();
    for (const Span& s : spans) {
        // A span entirely outside the clip bounds is skipped before its row is looked up.
        if (s.y < bounds.top || s.y >= bounds.bottom || s.x1 <= bounds.left || s.x0 >= bounds.right) {
            continue;
        }
        uint32_t* row = surface.row(s.y);
        for (const Box& b : clip.row(s.y)) {
            // Clip boxes in a row are sorted by x, so once a box starts at or past the span's end,
            // no later box can overlap the span.
            if (b.left >= s.x1) {
                break;
            }
            const int32_t x0 = std::max(s.x0, b.left);
            const int32_t x1 = std::min(s.x1, b.right);
            if (x0 < x1) {
                paint_run(row, s.y, x0, x1, paint);
            }
        }
    }
}

void fill_spans_reference(const Surface& surface, const Region& clip, std::span<const Span> spans,
                          const Paint& paint) {
    for (const Span& s : spans) {
        for (int32_t x = s.x0; x < s.x1; ++x) {
            if (!clip.contains(x, s.y)) {
                continue;
            }
            // This computes the same value as paint_run, but the tile position is found again for
            // every pixel.
            uint32_t value = paint.colour;
            if (paint.pattern != nullptr) {
                const int32_t px = wrap(int64_t{x} - paint.origin_x, paint.pattern_width);
                const int32_t py = wrap(int64_t{s.y} - paint.origin_y, paint.pattern_height);
                value = paint.pattern[py * paint.pattern_width + px] | 0xFF000000u;
            }
            surface.row(s.y)[x] = value;
        }
    }
}

} // namespace mavo::gdi

// Pen strokes along paths: the pixels a pen covers, one pixel wide for cosmetic pens, a band with round
// ends and joins for wider ones.
#pragma once

#include "gdi/figures/line.h"
#include "gdi/figures/shapes.h"
#include "win32/wintypes.h"

#include <span>
#include <vector>

namespace mavo::gdi {

// The on/off lengths of a cosmetic pen style; empty for solid styles.
std::span<const uint8_t> dash_pattern(UINT style);

// One-pixel stroke of the lines between consecutive points (and back to the first when closed): drawn
// pixels into `on`, the gaps of a styled pen into `off` when given.
void stroke_thin(std::span<const Point> points, bool closed, UINT style, SpanList& on, SpanList* off);

// Stroke of a pen `width` pixels wide with round ends and joins.
void stroke_wide(std::span<const Point> points, bool closed, int32_t width, SpanList& on);

// The band a wide pen covers between two points, without the round ends.
void wide_segment(Point a, Point b, int32_t width, SpanList& out);

// The dot a pen `width` pixels wide leaves at a point: its round end and join.
class PenTip {
public:
    explicit PenTip(int32_t width);
    void dot(Point p, SpanList& out) const;

private:
    static constexpr int32_t max_cached_width = 1 << 16; // beyond: rows of the window, per dot
    int32_t width_;
    std::vector<RowExtent> rows_; // relative to the point
};

} // namespace mavo::gdi

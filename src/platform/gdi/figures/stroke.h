// Pen strokes along paths: the pixels a pen covers, one pixel wide for cosmetic pens, a band with round
// ends and joins for wider ones.
#pragma once

#include "gdi/figures/line.h"
#include "win32/wintypes.h"

#include <span>

namespace mavo::gdi {

// The on/off lengths of a cosmetic pen style; empty for solid styles.
std::span<const uint8_t> dash_pattern(UINT style);

// One-pixel stroke of the lines between consecutive points (and back to the first when closed): drawn
// pixels into `on`, the gaps of a styled pen into `off` when given.
void stroke_thin(std::span<const Point> points, bool closed, UINT style, SpanList& on, SpanList* off);

// Stroke of a pen `width` pixels wide with round ends and joins.
void stroke_wide(std::span<const Point> points, bool closed, int32_t width, SpanList& on);

// The pixels of a disc of diameter `width` centred on p, as a wide pen draws at its ends and joins.
void pen_dot(Point p, int32_t width, SpanList& out);

} // namespace mavo::gdi

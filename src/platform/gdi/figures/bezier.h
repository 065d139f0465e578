// Cubic Bezier curves as the polylines that GDI draws for them.
#pragma once

#include "gdi/figures/line.h"

#include <vector>

namespace mavo::gdi {

// Appends to `out` the points of the curve from p0 (already in `out`) to p3: halves of the curve, split
// in sixteenths of a pixel, until each piece runs within about a pixel of its chord (at most 256 pieces).
void flatten_bezier(Point p0, Point p1, Point p2, Point p3, std::vector<Point>& out);

} // namespace mavo::gdi

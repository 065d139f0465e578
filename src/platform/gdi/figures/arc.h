// The pieces of an ellipse's outline that arcs, pies and chords follow: the outline pixels from the one
// the start radial points at to the one the end radial points at, in the arc's direction.
#pragma once

#include "gdi/figures/line.h"
#include "gdi/raster/span.h"

#include <vector>

namespace mavo::gdi {

// The centre the radials start from: the middle of the box, rounded down.
Point arc_centre(const Box& box);

// The outline pixels of the ellipse in `box` from the start radial, through `start`, to the end radial,
// through `end`, counter-clockwise on the screen unless `clockwise`; both ends included. Equal radials give
// the whole outline. The pixels follow each other as the pen draws them; a pixel two quarters of the
// outline share comes twice, so that the smallest boxes give as many points as their arcs pass quarters.
std::vector<Point> arc_outline(const Box& box, Point start, Point end, bool clockwise);

} // namespace mavo::gdi

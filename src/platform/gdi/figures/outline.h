// The outlines of ellipses and rounded rectangles as chains of pixels: the path their pens follow, the
// rows their fills cover and the pieces arcs, pies and chords cut out of them.
#pragma once

#include "gdi/figures/line.h"

#include <cstdint>
#include <vector>

namespace mavo::gdi {

// One quarter of the outline of the ellipse through the centres of a w x h box's outer pixels, in doubled
// coordinates from the centre (so that the half-pixel centres of even sizes stay integers): the pixels
// from the right end of the middle row up to the top row, x falling and y rising.
struct QuarterStep {
    int64_t x;
    int64_t y;
};
std::vector<QuarterStep> ellipse_quarter(int64_t w, int64_t h);

// The steps of that quarter for any size: every pixel while the box is traceable, points along the curve a
// few pixels apart beyond (such ellipses are only ever partly visible).
std::vector<QuarterStep> quarter_steps(int64_t w, int64_t h);

// The quarter the arcs of a w x h ellipse walk, in the same coordinates: the same pixels as the ellipse's
// quarter, except that on narrow ellipses the walk ends on reaching the middle column, leaving out rows
// above that the ellipse's outline has.
std::vector<QuarterStep> arc_quarter(int64_t w, int64_t h);

// The outline of the box [left, right) x [top, bottom) with corners that are the quarters of a
// corner_w x corner_h ellipse (the box's own size for an ellipse), counter-clockwise on the screen from
// the right end of the middle row and around to the pixel before it (for odd heights the start pixel
// again). Repeated pixels (those two quarters share) appear once. Corner sizes are at least 1 and at most the
// box's.
std::vector<Point> rounded_outline(int32_t left, int32_t top, int32_t right, int32_t bottom, int64_t corner_w,
                                   int64_t corner_h);

// Whether the box is small enough for rounded_outline (its path has a point for every outline pixel).
bool traceable(int64_t width, int64_t height);

// The pixels of `outline` without the closing repeat of the first: the path pens follow.
std::vector<Point> path_of(std::vector<Point> outline);

} // namespace mavo::gdi

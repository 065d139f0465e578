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

// One pixel of an outline, in path order.
struct OutlinePoint {
    Point at;
    // Direction of the pixel from the centre of its own quarter, y upwards. Each quarter of an ellipse is
    // measured from its own inner corner pixel (for even sizes the two halves have different ones), which
    // is how the ends of arcs are matched to outline pixels.
    int64_t dx;
    int64_t dy;
    bool upper;   // belongs to a quarter above the middle (the right and left ends of the middle row of an
    bool lower;   // odd-sized ellipse belong to both halves)
    bool closing; // the pixel that completes the turn: it comes after every direction
};

// The outline of the box [left, right) x [top, bottom) with corners that are the quarters of a
// corner_w x corner_h ellipse (the box's own size for an ellipse), counter-clockwise on the screen from
// the right end of the middle row and around to the pixel before it (for odd heights the start pixel
// again, as the closing point). Corner sizes are at least 1 and at most the box's.
std::vector<OutlinePoint> rounded_outline(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                          int64_t corner_w, int64_t corner_h);

// Whether the box is small enough for rounded_outline (its path has a point for every outline pixel).
bool traceable(int64_t width, int64_t height);

// The pixels of `outline` without repeats: the path pens follow.
std::vector<Point> path_of(const std::vector<OutlinePoint>& outline);

} // namespace mavo::gdi

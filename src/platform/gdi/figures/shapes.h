// Closed figures bounded by a box: ellipses and rounded rectangles, as rows of pixels.
#pragma once

#include "gdi/figures/line.h"

#include <cstdint>
#include <vector>

namespace mavo::gdi {

// Inclusive x extent of one row of a figure.
struct RowExtent {
    int32_t y;
    int32_t x0;
    int32_t x1; // x0 <= x1
};

// The rows of the ellipse inscribed in the box [left, right) x [top, bottom) (right > left, bottom > top),
// top row first. Only rows within [y_from, y_to) are produced.
std::vector<RowExtent> ellipse_rows(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t y_from,
                                    int32_t y_to);

// The outline pixels of that ellipse as a closed path, counter-clockwise on the screen from the right end
// of its middle row, without the points inside straight runs: the path a wide pen strokes.
std::vector<Point> ellipse_path(int32_t left, int32_t top, int32_t right, int32_t bottom);

// The rows of a rectangle [left, right) x [top, bottom) whose corners are quarters of a
// corner_w x corner_h ellipse (corner sizes at least 1 and at most the box's); only rows within
// [y_from, y_to).
std::vector<RowExtent> rounded_rows(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                    int64_t corner_w, int64_t corner_h, int32_t y_from, int32_t y_to);

// The outline of a filled shape given by its rows: the pixels of each row that are not inside both
// neighbouring rows, which is what a one-pixel pen draws around the shape.
void outline_of_rows(const std::vector<RowExtent>& rows, SpanList& out);

// The interior of a shape given by its rows: each row without its outline pixels.
void interior_of_rows(const std::vector<RowExtent>& rows, SpanList& out);

} // namespace mavo::gdi

// Geometry helpers shared by the document, the meters and the shape views: a table-driven cosine and sine
// in degrees, the intersection of two lines in integer coordinates, a point on an ellipse, and rectangle
// normalisation. The cosine and sine are one table lookup, one multiplication and one addition; the meters
// call them for every tick, label and needle.
#pragma once

#include "win32/winapi.h"

#include <cstdint>

// Row i: cos(i degrees) rounded to 6 decimals, and the step to the next row, cos(i + 1) - cos(i), rounded
// to 7 significant digits (row 90 repeats the step of row 89).
extern const double g_CosTable[91][2];

// Angles in degrees; the whole part must fit in 16 bits (beyond that the result has no meaning, but the
// table is never read outside its rows).
double CosDeg(float degrees);
double SinDeg(float degrees);

// The meeting point of the line through p1 and p2 with the line through p3 and p4, in integers truncated
// toward zero; written only when found. Fails for a degenerate point pair and for (nearly) parallel lines.
BOOL IntersectLines(POINT* meet, POINT p1, POINT p2, POINT p3, POINT p4);

// The point at `fraction` of a full turn on the ellipse with radii rx, ry, relative to its centre: 0 is the
// top (0, -ry), 0.25 the right (rx, 0); it runs clockwise on the screen.
POINT PointOnEllipse(int32_t rx, int32_t ry, double fraction);

// Swaps left and right when left > right, top and bottom when top > bottom.
void NormalizeRect(RECT& rect);

// 32-bit results of wider intermediate arithmetic: geometry beyond the 32-bit range has no meaning, but
// computing it must not be undefined.
inline int32_t Wrap32(int64_t value) {
    return static_cast<int32_t>(value);
}
// double to int, truncated toward zero, saturating at the 32-bit limits (NaN gives 0).
int32_t TruncToInt32(double value);

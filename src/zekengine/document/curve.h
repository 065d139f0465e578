// Curves the library draws for its callers with the pen selected into their device context: chains of
// cubic Bezier segments, and smooth curves through points (a cardinal spline; Catmull-Rom at tension 1)
// drawn as ten straight pieces a span.
#pragma once

#include "win32/winapi.h"

struct CurveVector {
    float x;
    float y;
};

// PolyBezier with the points as given (3n + 1 of them); its result. A negative count draws nothing.
int DrawBezier(HDC dc, const POINT* points, int count);
// A smooth curve through `count` points; 0 for a null device context or points, or fewer than 2 points.
// A tension above 1 is taken as 1. The current position is the same afterwards as before.
int DrawCurve(HDC dc, const POINT* points, int count, float tension);
// The span from points[index] to points[index + 1].
void DrawCurveSpan(HDC dc, const POINT* points, int count, int index, float tension);
// One cubic Hermite piece from p1 to p2 with tangents t1 and t2, as `steps` straight lines ending
// exactly on p2.
void DrawHermiteSpan(HDC dc, POINT p1, POINT p2, CurveVector t1, CurveVector t2, int steps);

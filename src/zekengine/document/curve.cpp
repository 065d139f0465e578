/*
 * Draws Bezier chains and smooth curves through points with GDI calls on the caller's device
 * context. DrawCurve moves to the first point and gives each pair of neighbouring points to
 * DrawCurveSpan. DrawCurveSpan derives the two tangents of its span, and DrawHermiteSpan draws the
 * span as LineTo calls from the current position. At the end, DrawCurve puts back the position it
 * saved at the start.
 */
#include "document/curve.h"

#include "document/geometry.h"

int DrawBezier(HDC dc, const POINT* points, int count) {
    // The count goes to the drawing layer unsigned: a negative one would name billions of points.
    if (count < 0) {
        return 0;
    }
    return PolyBezier(dc, points, static_cast<DWORD>(count));
}

int DrawCurve(HDC dc, const POINT* points, int count, float tension) {
    if (dc == nullptr || points == nullptr || count < 2) {
        return 0;
    }
    if (tension > 1.0f) {
        tension = 1.0f;
    }
    POINT previous = {0, 0};
    MoveToEx(dc, points[0].x, points[0].y, &previous);
    // `count` points make count - 1 spans, and each span starts where the last one ended, so the
    // line is unbroken.
    for (int index = 0; index < count - 1; ++index) {
        DrawCurveSpan(dc, points, count, index, tension);
    }
    MoveToEx(dc, previous.x, previous.y, nullptr);
    return 1;
}

void DrawCurveSpan(HDC dc, const POINT* points, int count, int index, float tension) {
    const POINT p1 = points[index];
    const POINT p2 = points[index + 1];
    // At either end the missing neighbour is replaced by the end point itself, so the end tangent
    // takes only one side into account.
    const POINT before = index > 0 ? points[index - 1] : points[0];
    const POINT after = index < count - 2 ? points[index + 2] : points[count - 1];
    const auto tangent = [tension](LONG to, LONG from) {
        return static_cast<float>(static_cast<double>(static_cast<float>(int64_t{to} - from) * tension) /
                                  2.0);
    };
    // For points (0,0), (10,0), (20,0) at tension 1, span 0 has before = (0,0), so t1.x = (10 - 0)
    // / 2 = 5 and t2.x = (20 - 0) / 2 = 10.
    const CurveVector t1 = {tangent(p2.x, before.x), tangent(p2.y, before.y)};
    const CurveVector t2 = {tangent(after.x, p1.x), tangent(after.y, p1.y)};
    DrawHermiteSpan(dc, p1, p2, t1, t2, 10);
}

void DrawHermiteSpan(HDC dc, POINT p1, POINT p2, CurveVector t1, CurveVector t2, int steps) {
    // Single precision where the drawing code has always used it; the sums in double.
    const float step = 1.0f / static_cast<float>(steps);
    // Steps 1 to steps - 1 give the inner points. With the tangents above and 10 steps, s = 0.5
    // weighs 0, 5, 10 and 10 by 0.5, 0.125, 0.5 and -0.125, which gives x = 4.375.
    for (int k = 1; k < steps; ++k) {
        const float s = static_cast<float>(k) * step;
        const float s2 = s * s;
        const float s3 = s2 * s;
        const double h1 = 2 * s3 - 3 * s2 + 1;
        const double h2 = -2 * s3 + 3 * s2;
        const double h3 = s3 - 2 * s2 + s;
        const double h4 = s3 - s2;
        const double x =
            static_cast<double>(p1.x) * h1 + t1.x * h3 + static_cast<double>(p2.x) * h2 + t2.x * h4;
        const double y =
            static_cast<double>(p1.y) * h1 + t1.y * h3 + static_cast<double>(p2.y) * h2 + t2.y * h4;
        LineTo(dc, TruncToInt32(x), TruncToInt32(y));
    }
    LineTo(dc, p2.x, p2.y);
}

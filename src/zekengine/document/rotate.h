// Turning points and rectangles about a centre. The views turn a drawing by quarter turns, which are exact
// (integer additions and subtractions). The y axis grows downwards and a positive angle turns
// counter-clockwise on the screen: a point right of the centre moves above it after 90 degrees.
#pragma once

#include "win32/winapi.h"

#include <cstdint>

class CZEKRotate {
public:
    CZEKRotate();
    // The angle is held normalised to 0..359 (-90 is held as 270).
    CZEKRotate(const POINT& centre, int degrees);
    virtual ~CZEKRotate();

    int RotatePoint(POINT& p);
    int RotatePoints(POINT& a, POINT& b);
    // Turns the corners (left, top) and (right, bottom) and rebuilds a rectangle in order from them.
    int RotateRect(RECT& r);

    int32_t GetAngle() const { return m_nAngle; }

private:
    int32_t m_nAngle = 0;
    int32_t m_nCenterX = 0;
    int32_t m_nCenterY = 0;
};

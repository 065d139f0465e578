/*
 * Turns points and rectangles about a centre by an angle fixed at construction. RotateRect passes
 * its two corners to RotatePoints, which turns each through RotatePoint, and every method returns
 * 1. Each call changes its arguments in place.
 */
#include "document/rotate.h"

#include "document/geometry.h"

#include <cmath>

CZEKRotate::CZEKRotate() = default;

// In C++ a remainder keeps the dividend's sign, so a negative one is lifted by 360: -90 gives 270,
// 450 gives 90, 720 gives 0.
CZEKRotate::CZEKRotate(const POINT& centre, int degrees)
    : m_nAngle(degrees % 360 < 0 ? degrees % 360 + 360 : degrees % 360), m_nCenterX(centre.x),
      m_nCenterY(centre.y) {}

CZEKRotate::~CZEKRotate() = default;

int CZEKRotate::RotatePoint(POINT& p) {
    // A quarter turn repeats one exact step, in 64-bit sums that are wrapped back to 32 bits.
    // About centre (0,0), (1,0) becomes (0,-1) after 90 degrees and (-1,0) after 180.
    if (m_nAngle % 90 == 0) {
        for (int step = 0; step < m_nAngle / 90; ++step) {
            const int64_t x = p.x, y = p.y;
            p.x = Wrap32(m_nCenterX + (y - m_nCenterY));
            p.y = Wrap32(m_nCenterY - (x - m_nCenterX));
        }
        return 1;
    }
    // No caller turns by other angles; they turn in polar form, rounded to whole units.
    const double dx = static_cast<double>(p.x) - m_nCenterX;
    const double dy = static_cast<double>(p.y) - m_nCenterY;
    const double c = CosDeg(static_cast<float>(m_nAngle));
    const double s = SinDeg(static_cast<float>(m_nAngle));
    // Adding 0.5 and taking the floor rounds halves upwards: 2.5 gives 3 and -2.5 gives -2.
    p.x = TruncToInt32(std::floor(m_nCenterX + dx * c + dy * s + 0.5));
    p.y = TruncToInt32(std::floor(m_nCenterY - dx * s + dy * c + 0.5));
    return 1;
}

int CZEKRotate::RotatePoints(POINT& a, POINT& b) {
    RotatePoint(a);
    RotatePoint(b);
    return 1;
}

int CZEKRotate::RotateRect(RECT& r) {
    POINT a = {r.left, r.top};
    POINT b = {r.right, r.bottom};
    RotatePoints(a, b);
    // The turned corners can swap order, so each edge takes the smaller or larger of the two
    // coordinates.
    r.left = a.x < b.x ? a.x : b.x;
    r.right = a.x < b.x ? b.x : a.x;
    r.top = a.y < b.y ? a.y : b.y;
    r.bottom = a.y < b.y ? b.y : a.y;
    return 1;
}

// arc, pie and chord: a piece of the ellipse inscribed in a rectangle between two rays from its centre.
#include "document/geometry.h"
#include "views/viewshape.h"
#include "views/viewshape_paint.h"

#include <cmath>
#include <memory>

// ---- geometry
// --------------------------------------------------------------------------------------------------

CZEKViewArcShape::ArcGeometry CZEKViewArcShape::GetDrawArc(const RECT& target, bool shift) const {
    // Each of the eight geometry words goes through the same mapping: words 0 to 3 are the
    // bounding rectangle of the ellipse, words 4 and 5 the point the start ray passes through, and
    // words 6 and 7 the point the end ray passes through. Each x goes through zek::MapCoord with
    // the target's width, the reference width and the target's left edge, and each y likewise with
    // the heights and the top edge.
    const LONG w = target.right - target.left;
    const LONG h = target.bottom - target.top;
    const LONG rw = GetRefWidth();
    const LONG rh = GetRefHeight();
    ArcGeometry g{};
    // Without a reference extent there is nothing to scale by: a pie collapses onto the target's edge, the
    // other kinds onto 0.
    const LONG xDegenerate = GetType() == ELEM_PIE ? target.left : 0;
    const LONG yDegenerate = GetType() == ELEM_PIE ? target.top : 0;
    auto mx = [&](LONG x) { return rw < 1 ? xDegenerate : zek::MapCoord(x, w, rw, target.left); };
    auto my = [&](LONG y) { return rh < 1 ? yDegenerate : zek::MapCoord(y, h, rh, target.top); };
    g.rect = RECT{mx(m_geo[0]), my(m_geo[1]), mx(m_geo[2]), my(m_geo[3])};
    g.start = POINT{mx(m_geo[4]), my(m_geo[5])};
    g.end = POINT{mx(m_geo[6]), my(m_geo[7])};
    // When shifting, the rectangle is moved with zek::ShiftRect, but the two ray points move by a
    // fixed 2 units on each axis, whatever the target.
    if (shift) {
        zek::ShiftRect(g.rect, target);
        g.start.x += 2;
        g.start.y += 2;
        g.end.x += 2;
        g.end.y += 2;
    }
    return g;
}

// Only the two ray points, words 4 to 7, are limited to the reference area; the bounding rectangle
// in words 0 to 3 is not clamped here.
void CZEKViewArcShape::ClampEndPoints() {
    POINT p[2] = {{m_geo[4], m_geo[5]}, {m_geo[6], m_geo[7]}};
    zek::ClampPoints(p, GetRefWidth(), GetRefHeight());
    m_geo[4] = p[0].x;
    m_geo[5] = p[0].y;
    m_geo[6] = p[1].x;
    m_geo[7] = p[1].y;
}

// The x words are 0, 2, 4 and 6. Each sum is formed in 64 bits so it cannot overflow before
// zek::Sat turns it back into a LONG. The ray points are clamped afterwards, and the result is
// always 1.
int CZEKViewArcShape::OffsetX(int d) {
    for (size_t i : {0u, 2u, 4u, 6u}) {
        m_geo[i] = zek::Sat(int64_t(m_geo[i]) + d);
    }
    ClampEndPoints();
    return 1;
}

int CZEKViewArcShape::OffsetY(int d) {
    for (size_t i : {1u, 3u, 5u, 7u}) {
        m_geo[i] = zek::Sat(int64_t(m_geo[i]) + d);
    }
    ClampEndPoints();
    return 1;
}

// The rectangle and both ray points are turned by the same CZEKRotate, and then the ray points are
// clamped. The value returned is whatever TurnBy gives back.
int CZEKViewArcShape::Rotate(const POINT* centre, int degrees) {
    return TurnBy(centre, degrees, [this](CZEKRotate& rotate, int) {
        RECT r = WordsRect();
        POINT a{m_geo[4], m_geo[5]};
        POINT b{m_geo[6], m_geo[7]};
        rotate.RotateRect(r);
        rotate.RotatePoints(a, b);
        SetWordsRect(r);
        m_geo[4] = a.x;
        m_geo[5] = a.y;
        m_geo[6] = b.x;
        m_geo[7] = b.y;
        ClampEndPoints();
        return true;
    });
}

// ---- drawing
// ---------------------------------------------------------------------------------------------------

CZEKViewElm* CZEKViewArc::CreateInstance() const {
    // Builds a new element from the reference extent alone, and the caller owns the raw pointer it
    // returns. The pie and chord versions below work the same way.
    return new CZEKViewArc(GetRefWidth(), GetRefHeight());
}
CZEKViewElm* CZEKViewPie::CreateInstance() const {
    return new CZEKViewPie(GetRefWidth(), GetRefHeight());
}
CZEKViewElm* CZEKViewChord::CreateInstance() const {
    return new CZEKViewChord(GetRefWidth(), GetRefHeight());
}

// Nothing is drawn unless kDrawFull is set and a target is given, and the result is 1 either way.
// GDI's Arc sweeps from the start ray to the end ray in the device context's arc direction, so the
// direction is fixed to counter-clockwise for this call.
int CZEKViewArc::Draw(HDC dc, const RECT* target, DWORD flags) {
    if (!(flags & zek::kDrawFull) || !target) {
        return 1;
    }
    const ArcGeometry g = GetDrawArc(*target, Shifts(flags));
    zek::OpenPaint paint(dc, *this);
    zek::ArcDirectionScope direction(dc, AD_COUNTERCLOCKWISE);
    Arc(dc, g.rect.left, g.rect.top, g.rect.right, g.rect.bottom, g.start.x, g.start.y, g.end.x, g.end.y);
    return 1;
}

// Shared by pie and chord, with the flag choosing which GDI call is made. ClosedPaint gets the
// mapped ellipse rectangle as the box for its draft brush.
int CZEKViewArcShape::DrawClosed(HDC dc, const RECT* target, DWORD flags, bool pie) {
    if (!(flags & zek::kDrawFull) || !target) {
        return 1;
    }
    const ArcGeometry g = GetDrawArc(*target, Shifts(flags));
    zek::ClosedPaint paint(dc, *this, g.rect);
    zek::ArcDirectionScope direction(dc, AD_COUNTERCLOCKWISE);
    if (pie) {
        Pie(dc, g.rect.left, g.rect.top, g.rect.right, g.rect.bottom, g.start.x, g.start.y, g.end.x, g.end.y);
    } else {
        Chord(dc, g.rect.left, g.rect.top, g.rect.right, g.rect.bottom, g.start.x, g.start.y, g.end.x,
              g.end.y);
    }
    return 1;
}

// ---- regions
// ---------------------------------------------------------------------------------------------------

namespace {

// If A and B share x, the line is vertical and P must share that x; when A equals B, any P counts.
// If they share y, P must share that y. Otherwise the slopes A to P and A to B are compared within
// 0.1. For example, with A=(0,0) and B=(10,5) the slope is 0.5: P=(4,2) matches, and P=(4,3), with
// a slope of 0.75, does not. A P that shares exactly one coordinate with A counts only if it
// equals A or B.
bool IsOnLine(POINT p, POINT a, POINT b) {
    if (a.x == b.x) {
        return p.x == a.x || a.y == b.y;
    }
    if (a.y == b.y) {
        return p.y == a.y;
    }
    if (p.x != a.x && p.y != a.y) {
        const double slopeP = double(p.y - a.y) / double(p.x - a.x);
        const double slopeAB = double(a.y - b.y) / double(a.x - b.x);
        return std::fabs(slopeP - slopeAB) < 0.1;
    }
    return (p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y);
}

// P lies on the ray that starts at A and passes through B.
bool IsOnRay(POINT p, POINT a, POINT b) {
    // The side test uses >= only where B lies below or to the right of A, so A itself is on the
    // ray only in those directions.
    return IsOnLine(p, a, b) && ((b.y > a.y && p.y >= a.y) || (b.y < a.y && p.y < a.y) ||
                                 (b.x > a.x && p.x >= a.x) || (b.x < a.x && p.x < a.x));
}

// P lies in the box spanned by A and B, edges included.
bool IsInSegmentBox(POINT p, POINT a, POINT b) {
    return !(p.x < a.x && p.x < b.x) && !(p.x > a.x && p.x > b.x) && !(p.y < a.y && p.y < b.y) &&
           !(p.y > a.y && p.y > b.y);
}

// The edge (0 top, 1 right, 2 bottom, 3 left) where the ray from m through q leaves the rectangle of corners
// k, and the point where it does; -1 when it meets none.
int RayExit(const POINT (&k)[5], POINT m, POINT q, POINT& at) {
    // The corners form a closed ring, k[4] being k[0], so edge j runs from k[j] to k[j+1]. The
    // edges are tried top, right, bottom, left, so at a corner the earlier edge wins.
    for (int j = 0; j < 4; ++j) {
        POINT p;
        if (IntersectLines(&p, m, q, k[j], k[j + 1]) && IsOnRay(p, m, q) &&
            IsInSegmentBox(p, k[j], k[j + 1])) {
            at = p;
            return j;
        }
    }
    return -1;
}

} // namespace

// The slice is the ellipse of the unshifted geometry, ANDed with a polygon bounded by the two
// rays. With the centre included, that polygon makes a pie wedge; without it, it cuts along the
// chord. Returns null for a null target or when the ellipse region cannot be made, and otherwise a
// region the caller owns.
HRGN CZEKViewArcShape::CreateSliceRgn(const RECT* target, bool withCentre) const {
    if (!target) {
        return nullptr;
    }
    const ArcGeometry g = GetDrawArc(*target, false);
    const RECT& R = g.rect;
    zek::Region ellipse(CreateEllipticRgn(R.left, R.top, R.right, R.bottom));
    if (!ellipse) {
        return nullptr;
    }
    const POINT k[5] = {
        {R.left, R.top}, {R.right, R.top}, {R.right, R.bottom}, {R.left, R.bottom}, {R.left, R.top}};
    // The centre is found by integer division: R=(0,0,101,50) gives m=(50,25).
    const POINT m{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
    POINT p0, p1;
    const int e0 = RayExit(k, m, g.start, p0);
    // The end ray is looked at only when the start ray found an edge. If either ray misses every
    // edge, the whole ellipse is returned.
    const int e1 = e0 < 0 ? -1 : RayExit(k, m, g.end, p1);
    if (e1 < 0) {
        return ellipse.release();
    }
    // The outline runs from the start ray's exit counter-clockwise along the border to the end ray's exit.
    POINT outline[16];
    int n = 0;
    if (withCentre) {
        outline[n++] = m;
    }
    outline[n++] = p0;
    // When p1 lies on edge e0 between p0 and that edge's first corner k[e0], no corner is needed.
    if (IsOnRay(p1, p0, k[e0]) && (p1.x != p0.x || p1.y != p0.y)) {
        outline[n++] = p1;
    } else {
        // Corners are taken backwards from k[e0], wrapping from 0 to 4, until k[e1+1], the far
        // corner of the end edge. With the start on the top edge (e0=0) and the end on the bottom
        // edge (e1=2), the outline is m, p0, k[0] top-left, k[3] bottom-left, p1.
        int corner = e0;
        // At most four corners lie between the two exits.
        for (int guard = 0; guard < 5; ++guard) {
            outline[n++] = k[corner];
            if (corner == 0) {
                corner = 4;
            }
            if (corner == e1 + 1) {
                break;
            }
            --corner;
        }
        outline[n++] = p1;
    }
    // If the polygon cannot be made, the ellipse is returned uncut.
    zek::Region polygon(CreatePolygonRgn(outline, n, ALTERNATE));
    if (polygon) {
        CombineRgn(ellipse.get(), ellipse.get(), polygon.get(), RGN_AND);
    }
    return ellipse.release();
}

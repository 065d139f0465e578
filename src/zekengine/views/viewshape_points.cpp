// Shape kinds whose geometry is a list of points: line, polyline and polygon.
#include "views/viewshape.h"
#include "views/viewshape_paint.h"

#include <memory>

namespace {

// Limits the two end points of a line to the reference area.
void ClampLine(std::array<LONG, CZEKViewShape::kGeometryWords>& geo, LONG cx, LONG cy) {
    POINT p[2] = {{geo[0], geo[1]}, {geo[2], geo[3]}};
    zek::ClampPoints(p, cx, cy);
    geo[0] = p[0].x;
    geo[1] = p[0].y;
    geo[2] = p[1].x;
    geo[3] = p[1].y;
}

} // namespace

// ---- line
// ------------------------------------------------------------------------------------------------------

CZEKViewElm* CZEKViewLine::CreateInstance() const {
    return new CZEKViewLine(GetRefWidth(), GetRefHeight());
}

// Each end is mapped separately. The line runs from a, made the current position for the call, to
// b.
int CZEKViewLine::Draw(HDC dc, const RECT* target, DWORD flags) {
    if (!(flags & zek::kDrawFull) || !target) {
        return 1;
    }
    POINT a = MapPoint(m_geo[0], m_geo[1], *target);
    POINT b = MapPoint(m_geo[2], m_geo[3], *target);
    if (Shifts(flags)) {
        zek::ShiftPoint(a, *target);
        zek::ShiftPoint(b, *target);
    }
    zek::OpenPaint paint(dc, *this);
    zek::PositionScope position(dc, a.x, a.y);
    LineTo(dc, b.x, b.y);
    return 1;
}

// The line's x words are 0 and 2; its y words are 1 and 3.
int CZEKViewLine::OffsetX(int d) {
    m_geo[0] = zek::Sat(int64_t(m_geo[0]) + d);
    m_geo[2] = zek::Sat(int64_t(m_geo[2]) + d);
    ClampLine(m_geo, GetRefWidth(), GetRefHeight());
    return 1;
}

int CZEKViewLine::OffsetY(int d) {
    m_geo[1] = zek::Sat(int64_t(m_geo[1]) + d);
    m_geo[3] = zek::Sat(int64_t(m_geo[3]) + d);
    ClampLine(m_geo, GetRefWidth(), GetRefHeight());
    return 1;
}

int CZEKViewLine::Rotate(const POINT* centre, int degrees) {
    return TurnBy(centre, degrees, [this](CZEKRotate& rotate, int) {
        POINT a{m_geo[0], m_geo[1]};
        POINT b{m_geo[2], m_geo[3]};
        rotate.RotatePoints(a, b);
        m_geo[0] = a.x;
        m_geo[1] = a.y;
        m_geo[2] = b.x;
        m_geo[3] = b.y;
        ClampLine(m_geo, GetRefWidth(), GetRefHeight());
        return true;
    });
}

// ---- polyline and polygon
// --------------------------------------------------------------------------------------

bool CZEKViewPolyShape::CheckPointCount() const {
    // Word 0 holds the point count, which must lie between 2 and kMaxPoints. Point i sits in words
    // 1+2i and 2+2i, so three points use words 1 to 6.
    return m_geo[0] >= 2 && m_geo[0] <= kMaxPoints;
}

// When the count check fails, false is returned with n and out left untouched. Otherwise n points
// are mapped and, if the flags ask, shifted.
bool CZEKViewPolyShape::GetDrawPoints(const RECT& target, DWORD drawFlags, std::array<POINT, kMaxPoints>& out,
                                      int& n) const {
    if (!CheckPointCount()) {
        return false;
    }
    n = m_geo[0];
    const bool shift = Shifts(drawFlags);
    for (int i = 0; i < n; ++i) {
        POINT& p = out[static_cast<size_t>(i)];
        p = MapPoint(m_geo[static_cast<size_t>(1 + 2 * i)], m_geo[static_cast<size_t>(2 + 2 * i)], target);
        if (shift) {
            zek::ShiftPoint(p, target);
        }
    }
    return true;
}

namespace {

// Copies the points out, changes each one, clamps them all to the reference area together and
// writes them back. The count in word 0 is used as an index bound unchecked, so callers run
// CheckPointCount first. The result is always 1.
template <typename Change>
int ChangePoints(std::array<LONG, CZEKViewShape::kGeometryWords>& geo, LONG cx, LONG cy, Change change) {
    const int n = geo[0];
    std::array<POINT, CZEKViewShape::kMaxPoints> points;
    for (int i = 0; i < n; ++i) {
        points[static_cast<size_t>(i)] =
            POINT{geo[static_cast<size_t>(1 + 2 * i)], geo[static_cast<size_t>(2 + 2 * i)]};
    }
    std::span<POINT> used(points.data(), static_cast<size_t>(n));
    for (POINT& p : used) {
        change(p);
    }
    zek::ClampPoints(used, cx, cy);
    for (int i = 0; i < n; ++i) {
        geo[static_cast<size_t>(1 + 2 * i)] = points[static_cast<size_t>(i)].x;
        geo[static_cast<size_t>(2 + 2 * i)] = points[static_cast<size_t>(i)].y;
    }
    return 1;
}

} // namespace

// A count out of range returns 0 with the geometry unchanged.
int CZEKViewPolyShape::OffsetX(int d) {
    if (!CheckPointCount()) {
        return 0;
    }
    return ChangePoints(m_geo, GetRefWidth(), GetRefHeight(),
                        [d](POINT& p) { p.x = zek::Sat(int64_t(p.x) + d); });
}

int CZEKViewPolyShape::OffsetY(int d) {
    if (!CheckPointCount()) {
        return 0;
    }
    return ChangePoints(m_geo, GetRefWidth(), GetRefHeight(),
                        [d](POINT& p) { p.y = zek::Sat(int64_t(p.y) + d); });
}

int CZEKViewPolyShape::Rotate(const POINT* centre, int degrees) {
    if (!CheckPointCount()) {
        return 0;
    }
    // Every point is turned by the same CZEKRotate and then clamped.
    return TurnBy(centre, degrees, [this](CZEKRotate& rotate, int) {
        return ChangePoints(m_geo, GetRefWidth(), GetRefHeight(),
                            [&rotate](POINT& p) { rotate.RotatePoint(p); });
    });
}

CZEKViewElm* CZEKViewPolyline::CreateInstance() const {
    return new CZEKViewPolyline(GetRefWidth(), GetRefHeight());
}

// Unlike most kinds, this returns 0 when the target is missing or the count is out of range. A
// count of at least 2 makes points[0] valid.
int CZEKViewPolyline::Draw(HDC dc, const RECT* target, DWORD flags) {
    if (!(flags & zek::kDrawFull)) {
        return 1;
    }
    std::array<POINT, kMaxPoints> points;
    int n = 0;
    if (!target || !GetDrawPoints(*target, flags, points, n)) {
        return 0;
    }
    zek::OpenPaint paint(dc, *this);
    zek::PositionScope position(dc, points[0].x, points[0].y);
    for (int i = 1; i < n; ++i) {
        LineTo(dc, points[static_cast<size_t>(i)].x, points[static_cast<size_t>(i)].y);
    }
    return 1;
}

CZEKViewElm* CZEKViewPolygon::CreateInstance() const {
    return new CZEKViewPolygon(GetRefWidth(), GetRefHeight());
}

int CZEKViewPolygon::Draw(HDC dc, const RECT* target, DWORD flags) {
    if (!(flags & zek::kDrawFull)) {
        return 1;
    }
    std::array<POINT, kMaxPoints> points;
    int n = 0;
    if (!target || !GetDrawPoints(*target, flags, points, n)) {
        return 0;
    }
    // The bounding box of the mapped points is the box for the draft brush.
    RECT box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 1; i < n; ++i) {
        const POINT& p = points[static_cast<size_t>(i)];
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    zek::ClosedPaint paint(dc, *this, box);
    Polygon(dc, points.data(), n);
    return 1;
}

HRGN CZEKViewPolygon::CreateRgn(const RECT* target) const {
    std::array<POINT, kMaxPoints> points;
    int n = 0;
    if (!target || !GetDrawPoints(*target, 0, points, n)) {
        return nullptr;
    }
    // ALTERNATE fill leaves areas where the outline crosses itself alternately inside and outside
    // the region.
    return CreatePolygonRgn(points.data(), n, ALTERNATE);
}

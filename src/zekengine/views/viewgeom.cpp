#include "views/viewgeom.h"

#include "views/gdiobj.h"

namespace zek {

void ShiftRect(RECT& r, const RECT& target) {
    r.left += 2;
    r.top += 2;
    if (r.right + 2 <= target.right) {
        r.right += 2;
    }
    if (r.bottom + 2 <= target.bottom) {
        r.bottom += 2;
    }
}

void ShiftPoint(POINT& p, const RECT& target) {
    if (p.x + 2 <= target.right) {
        p.x += 2;
    }
    if (p.y + 2 <= target.bottom) {
        p.y += 2;
    }
}

void ClampPoints(std::span<POINT> points, LONG cx, LONG cy) {
    for (POINT& p : points) {
        p.x = std::clamp<LONG>(p.x, 0, std::max<LONG>(cx, 0));
        p.y = std::clamp<LONG>(p.y, 0, std::max<LONG>(cy, 0));
    }
}

void ClampRect(RECT& r, LONG cx, LONG cy) {
    if (r.left < 0) {
        r.right -= r.left;
        r.left = 0;
    }
    if (r.right > cx) {
        r.left += cx - r.right;
        r.right = cx;
        if (r.left < 0) {
            r.left = 0;
        }
    }
    if (r.top < 0) {
        r.bottom -= r.top;
        r.top = 0;
    }
    if (r.bottom > cy) {
        r.top += cy - r.bottom;
        r.bottom = cy;
        if (r.top < 0) {
            r.top = 0;
        }
    }
}

void ClampCircle(LONG& x, LONG& y, LONG r, LONG cx, LONG cy) {
    if (x - r < 0) {
        x = r;
    }
    if (y - r < 0) {
        y = r;
    }
    if (x + r > cx) {
        x = cx - r;
    }
    if (y + r > cy) {
        y = cy - r;
    }
}

} // namespace zek

namespace {

// One axis of an anchored mapping, in 64 bits: the element's near and far edge along it in reference units,
// the target's near and far edge, the target's extent and the reference extent.
struct Axis {
    int64_t eNear, eFar, tNear, tFar, size, ref;
};

// Keeps an intermediate length within 2^32 so that its product with a coordinate fits in 64 bits.
int64_t Bounded(int64_t v) {
    return std::clamp<int64_t>(v, -(int64_t(1) << 32), int64_t(1) << 32);
}

// Length flags: the two edges of the axis that runs along the anchored edge.
void LengthEdges(DWORD flag, const Axis& a, int64_t& lo, int64_t& hi) {
    switch (flag & zek::kLengthMask) {
    case 0x100000: // keep length
        lo = a.eNear * a.size / a.ref + a.tNear;
        hi = lo + (a.eFar - a.eNear);
        break;
    case 0x200000: // as drawn
        lo = a.eNear * a.size / a.ref + a.tNear;
        hi = a.eFar * a.size / a.ref + a.tNear;
        break;
    default: // keep borders
        lo = a.tNear + a.eNear;
        hi = a.tFar - (a.ref - a.eFar);
        break;
    }
}

// Graph flags: the extent of the element across from its anchored edge. `other` is its mapped extent along
// the other axis and `otherE` that extent in reference units (never 0: the element is not empty).
int64_t CrossExtent(DWORD flag, const Axis& a, int64_t other, int64_t otherE) {
    const int64_t e = a.eFar - a.eNear;
    switch (flag & zek::kGraphMask) {
    case 0x20000: // the element's aspect ratio
        return Bounded(other) * e / otherE;
    case 0x400000: // keep length
        return e;
    default: // as drawn
        return e * a.size / a.ref;
    }
}

bool KeepsFarBorder(DWORD flag) {
    return (flag & zek::kGraphMask) == 0x800000;
}

} // namespace

int MapElemRect(const RECT* target, int refWidth, int refHeight, const RECT* elem, RECT* out, DWORD flag) {
    if (!out) {
        return 0;
    }
    *out = RECT{0, 0, 0, 0};
    if (!target || !elem || target->right <= target->left || target->bottom <= target->top || refWidth <= 0 ||
        refHeight <= 0 || elem->right <= elem->left || elem->bottom <= elem->top) {
        return 0;
    }
    const RECT& T = *target;
    const RECT& E = *elem;
    const Axis h{E.left, E.right, T.left, T.right, int64_t(T.right) - T.left, refWidth};
    const Axis v{E.top, E.bottom, T.top, T.bottom, int64_t(T.bottom) - T.top, refHeight};
    const int64_t keptLeft = h.tNear + h.eNear;
    const int64_t keptRight = h.tFar - (h.ref - h.eFar);
    const int64_t keptTop = v.tNear + v.eNear;
    const int64_t keptBottom = v.tFar - (v.ref - v.eFar);
    int64_t l, t, r, b;
    switch (flag & zek::kAnchorMask) {
    case 0x1000: // keep all margins
        l = keptLeft;
        t = keptTop;
        r = keptRight;
        b = keptBottom;
        break;
    case 0x8000: // keep left
        l = keptLeft;
        LengthEdges(flag, v, t, b);
        r = KeepsFarBorder(flag) ? keptRight : l + CrossExtent(flag, h, b - t, v.eFar - v.eNear);
        break;
    case 0x40000: // keep right
        r = keptRight;
        LengthEdges(flag, v, t, b);
        l = KeepsFarBorder(flag) ? keptLeft : r - CrossExtent(flag, h, b - t, v.eFar - v.eNear);
        break;
    case 0x10000: // keep top
        t = keptTop;
        LengthEdges(flag, h, l, r);
        b = KeepsFarBorder(flag) ? keptBottom : t + CrossExtent(flag, v, r - l, h.eFar - h.eNear);
        break;
    case 0x80000: // keep bottom
        b = keptBottom;
        LengthEdges(flag, h, l, r);
        t = KeepsFarBorder(flag) ? keptTop : b - CrossExtent(flag, v, r - l, h.eFar - h.eNear);
        break;
    default: // scaled
        l = h.eNear * h.size / h.ref + h.tNear;
        r = h.eFar * h.size / h.ref + h.tNear;
        t = v.eNear * v.size / v.ref + v.tNear;
        b = v.eFar * v.size / v.ref + v.tNear;
        break;
    }
    if (r <= l || b <= t || l >= T.right || t >= T.bottom || r <= T.left || b <= T.top) {
        return 1;
    }
    out->left = static_cast<LONG>(std::max<int64_t>(l, T.left));
    out->top = static_cast<LONG>(std::max<int64_t>(t, T.top));
    out->right = static_cast<LONG>(std::min<int64_t>(r, T.right));
    out->bottom = static_cast<LONG>(std::min<int64_t>(b, T.bottom));
    return 1;
}

int Draw3DBorder(HDC dc, const RECT* rect, COLORREF light, COLORREF dark, const RECT* clip, int width) {
    RECT meet;
    if (!rect || !clip || IsRectEmpty(rect) || !IntersectRect(&meet, rect, clip)) {
        return 0;
    }
    zek::Pen lightPen(CreatePen(PS_SOLID, 1, light));
    zek::Pen darkPen(CreatePen(PS_SOLID, 1, dark));
    zek::Selection keepPen(dc, GetCurrentObject(dc, OBJ_PEN));
    zek::PositionScope keepPosition(dc);
    RECT R = *rect;
    // Passes beyond the rectangle's larger side would draw the frame turned inside out, outside the
    // rectangle.
    const int passes =
        std::min<int64_t>(width, std::max<int64_t>(int64_t(R.right) - R.left, int64_t(R.bottom) - R.top));
    for (int i = 0; i < passes; ++i) {
        if (lightPen) {
            SelectObject(dc, lightPen.get());
        }
        MoveToEx(dc, R.left, R.bottom - 1, nullptr);
        LineTo(dc, R.left, R.top);
        LineTo(dc, R.right, R.top);
        if (darkPen) {
            SelectObject(dc, darkPen.get());
        }
        MoveToEx(dc, R.right - 1, R.top, nullptr);
        LineTo(dc, R.right - 1, R.bottom - 1);
        LineTo(dc, R.left - 1, R.bottom - 1);
        InflateRect(&R, -1, -1);
    }
    return 1;
}

// Shape kinds whose geometry is a rectangle or a circle: text, rect, ellipse, rndrect and circle.
#include "views/viewshape.h"
#include "views/viewshape_paint.h"

#include <cstring>
#include <memory>

using zek::ClosedPaint;

// ---- rectangle kinds: move and turn
// ----------------------------------------------------------------------------

int CZEKViewBoxShape::OffsetX(int d) {
    // The box kinds keep their rectangle in the words read by WordsRect. Both x edges move by d
    // with 64-bit saturated sums, and the moved rectangle is clamped to the reference area before
    // it is stored. The result is always 1.
    RECT r = WordsRect();
    r.left = zek::Sat(int64_t(r.left) + d);
    r.right = zek::Sat(int64_t(r.right) + d);
    zek::ClampRect(r, GetRefWidth(), GetRefHeight());
    SetWordsRect(r);
    return 1;
}

int CZEKViewBoxShape::OffsetY(int d) {
    RECT r = WordsRect();
    r.top = zek::Sat(int64_t(r.top) + d);
    r.bottom = zek::Sat(int64_t(r.bottom) + d);
    zek::ClampRect(r, GetRefWidth(), GetRefHeight());
    SetWordsRect(r);
    return 1;
}

// The turned rectangle is clamped to the reference area before it is stored.
int CZEKViewBoxShape::Rotate(const POINT* centre, int degrees) {
    return TurnBy(centre, degrees, [this](CZEKRotate& rotate, int) {
        RECT r = WordsRect();
        rotate.RotateRect(r);
        zek::ClampRect(r, GetRefWidth(), GetRefHeight());
        SetWordsRect(r);
        return true;
    });
}

// ---- text
// ------------------------------------------------------------------------------------------------------

CZEKViewElm* CZEKViewText::CreateInstance() const {
    return new CZEKViewText(GetRefWidth(), GetRefHeight());
}

// Text supports the base shape's parameter set plus one further bit.
DWORD CZEKViewText::GetParamsSupported() const {
    return CZEKViewShape::GetParamsSupported() | 0x2000;
}

// Nothing is drawn unless kDrawFull is set and a target is given. A filled text paints its
// background opaquely.
int CZEKViewText::Draw(HDC dc, const RECT* target, DWORD flags) {
    if (!(flags & zek::kDrawFull) || !target) {
        return 1;
    }
    RECT r = GetDrawRect(*target, flags);
    zek::BkModeScope bkMode(dc, IsFilled() ? OPAQUE : TRANSPARENT);

    // The font keeps the face of the one selected, sized to a character cell of the rectangle: its width the
    // rectangle's width shared by the characters, in steps of 6, and its height the rectangle's, in steps
    // of 12.
    const auto n = static_cast<LONG>(std::strlen(GetText()));
    // Take the text "ABCD" in a 100 by 30 rectangle: the cell is 25 by 30, which rounds down to 24
    // by 24. An empty text gives a cell of 0 by 0, and the checks below turn that into 6 by 12.
    const LONG cellW = n >= 1 ? (r.right - r.left) / n : 0;
    const LONG cellH = n >= 1 ? r.bottom - r.top : 0;
    zek::Font font;
    LOGFONTA lf{};
    HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
    // When no font is selected or it cannot be read, the font stays empty. A positive lfHeight
    // asks GDI for the cell height.
    if (current && GetObjectA(current, sizeof lf, &lf) != 0) {
        lf.lfWidth = cellW / 6 * 6;
        lf.lfHeight = cellH / 12 * 12;
        if (lf.lfWidth <= 0) {
            lf.lfWidth = 6;
        }
        if (lf.lfHeight <= 0) {
            lf.lfHeight = 12;
        }
        lf.lfCharSet = OEM_CHARSET;
        font.reset(CreateFontIndirectA(&lf));
    }
    zek::Selection fontSelection(dc, font.get());
    // The background takes the blink colour of bg and the text takes that of fg.
    zek::BkColorScope bkColor(dc, GetBlinkColor(GetBg()));
    zek::TextColorScope textColor(dc, GetBlinkColor(GetFg()));
    DrawTextA(dc, GetText(), n, &r, DT_TOP | DT_LEFT);
    return 1;
}

// ---- rect
// ------------------------------------------------------------------------------------------------------

CZEKViewElm* CZEKViewRect::CreateInstance() const {
    return new CZEKViewRect(GetRefWidth(), GetRefHeight());
}

// The pen is the null pen when the shape has a border. A filled rectangle with a pen width of 0 is
// filled with the draft brush and gets no outline; otherwise Rectangle draws it with the selected
// pen and brush. The inner block ends the paint set-up before any 3D border is drawn.
int CZEKViewRect::Draw(HDC dc, const RECT* target, DWORD flags) {
    if (!(flags & zek::kDrawFull) || !target) {
        return 1;
    }
    const RECT r = GetDrawRect(*target, flags);
    {
        ClosedPaint paint(dc, *this, r, HasBorder());
        if (m_lnwid == 0 && IsFilled()) {
            if (paint.Brush()) {
                FillRect(dc, &r, paint.Brush());
            }
        } else {
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
        }
    }
    // The two style bits pass white and black to Draw3DBorder in opposite orders. When neither is
    // set, no 3D border is drawn.
    if (m_style & 0x2) {
        Draw3DBorder(dc, &r, 0xFFFFFF, 0, target, BorderWidth());
    } else if (m_style & 0x4) {
        Draw3DBorder(dc, &r, 0, 0xFFFFFF, target, BorderWidth());
    }
    return 1;
}

HRGN CZEKViewRect::CreateRgn(const RECT* target) const {
    if (!target) {
        return nullptr;
    }
    RECT r = GetDrawRect(*target, 0);
    // An empty rectangle gives an empty region rather than null.
    if (IsRectEmpty(&r)) {
        return CreateRectRgn(0, 0, 0, 0);
    }
    // Half the pen, rounded up. The pen width comes from the file and may be any 32-bit value: the region
    // stays within the coordinates every view keeps to (a meter clips its bar to it).
    const int64_t inset = HasBorder() ? BorderWidth() : (int64_t{m_lnwid} + 1) / 2;
    return CreateRectRgn(zek::Sat(r.left + inset), zek::Sat(r.top + inset), zek::Sat(r.right - inset),
                         zek::Sat(r.bottom - inset));
}

// ---- ellipse
// ---------------------------------------------------------------------------------------------------

CZEKViewElm* CZEKViewEllipse::CreateInstance() const {
    return new CZEKViewEllipse(GetRefWidth(), GetRefHeight());
}

int CZEKViewEllipse::Draw(HDC dc, const RECT* target, DWORD flags) {
    if (!(flags & zek::kDrawFull) || !target) {
        return 1;
    }
    const RECT r = GetDrawRect(*target, flags);
    ClosedPaint paint(dc, *this, r);
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    return 1;
}

HRGN CZEKViewEllipse::CreateRgn(const RECT* target) const {
    if (!target) {
        return nullptr;
    }
    // Regions use the unshifted geometry, since drawing flags of 0 are passed.
    const RECT r = GetDrawRect(*target, 0);
    return CreateEllipticRgn(r.left, r.top, r.right, r.bottom);
}

// ---- rndrect
// ---------------------------------------------------------------------------------------------------

CZEKViewElm* CZEKViewRoundRect::CreateInstance() const {
    return new CZEKViewRoundRect(GetRefWidth(), GetRefHeight());
}

// The corner sizes start at 0 by 0 and are set only when MapElemRect succeeds. The shift is
// likewise applied only on success.
RECT CZEKViewRoundRect::GetDrawRoundRect(const RECT& target, DWORD drawFlags, SIZE& corner) const {
    const RECT elem = WordsRect();
    RECT out;
    corner = SIZE{0, 0};
    if (MapElemRect(&target, GetRefWidth(), GetRefHeight(), &elem, &out, m_flag)) {
        // Corners are drawn in device pixels, one per reference unit, whatever the scale.
        corner = SIZE{m_geo[4], m_geo[5]};
        if (Shifts(drawFlags)) {
            zek::ShiftRect(out, target);
        }
    }
    return out;
}

int CZEKViewRoundRect::Draw(HDC dc, const RECT* target, DWORD flags) {
    if (!(flags & zek::kDrawFull) || !target) {
        return 1;
    }
    SIZE corner;
    const RECT r = GetDrawRoundRect(*target, flags, corner);
    ClosedPaint paint(dc, *this, r);
    RoundRect(dc, r.left, r.top, r.right, r.bottom, corner.cx, corner.cy);
    return 1;
}

HRGN CZEKViewRoundRect::CreateRgn(const RECT* target) const {
    if (!target) {
        return nullptr;
    }
    SIZE corner;
    const RECT r = GetDrawRoundRect(*target, 0, corner);
    return CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, corner.cx, corner.cy);
}

namespace {

// ClampRect, then the corner sizes limited to the reference area.
void ClampRoundRect(std::array<LONG, CZEKViewShape::kGeometryWords>& geo, LONG cx, LONG cy) {
    RECT r{geo[0], geo[1], geo[2], geo[3]};
    zek::ClampRect(r, cx, cy);
    geo[0] = r.left;
    geo[1] = r.top;
    geo[2] = r.right;
    geo[3] = r.bottom;
    geo[4] = std::clamp<LONG>(geo[4], 0, std::max<LONG>(cx, 0));
    geo[5] = std::clamp<LONG>(geo[5], 0, std::max<LONG>(cy, 0));
}

} // namespace

// Only the x edges, words 0 and 2, move. The corner sizes are clamped again along with the
// rectangle.
int CZEKViewRoundRect::OffsetX(int d) {
    m_geo[0] = zek::Sat(int64_t(m_geo[0]) + d);
    m_geo[2] = zek::Sat(int64_t(m_geo[2]) + d);
    ClampRoundRect(m_geo, GetRefWidth(), GetRefHeight());
    return 1;
}

int CZEKViewRoundRect::OffsetY(int d) {
    m_geo[1] = zek::Sat(int64_t(m_geo[1]) + d);
    m_geo[3] = zek::Sat(int64_t(m_geo[3]) + d);
    ClampRoundRect(m_geo, GetRefWidth(), GetRefHeight());
    return 1;
}

// Turning by an amount that is not a multiple of 180, such as 90, swaps the corner width and
// height. Nothing is clamped here.
int CZEKViewRoundRect::Rotate(const POINT* centre, int degrees) {
    return TurnBy(centre, degrees, [this](CZEKRotate& rotate, int delta) {
        RECT r = WordsRect();
        rotate.RotateRect(r);
        SetWordsRect(r);
        if (delta % 180 != 0) {
            std::swap(m_geo[4], m_geo[5]);
        }
        return true;
    });
}

// ---- circle
// ----------------------------------------------------------------------------------------------------

namespace {

// The circle (100,50,20) gives the box (80,30,120,70), each edge saturated.
RECT CircleToRect(LONG x, LONG y, LONG r) {
    return RECT{zek::Sat(int64_t(x) - r), zek::Sat(int64_t(y) - r), zek::Sat(int64_t(x) + r),
                zek::Sat(int64_t(y) + r)};
}

// The largest square centred in r: side the smaller extent rounded down to an even number.
RECT SquareIn(const RECT& r) {
    // For r=(0,0,101,60): d=60, half=30 and the centre is (50,30), giving (20,0,80,60). An odd d
    // such as 61 still gives a side of 60.
    const LONG d = std::min(r.right - r.left, r.bottom - r.top);
    const LONG half = d / 2;
    const LONG cx = (r.left + r.right) / 2;
    const LONG cy = (r.top + r.bottom) / 2;
    return RECT{cx - half, cy - half, cx + half, cy + half};
}

} // namespace

CZEKViewElm* CZEKViewCircle::CreateInstance() const {
    return new CZEKViewCircle(GetRefWidth(), GetRefHeight());
}

// The mapped box is squared so that unequal x and y scales still give a circle.
RECT CZEKViewCircle::GetDrawCircle(const RECT& target, DWORD drawFlags) const {
    const RECT elem = CircleToRect(m_geo[0], m_geo[1], m_geo[2]);
    RECT out;
    if (MapElemRect(&target, GetRefWidth(), GetRefHeight(), &elem, &out, m_flag) && Shifts(drawFlags)) {
        zek::ShiftRect(out, target);
    }
    return SquareIn(out);
}

int CZEKViewCircle::Draw(HDC dc, const RECT* target, DWORD flags) {
    if (!(flags & zek::kDrawFull) || !target) {
        return 1;
    }
    const RECT r = GetDrawCircle(*target, flags);
    ClosedPaint paint(dc, *this, r);
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    return 1;
}

HRGN CZEKViewCircle::CreateRgn(const RECT* target) const {
    if (!target) {
        return nullptr;
    }
    const RECT r = GetDrawCircle(*target, 0);
    return CreateEllipticRgn(r.left, r.top, r.right, r.bottom);
}

// Only the centre's x, word 0, moves. Then zek::ClampCircle is given the centre, the radius in
// word 2 and the reference extent.
int CZEKViewCircle::OffsetX(int d) {
    m_geo[0] = zek::Sat(int64_t(m_geo[0]) + d);
    zek::ClampCircle(m_geo[0], m_geo[1], m_geo[2], GetRefWidth(), GetRefHeight());
    return 1;
}

int CZEKViewCircle::OffsetY(int d) {
    m_geo[1] = zek::Sat(int64_t(m_geo[1]) + d);
    zek::ClampCircle(m_geo[0], m_geo[1], m_geo[2], GetRefWidth(), GetRefHeight());
    return 1;
}

// The turned box is turned back into a circle: its radius is half the smaller side, and its centre
// is the box's midpoint. A box of (10,20,50,80) gives the radius 20 and the centre (30,50).
int CZEKViewCircle::Rotate(const POINT* centre, int degrees) {
    return TurnBy(centre, degrees, [this](CZEKRotate& rotate, int) {
        RECT r = CircleToRect(m_geo[0], m_geo[1], m_geo[2]);
        rotate.RotateRect(r);
        const LONG d = std::min(r.right - r.left, r.bottom - r.top);
        m_geo[2] = d / 2;
        m_geo[0] = (r.left + r.right) / 2;
        m_geo[1] = (r.top + r.bottom) / 2;
        return true;
    });
}

/*
 * Draws the pie-upgrade meter's layers (bezel and face, filled sector, arc axis, rim ticks through
 * CPieMeterScale, and labels), each sized from the drawing rectangle just before it is drawn.
 * LayOut writes the shared m_ptPieCentre and m_nPieRadius, so each part calls it with its own
 * layer index right before reading them. DrawFill, and DrawAxis when the fill is off, repaint the
 * bezel first through DrawBackground, which raises m_bDrawBackground only around its own DrawFrame
 * call; a draw with the fill on thus clears the earlier slice before painting the new one.
 */
#include "meters/pieupgrademeter.h"

#include "document/geometry.h"
#include "meters/dialparts.h"

#include <cmath>
#include <cstring>

namespace {

// Layers of the meter, each a fraction of the base radius: bezel, fill, axis and ticks, labels.
enum Layer { kBezel = 0, kFill = 1, kAxis = 2, kLabels = 3 };
// Indexed by Layer; e.g. a quarter layout in a 200 by 120 rectangle gives a fill radius of 120 ×
// 0.88 = 105.6, truncated to 105.
constexpr double kFactor[4] = {1, 0.88, 0.8, 0.66};
// The same fractions of the width for the upper half, whose base radius is half the width.
constexpr double kHalfWidthFactor[4] = {0.5, 0.44, 0.4, 0.33};

} // namespace

// ---- CPieMeterScale
// --------------------------------------------------------------------------------------------

CPieMeterScale::CPieMeterScale(int32_t penWidth, COLORREF colour)
    : m_pen(penWidth != 0 ? CreatePen(PS_SOLID, penWidth, colour) : nullptr),
      m_brush(penWidth != 0 ? CreateSolidBrush(colour) : nullptr) {}

int CPieMeterScale::Draw(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style, int32_t r) {
    if (!m_pen || !m_brush) {
        return 0;
    }
    zek::Selection pen(dc, m_pen.get());
    zek::Selection brush(dc, m_brush.get());
    // The midpoint is summed in 64 bits so coordinates near the int32 limits do not overflow
    // before the halving.
    const POINT mid{Wrap32((int64_t(x1) + x2) / 2), Wrap32((int64_t(y1) + y2) / 2)};
    switch (style) {
    case 0:
    case 1:
    case 10:
    case 11: {
        // LineTo draws from the current position, so the scope first moves it to (x1, y1).
        zek::PositionScope start(dc, x1, y1);
        LineTo(dc, x2, y2);
        break;
    }
    case 2:
    case 12: {
        // The half-size is r × 3 / 100 for style 2 and r × 2 / 100 for style 12, in unsigned
        // arithmetic; e.g. r = 150 gives 4 and 3.
        const RECT box = MeterBox(mid.x, mid.y, static_cast<uint32_t>(r) * (style == 2 ? 3 : 2) / 100);
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
        break;
    }
    default:
        break;
    }
    return 1;
}

// ---- CPieUpgradeMeter
// ------------------------------------------------------------------------------------------

CPieUpgradeMeter::CPieUpgradeMeter(int32_t radius, float startAngle, float endAngle)
    : CArcMeter(radius, startAngle, endAngle, 0.0f) {}

// The angles are compared exactly: only these three pairs choose a layout, and any other scale,
// e.g. 90 to 269.5, gets None and is never laid out.
CPieUpgradeMeter::Layout CPieUpgradeMeter::GetLayout() const {
    if (m_fStartAngle == 90.0f && m_fEndAngle == 270.0f) {
        return Layout::UpperHalf;
    }
    if (m_fStartAngle == 180.0f && m_fEndAngle == 270.0f) {
        return Layout::UpperRight;
    }
    if (m_fStartAngle == 90.0f && m_fEndAngle == 180.0f) {
        return Layout::UpperLeft;
    }
    return Layout::None;
}

void CPieUpgradeMeter::LayOut(int layer) {
    const Layout layout = GetLayout();
    if (layout == Layout::None || layer < kBezel || layer > kLabels) {
        return;
    }
    // Width and height in 64 bits, so a rectangle spanning most of the int32 range does not
    // overflow.
    const int64_t w = int64_t(m_rcDraw.right) - m_rcDraw.left;
    const int64_t h = int64_t(m_rcDraw.bottom) - m_rcDraw.top;
    double radius;
    if (layout == Layout::UpperHalf) {
        m_ptPieCentre = POINT{Wrap32((int64_t(m_rcDraw.left) + m_rcDraw.right) / 2), m_rcDraw.bottom};
        // A half disc needs height r and width 2r, so whichever bound is tighter sets the radius;
        // e.g. 300 by 100 gives a bezel radius of 100, and 300 by 200 gives 300 × 0.5 = 150.
        radius = h <= w / 2 ? double(h) * kFactor[layer] : double(w) * kHalfWidthFactor[layer];
    } else {
        // A quarter hangs from a bottom corner (left for the upper-right quarter, right for the
        // upper-left) and its radius is bounded by the shorter side.
        m_ptPieCentre = POINT{layout == Layout::UpperRight ? m_rcDraw.left : m_rcDraw.right, m_rcDraw.bottom};
        radius = double(h <= w ? h : w) * kFactor[layer];
    }
    m_nPieRadius = TruncToInt32(radius);
}

void CPieUpgradeMeter::DrawBackground(HDC dc) {
    // The flag lets DrawFrame paint when the fill or axis asks; clearing it afterwards keeps
    // DrawFrame's own slot, which comes after the fill in the part order, from painting the bezel
    // over the new slice.
    m_bDrawBackground = 1;
    DrawFrame(dc);
    m_bDrawBackground = 0;
}

int CPieUpgradeMeter::DrawFrame(HDC dc) {
    // With neither axis nor fill on, nothing else would paint the bezel, so the frame draws it
    // itself.
    if (!m_bAxisOn && !m_bFillOn) {
        m_bDrawBackground = 1;
    }
    if (!m_bDrawBackground) {
        return 1;
    }
    LayOut(kBezel);
    const Layout layout = GetLayout();
    const int32_t style = layout == Layout::UpperRight ? 22 : layout == Layout::None ? 0 : 18;
    const float sweep = m_fEndAngle - m_fStartAngle;
    const POINT c = m_ptPieCentre;
    CArcFill(style, 0xFFFFFF, 0x646464).Draw(dc, m_nPieRadius, c.x, c.y, m_fStartAngle, sweep);
    // The face covers the inner 88 % of the bezel, the fill layer's fraction, leaving a shaded
    // ring; e.g. a bezel radius of 100 gives a face of 88.
    const int32_t face = static_cast<int32_t>(static_cast<uint32_t>(m_nPieRadius) * 88 / 100);
    CArcFill(0, m_crEmpty, m_crEmpty).Draw(dc, face, c.x, c.y, m_fStartAngle, sweep);
    return 1;
}

int CPieUpgradeMeter::DrawFill(HDC dc, int32_t value, DWORD flags) {
    // Bezel and face first, on every draw, so that no slice of an earlier draw remains.
    DrawBackground(dc);
    // The background has already been repainted, so an empty or inverted range still clears the
    // old slice.
    if (!HasScale() || m_nMax <= m_nMin) {
        return 0;
    }
    LayOut(kFill);
    return FillSector(dc, m_nPieRadius, m_ptPieCentre, ValueToAngle(value), value == 0, flags, m_crFill,
                      m_crEmpty, m_nDraftStyle);
}

int CPieUpgradeMeter::DrawFill(HDC dc, float value, DWORD flags) {
    DrawBackground(dc);
    if (!HasScale() || m_nMax <= m_nMin) {
        return 0;
    }
    LayOut(kFill);
    // A NaN value fails the >= test and so counts as zero here, as do values within 1e-6 of zero.
    return FillSector(dc, m_nPieRadius, m_ptPieCentre, ValueToAnglef(value), !(std::fabs(value) >= 0.000001),
                      flags, m_crFill, m_crEmpty, m_nDraftStyle);
}

int CPieUpgradeMeter::DrawAxis(HDC dc) {
    // With the fill on, DrawFill has already repainted the bezel in this draw, and painting it
    // again here would cover the slice.
    if (!m_bFillOn) {
        DrawBackground(dc);
    }
    if (!HasScale()) {
        return 0;
    }
    LayOut(kAxis);
    const int32_t a = m_nPieRadius;
    // The outer arc sits at 110 % of the axis radius, e.g. 88 for 80; style 0 draws both arcs,
    // style 1 only the outer one, and other styles neither.
    const int32_t outer = Wrap32(int64_t(a) * 11 / 10);
    const float sweep = m_fEndAngle - m_fStartAngle;
    const POINT c = m_ptPieCentre;
    CArcAxis axis(2, m_crScale);
    if (m_nScaleStyle == 0) {
        axis.Draw(dc, a, c.x, c.y, m_fStartAngle, sweep);
    }
    if (m_nScaleStyle == 0 || m_nScaleStyle == 1) {
        axis.Draw(dc, outer, c.x, c.y, m_fStartAngle, sweep);
    }
    return 1;
}

int CPieUpgradeMeter::DrawScale(HDC dc) {
    if (!HasScale() || !HasDrawableTicks()) {
        return 0;
    }
    CPieMeterScale minor(2, m_crScale);
    CPieMeterScale major(4, m_crScale);
    LayOut(kAxis);
    const int32_t a = m_nPieRadius;
    const bool squares = m_nScaleStyle == 2;
    // Ring radii as fractions of the axis radius, computed in 64 bits: lines run from 110 % in to
    // 100 %, while squares sit halfway between 106 % and 98 %, at 102 %.
    const auto ring = [a](int64_t num, int64_t den) {
        return static_cast<uint32_t>(Wrap32(int64_t(a) * num / den));
    };
    const uint32_t outer = squares ? ring(106, 100) : ring(11, 10);
    const uint32_t inner = squares ? ring(98, 100) : static_cast<uint32_t>(a);
    // Ticks 0 through m_nTickCount inclusive, so a count of 10 draws 11 ticks.
    for (uint32_t i = 0; i <= m_nTickCount; ++i) {
        const float angle = TickToAngle(i);
        const POINT p1 = AnglePoint(m_ptPieCentre.x, m_ptPieCentre.y, outer, angle);
        const POINT p2 = AnglePoint(m_ptPieCentre.x, m_ptPieCentre.y, inner, angle);
        if (IsMajorTick(i)) {
            major.Draw(dc, p1.x, p1.y, p2.x, p2.y, m_nScaleStyle, a);
        } else {
            // Adding 10 makes minor ticks use styles 10 and 11 (lines) and 12 (the smaller
            // square).
            minor.Draw(dc, p1.x, p1.y, p2.x, p2.y, Wrap32(int64_t(m_nScaleStyle) + 10), a);
        }
    }
    return 1;
}

int CPieUpgradeMeter::DrawMarks(HDC dc) {
    if (!HasScale() || !HasDrawableTicks()) {
        return 0;
    }
    LayOut(kLabels);
    const int32_t m = m_nPieRadius;
    int32_t w = 0, h = 0;
    // A ninth of the label radius is the reference for the automatic font size.
    GetMarkFontSize(static_cast<uint32_t>(m / 9), &w, &h);
    CScaleMark mark(w, h, m_crMark);
    const Layout layout = GetLayout();
    const uint32_t n = m_nTickCount;
    const uint32_t halfHeight = static_cast<uint32_t>(h) / 2;
    char text[256];
    for (uint32_t i = 0; i <= n; ++i) {
        // Only the two scale ends and the major ticks get a label.
        if (i != 0 && i != n && !IsMajorTick(i)) {
            continue;
        }
        FormatMeterValue(text, sizeof text, LabelValue(i));
        // The text width is estimated as characters times the cell width; e.g. "12.5" with w = 8
        // gives a half-width of 16.
        const uint32_t halfWidth = static_cast<uint32_t>(std::strlen(text) * static_cast<uint32_t>(w)) / 2;
        const POINT p =
            AnglePoint(m_ptPieCentre.x, m_ptPieCentre.y, static_cast<uint32_t>(m), TickToAngle(i));
        // Centred on its point, then moved off the bottom edge (and beside the corner) at the scale ends.
        int64_t x = int64_t(p.x) - halfWidth;
        int64_t y = int64_t(p.y) - halfHeight;
        switch (layout) {
        case Layout::UpperHalf:
            if (i == 0 || i == n) {
                y -= halfHeight;
            }
            break;
        case Layout::UpperRight:
            if (i == 0) {
                x += halfWidth;
            } else if (i == n) {
                y -= halfHeight;
            }
            break;
        case Layout::UpperLeft:
            if (i == 0) {
                y -= halfHeight;
            } else if (i == n) {
                // Moved a second half-width plus 5 left, so the text's estimated right edge ends 5
                // units left of its point.
                x -= int64_t(halfWidth) + 5;
            }
            break;
        case Layout::None:
            break;
        }
        mark.Draw(dc, Wrap32(x), Wrap32(y), text);
    }
    return 1;
}

int CPieUpgradeMeter::DrawPointer(HDC dc, float value, DWORD flags) {
    return CArcMeter::DrawPointer(dc, value, flags);
}

int CPieUpgradeMeter::ErasePointer(HDC dc, float value, DWORD flags) {
    return CArcMeter::ErasePointer(dc, value, flags);
}

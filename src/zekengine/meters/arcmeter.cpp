/*
 * Turns meter values and tick numbers into angles by linear interpolation between the start and
 * end angles, and turns angles into screen points around the centre. It then draws the dial as
 * separate parts: the axis arc, the ticks, the labels, the range bands and the needle with its
 * hub. Each part works out its ring radii afresh from m_nRadius through RingsOf, and returns 0
 * when it draws nothing, mainly when the start angle is not below the end. Draw passes the value
 * on to CMeter::Draw inside a clip to the meter rectangle and restores the context afterwards. The
 * free helpers clamp coordinates and reduce angles to whole degrees.
 */
#include "meters/arcmeter.h"

#include "document/geometry.h"
#include "meters/dialparts.h"

#include <cmath>
#include <cstring>

namespace {

// The rings of the arc meter, each a step inside the one it is measured from.
struct Rings {
    uint32_t tick;   // outer end of the ticks
    uint32_t needle; // needle length
    uint32_t axis;   // axis radius
    uint32_t label;  // label anchors
    uint32_t band;   // range bands
};

// Example: radius 100 gives 98 inside, then tick 86, needle 79, axis 82, label 90 and band 75.
// Small radii collapse: radius 10 gives tick 1 (8 - 12 wraps) and label 0. A negative radius
// becomes a huge unsigned one, so every ring comes out as 1.
Rings RingsOf(int32_t radius) {
    const uint32_t r = static_cast<uint32_t>(radius);
    Rings g;
    g.tick = CArcMeter::DialRadius(CArcMeter::DialRadius(r, 2), 12);
    g.needle = CArcMeter::DialRadius(g.tick, 7);
    g.axis = CArcMeter::DialRadius(g.tick, 4);
    g.label = CArcMeter::DialRadius(CArcMeter::DialRadius(r, 2), 8);
    g.band = CArcMeter::DialRadius(CArcMeter::DialRadius(g.tick, 5), 6);
    return g;
}

int32_t Trunc(double v) {
    return TruncToInt32(v);
}

} // namespace

int32_t MeterCoord(double value) {
    // NaN, the only value unequal to itself, becomes 0. Other values are clamped to plus or minus
    // 2^26 and cut toward zero, so 1e9 gives 67108864 and -2.7 gives -2.
    constexpr double kLimit = 1 << 26;
    return value != value    ? 0
           : value < -kLimit ? -(1 << 26)
           : value > kLimit  ? (1 << 26)
                             : static_cast<int32_t>(value);
}

RECT MeterBox(int32_t cx, int32_t cy, int64_t half) {
    // Computed in double, so a centre near the int32 limits plus a large half-size cannot overflow
    // before clamping.
    return RECT{MeterCoord(double(cx) - half), MeterCoord(double(cy) - half), MeterCoord(double(cx) + half),
                MeterCoord(double(cy) + half)};
}

int32_t WholeDegreesMod360(float angle) {
    // The % of C++ keeps the sign of the dividend, so -450 degrees gives -90, which
    // WholeDegrees360 turns into 270.
    return TruncToInt32(angle) % 360;
}

int32_t WholeDegrees360(float angle) {
    const int32_t d = WholeDegreesMod360(angle);
    return d < 0 ? d + 360 : d;
}

// The stored angles already include the offset; the offset is kept separately so SetAngleOffset
// can take it out again.
CArcMeter::CArcMeter(int32_t radius, float startAngle, float endAngle, float angleOffset)
    : m_nRadius(radius), m_fStartAngle(startAngle + angleOffset), m_fEndAngle(endAngle + angleOffset),
      m_fAngleOffset(angleOffset) {}

POINT CArcMeter::AnglePoint(int32_t cx, int32_t cy, uint32_t radius, float angle) {
    // x takes minus the sine and y plus the cosine: angle 0 gives (cx, cy + r), straight down, and
    // 90 gives (cx - r, cy), to the left. Each component is truncated before clamping.
    const double r = radius > 3000 ? 10.0 : double(radius);
    return POINT{MeterCoord(double(cx) - std::trunc(SinDeg(angle) * r)),
                 MeterCoord(double(cy) + std::trunc(CosDeg(angle) * r))};
}

uint32_t CArcMeter::DialRadius(uint32_t r, uint32_t d) {
    // Unsigned subtraction: DialRadius(5, 12) wraps past 3000 and gives 1, while DialRadius(12,
    // 12) gives 0.
    const uint32_t stepped = r - d;
    return stepped <= 3000 ? stepped : 1;
}

float CArcMeter::ValueToAngle(int32_t value) const {
    // Strict bounds: both ends and anything outside the range fall to the line below. When max is
    // not above min no value passes, so nothing is divided by zero. Example: range 0..100, angles
    // 45..315, value 50 gives 45 + 270 * 50 / 100 = 180.
    if (m_nMin < value && value < m_nMax) {
        return static_cast<float>(m_fStartAngle + (double(m_fEndAngle) - m_fStartAngle) *
                                                      (double(value) - m_nMin) / (double(m_nMax) - m_nMin));
    }
    return value <= m_nMin ? m_fStartAngle : m_fEndAngle;
}

float CArcMeter::ValueToAnglef(float value) const {
    if (static_cast<float>(m_nMin) < value && value < static_cast<float>(m_nMax)) {
        return static_cast<float>(m_fStartAngle + (double(m_fEndAngle) - m_fStartAngle) *
                                                      (double(value) - m_nMin) / (double(m_nMax) - m_nMin));
    }
    return value <= static_cast<float>(m_nMin) ? m_fStartAngle : m_fEndAngle;
}

float CArcMeter::TickToAngle(uint32_t tick) const {
    if (tick == 0) {
        return m_fStartAngle;
    }
    // This also covers a tick count of 0, so the division below never sees it. Example: 10 ticks
    // over 45..315, tick 3 gives 45 + 270 * 3 / 10 = 126.
    if (tick >= m_nTickCount) {
        return m_fEndAngle;
    }
    return static_cast<float>(m_fStartAngle + (double(m_fEndAngle) - m_fStartAngle) * tick / m_nTickCount);
}

void CArcMeter::SetAngleOffset(float offset) {
    // The old offset is removed first, so repeated calls replace the rotation instead of adding to
    // it.
    m_fStartAngle -= m_fAngleOffset;
    m_fEndAngle -= m_fAngleOffset;
    m_fAngleOffset = offset;
    m_fStartAngle += offset;
    m_fEndAngle += offset;
}

bool CArcMeter::IsLabelledTick(uint32_t tick) const {
    if (tick == 0) {
        return true;
    }
    // The last tick is labelled unless start and end agree in whole degrees modulo 360: a dial
    // from 0 to 360 gets one label at 0, not two.
    if (tick == m_nTickCount) {
        return WholeDegreesMod360(m_fEndAngle) != WholeDegreesMod360(m_fStartAngle);
    }
    return tick < m_nTickCount && IsMajorTick(tick);
}

void CArcMeter::GetRangeAngles(float& low, float& high) const {
    low = m_fStartAngle;
    high = m_fEndAngle;
    if (m_nMax <= m_nMin) {
        return;
    }
    // Degrees per value unit; Diff32 wraps in 32 bits. Example: range 0..100 over 0..200 with
    // bands 10..70 gives k = 2, low 20 and high 140. Reversed, low = (100 - 70) * 2 = 60 and high
    // = (100 - 10) * 2 = 180.
    const double k = (double(m_fEndAngle) - m_fStartAngle) / double(Diff32(m_nMax, m_nMin));
    if (m_bReversed) {
        low = static_cast<float>(m_fStartAngle + Diff32(m_nMax, m_nRangeHigh) * k);
        high = static_cast<float>(m_fStartAngle + Diff32(m_nMax, m_nRangeLow) * k);
    } else {
        low = static_cast<float>(m_fStartAngle + Diff32(m_nRangeLow, m_nMin) * k);
        high = static_cast<float>(m_fStartAngle + Diff32(m_nRangeHigh, m_nMin) * k);
    }
}

int CArcMeter::DrawRangeBands(HDC dc, int32_t radius, int32_t width) {
    float low, high;
    GetRangeAngles(low, high);
    const int32_t cx = m_ptCentre.x, cy = m_ptCentre.y;
    // The outer bands are drawn only when their sweep is positive. The angles are not clamped, so
    // a low angle at or below the start simply skips the first band.
    if (m_fStartAngle < low) {
        CArcAxis(width, m_bReversed ? m_crRangeHigh : m_crRangeLow)
            .Draw(dc, radius, cx, cy, m_fStartAngle, low - m_fStartAngle);
    }
    if (high - low != 0) {
        CArcAxis(width, m_crScale).Draw(dc, radius, cx, cy, low, high - low);
    }
    if (high < m_fEndAngle) {
        CArcAxis(width, m_bReversed ? m_crRangeLow : m_crRangeHigh)
            .Draw(dc, radius, cx, cy, high, m_fEndAngle - high);
    }
    return 1;
}

int32_t CArcMeter::LabelText(HDC dc, uint32_t tick, char* text, size_t size) const {
    FormatMeterValue(text, size, LabelValue(tick));
    // Measured with the font the context holds at this moment; the label's own font is selected only while
    // the label is drawn.
    SIZE extent{0, 0};
    // A failed measurement gives width 0.
    return GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &extent) ? extent.cx : 0;
}

int CArcMeter::FillSector(HDC dc, int32_t radius, POINT centre, float angle, bool zero, DWORD flags,
                          COLORREF fill, COLORREF empty, int32_t draftStyle) {
    const float last = ValueToAngle(GetLastValue());
    // The old sector is repainted only when the last value's angle lies more than 0.1 degree
    // beyond the new one.
    if (last - angle > 0.1 && !(flags & kMeterRepainted)) {
        // The value fell: style 0 paints the old sector in the empty colour.
        CArcFill(0, fill, empty).Draw(dc, radius, centre.x, centre.y, m_fStartAngle, last - m_fStartAngle);
    }
    if (zero) {
        return 1;
    }
    CArcFill(draftStyle, fill, m_crBack)
        .Draw(dc, radius, centre.x, centre.y, m_fStartAngle, angle - m_fStartAngle);
    return 1;
}

void CArcMeter::ClampMarkToRect(int32_t& x, int32_t& y, int32_t w, int32_t h) const {
    if (x < m_rcMeter.left) {
        x = m_rcMeter.left;
    }
    if (y < m_rcMeter.top) {
        y = m_rcMeter.top;
    }
    // Left and top are clamped first; the right and bottom tests come after and win, so a box
    // wider than the rectangle ends up aligned to its right edge. The sums are 64-bit so that a
    // large x plus w cannot overflow.
    if (int64_t(x) + w > m_rcMeter.right) {
        x = Wrap32(int64_t(m_rcMeter.right) - w);
    }
    if (int64_t(y) + h > m_rcMeter.bottom) {
        y = Wrap32(int64_t(m_rcMeter.bottom) - h);
    }
}

// ---- parts
// -----------------------------------------------------------------------------------------------------

int CArcMeter::DrawAxis(HDC dc) {
    if (!HasScale()) {
        return 0;
    }
    const Rings g = RingsOf(m_nRadius);
    // A one-pixel arc on the axis ring, across the whole sweep.
    CArcAxis(1, m_crScale)
        .Draw(dc, static_cast<int32_t>(g.axis), m_ptCentre.x, m_ptCentre.y, m_fStartAngle,
              m_fEndAngle - m_fStartAngle);
    return 1;
}

int CArcMeter::DrawScale(HDC dc) {
    if (!HasScale() || !HasDrawableTicks()) {
        return 0;
    }
    const Rings g = RingsOf(m_nRadius);
    CScaleLine major(2, m_crScale);
    CScaleLine minor(1, m_crScale);
    // The bound is inclusive, so n ticks divide the scale into n steps and n + 1 marks are drawn.
    // Each tick is a segment 4 pixels long ending on the tick ring. A tick ring below 4 wraps the
    // inner radius past 3000, which AnglePoint draws at 10.
    for (uint32_t i = 0; i <= m_nTickCount; ++i) {
        const float a = TickToAngle(i);
        const POINT inner = At(g.tick - 4, a);
        const POINT outer = At(g.tick, a);
        (IsMajorTick(i) ? major : minor).Draw(dc, inner.x, inner.y, outer.x, outer.y);
    }
    return 1;
}

int CArcMeter::DrawMarks(HDC dc) {
    if (!HasScale() || !HasDrawableTicks()) {
        return 0;
    }
    const Rings g = RingsOf(m_nRadius);
    CScaleMark mark(8, 8, m_crMark);
    char text[256];
    for (uint32_t i = 0; i <= m_nTickCount; ++i) {
        if (!IsLabelledTick(i)) {
            continue;
        }
        // The box is w wide and a fixed 8 high, matching the 8 by 8 mark.
        const int32_t w = LabelText(dc, i, text, sizeof text);
        const float a = TickToAngle(i);
        const int32_t d = WholeDegrees360(a);
        const POINT p = At(g.label, a);
        // Moved outward so that the text stands beside its tick.
        int32_t x, y;
        // The anchor is shifted by the quadrant of the tick's angle so that the box lies away from
        // the centre. At 0 (down) the box is centred with its top on the anchor. At 90 (left) its
        // right edge is on the anchor, vertically centred. At 180 (up) it is centred above the
        // anchor. At 270 (right) its left edge is on the anchor, vertically centred.
        if (d <= 90) {
            x = p.x - Trunc((SinDeg(float(d)) + 1) * w / 2);
            y = p.y - Trunc(SinDeg(float(d)) * 8 / 2);
        } else if (d <= 180) {
            const float e = float(d - 90);
            x = p.x - Trunc((CosDeg(e) + 1) * w / 2);
            y = p.y - Trunc((SinDeg(e) + 1) * 8 / 2);
        } else if (d <= 270) {
            const float e = float(d - 180);
            x = p.x - Trunc(CosDeg(e) * w / 2);
            y = p.y - Trunc((CosDeg(e) + 1) * 8 / 2);
        } else {
            const float e = float(d - 270);
            x = p.x - Trunc(SinDeg(e) * w / 2);
            y = p.y - Trunc(CosDeg(e) * 8 / 2);
        }
        ClampMarkToRect(x, y, w, 8);
        mark.Draw(dc, x, y, text);
    }
    return 1;
}

int CArcMeter::DrawNeedle(HDC dc, float angle) {
    const Rings g = RingsOf(m_nRadius);
    // Example: radius 20 gives tick ring 6 and a needle of 6 - 7, which wraps to 1, so nothing is
    // drawn; radius 27 gives a needle of 6.
    if (!HasScale() || m_nMax <= m_nMin || g.needle < 4) {
        return 0;
    }
    CScaleCentre(3, 3, m_crPointer, m_crBack).Draw(dc, m_ptCentre.x, m_ptCentre.y);
    // The needle starts 5 pixels out, leaving the hub clear.
    const POINT from = At(5, angle);
    const POINT to = At(g.needle, angle);
    CScaleLine(3, m_crPointer).Draw(dc, from.x, from.y, to.x, to.y);
    return 1;
}

int CArcMeter::DrawPointer(HDC dc, int32_t value, DWORD) {
    return DrawNeedle(dc, ValueToAngle(value));
}

int CArcMeter::DrawPointer(HDC dc, float value, DWORD) {
    return DrawNeedle(dc, ValueToAnglef(value));
}

int CArcMeter::ErasePointer(HDC dc, int32_t, DWORD flags) {
    const Rings g = RingsOf(m_nRadius);
    // The same guard as DrawNeedle, so only a needle that was drawn is painted over.
    if (!HasScale() || m_nMax <= m_nMin || g.needle < 4) {
        return 0;
    }
    // After a full repaint the old needle is already gone.
    if (flags & kMeterRepainted) {
        return 1;
    }
    // Over the old needle; the hub is drawn again by the pointer step of the same draw.
    const float a = ValueToAngle(GetLastValue());
    const POINT from = At(5, a);
    const POINT to = At(g.needle, a);
    // Painted in the background colour with the needle's own pen width.
    CScaleLine(3, m_crBack).Draw(dc, from.x, from.y, to.x, to.y);
    return 1;
}

int CArcMeter::ErasePointer(HDC dc, float, DWORD flags) {
    // The old needle stands at the remembered integer value either way.
    return ErasePointer(dc, int32_t{0}, flags);
}

int CArcMeter::DrawRanges(HDC dc) {
    if (!HasScale()) {
        return 0;
    }
    // Bands on the band ring with a 2-pixel pen.
    return DrawRangeBands(dc, static_cast<int32_t>(RingsOf(m_nRadius).band), 2);
}

// ---- clipped drawing
// -------------------------------------------------------------------------------------------

template <typename Value>
int CArcMeter::DrawClipped(HDC dc, Value value, DWORD flags) {
    if (IsRectEmpty(&m_rcMeter)) {
        return 0;
    }
    const int saved = SaveDC(dc);
    if (saved == 0) {
        // Without a saved state the clipping could not be put back: draw nothing.
        return 1;
    }
    const int clip = IntersectClipRect(dc, m_rcMeter.left, m_rcMeter.top, m_rcMeter.right, m_rcMeter.bottom);
    // An empty clip (NULLREGION) or ERROR skips drawing, but the saved state is still restored
    // below.
    if (clip == SIMPLEREGION || clip == COMPLEXREGION) {
        CMeter::Draw(dc, value, flags);
    }
    RestoreDC(dc, saved);
    return 1;
}

int CArcMeter::Draw(HDC dc, int32_t value, DWORD flags) {
    return DrawClipped(dc, value, flags);
}

int CArcMeter::Draw(HDC dc, float value, DWORD flags) {
    return DrawClipped(dc, value, flags);
}

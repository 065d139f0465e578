/*
 * Draws a scale element, either a ruler along one side of a box or a round or arc dial, as ticks,
 * a fill up to the value and a pointer. Draw first maps the stored reference coordinates to the
 * target through GetGeometry. DrawTicks, DrawFill and DrawPointer then place the value through
 * GetValuePos, GetRoundAngles or GetArcAngles. Each of those first calls FixValueRange, which may
 * rewrite the value range. Params 0 to 6 and the fixed-size record set the state. Rotate and the
 * offset methods edit the reference coordinates, and Rotate keeps m_rotation, which the round
 * angles add.
 */
#include "views/viewscale.h"

#include "document/draft.h"
#include "document/records.h"
#include "document/rotate.h"
#include "views/gdiobj.h"
#include "views/viewgeom.h"
#include "views/viewshape.h"

#include <cmath>
#include <memory>

namespace {

// Ticks drawn beyond this many would fall on the same pixels many times over; the bound keeps a hostile
// scale range from turning one draw into billions of lines.
constexpr LONG kMaxDrawnTicks = 1 << 16;

// The point at angle a (degrees, 0 to the right, counter-clockwise on screen) and radius r from (cx, cy).
POINT ScalePolarPoint(LONG cx, LONG cy, LONG r, int a) {
    // The angle is turned into radians, and y is subtracted because screen y grows downward. For
    // example, cx 50, cy 50, r 10 and a = 90 give (50, 40): the cosine term is almost zero and
    // truncates to 0.
    const double rad = a * 3.141592653589793 / 180.0;
    return POINT{zek::Sat(int64_t(cx) + static_cast<int64_t>(std::cos(rad) * r)),
                 zek::Sat(int64_t(cy) - static_cast<int64_t>(std::sin(rad) * r))};
}

// One straight line, leaving the current position as it was.
void Line(HDC dc, POINT a, POINT b) {
    zek::PositionScope position(dc, a.x, a.y);
    LineTo(dc, b.x, b.y);
}

void Line(HDC dc, LONG x1, LONG y1, LONG x2, LONG y2) {
    Line(dc, POINT{x1, y1}, POINT{x2, y2});
}

// (a - b) * c / d in 64 bits, for the value mapping (d > 0).
int64_t Scaled(int64_t span, uint32_t offset, uint32_t range) {
    // Multiplies before dividing, in 64 bits, so the fraction survives and the product does not
    // overflow. For example, span 360, offset 25 and range 100 give 90. Callers call it only when
    // the range is above zero.
    return span * offset / range;
}

} // namespace

// The copy takes only the reference size; Duplicate sets the remaining fields.
CZEKViewElm* CZEKViewScale::CreateInstance() const {
    return new CZEKViewScale(GetRefWidth(), GetRefHeight());
}

// If the base copy fails, out gets null and the call returns 0.
int CZEKViewScale::Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const {
    CZEKViewElm* copy = nullptr;
    if (!DuplicateBase(newParent, &copy)) {
        if (out) {
            *out = nullptr;
        }
        return 0;
    }
    auto* s = static_cast<CZEKViewScale*>(copy);
    s->m_scid = m_scid;
    s->m_hidesc = m_hidesc;
    s->m_sctype = m_sctype;
    s->m_style = m_style;
    s->m_max = m_max;
    s->m_min = m_min;
    s->m_pin = m_pin;
    s->m_crd = m_crd;
    s->m_tickCount = m_tickCount;
    s->m_scaleColor = m_scaleColor;
    s->m_pointerColor = m_pointerColor;
    s->m_direction = m_direction;
    s->m_valueMax = m_valueMax;
    s->m_valueMin = m_valueMin;
    s->m_draft = m_draft;
    s->m_bg = m_bg;
    s->m_fg = m_fg;
    s->m_value = m_value;
    if (out) {
        *out = copy;
    }
    return 1;
}

int CZEKViewScale::GetAttrSize(UINT* size) const {
    if (!size) {
        return 0;
    }
    *size = kRecordSize;
    return 1;
}

// Builds a zeroed record and copies the whole struct out, so the caller's buffer must hold
// sizeof(ScaleAttr) bytes.
int CZEKViewScale::GetAttr(void* record) const {
    if (!record) {
        return 0;
    }
    ScaleAttr a{};
    a.size = kRecordSize;
    a.scid = m_scid;
    a.hidesc = m_hidesc;
    a.sctype = m_sctype;
    a.style = m_style;
    a.max = m_max;
    a.min = m_min;
    a.pin = m_pin;
    for (size_t i = 0; i < m_crd.size(); ++i) {
        a.crd[i] = m_crd[i];
    }
    std::memcpy(record, &a, sizeof a);
    return 1;
}

// Rejects the record, changing nothing, when reading fails or its size field is not kRecordSize.
// Coordinates pass through zek::Sat as they are stored.
int CZEKViewScale::SetAttr(const void* record, size_t size) {
    ScaleAttr a;
    if (!zek::ReadRecord(record, size, a) || a.size != kRecordSize) {
        return 0;
    }
    m_scid = a.scid;
    m_hidesc = a.hidesc;
    m_sctype = a.sctype;
    m_style = a.style;
    m_max = a.max;
    m_min = a.min;
    m_pin = a.pin;
    for (size_t i = 0; i < m_crd.size(); ++i) {
        m_crd[i] = zek::Sat(a.crd[i]);
    }
    return 1;
}

int CZEKViewScale::SetDraftStyle(DWORD style) {
    m_draft = style;
    return 1;
}

int CZEKViewScale::SetFgColor(DWORD colour) {
    m_fg = colour;
    return 1;
}

int CZEKViewScale::SetBgColor(DWORD colour) {
    m_bg = colour;
    return 1;
}

// Worked example: a visible scale (0x14), a pin (0x2) and a ruler (0x80) on the base 0x60 give
// 0xF6. A dial that does not fill gets the base bits together with 0x22008.
DWORD CZEKViewScale::GetParamsSupported() const {
    DWORD bits = 0x60;
    if (m_hidesc == 0) {
        bits |= 0x14;
    }
    if (m_pin != 0) {
        bits |= 0x2;
    }
    if (FillsDial() || IsLine()) {
        return bits | (IsDial() ? 0x22088 : 0x80);
    }
    return IsDial() ? bits | 0x22008 : bits;
}

// Index 2 reads the value as signed and rejects anything below 1, including DWORD values above
// 0x7FFFFFFF. It then clamps into m_min..m_max, testing the maximum first: with bounds 2 and 50,
// 80 becomes 50. The other indices are stored raw, and index 6 leaves the float value alone.
int CZEKViewScale::SetScaleParam(DWORD index, DWORD value) {
    switch (index) {
    case 0:
        m_pointerColor = value;
        return 1;
    case 1:
        m_scaleColor = value;
        return 1;
    case 2: {
        const auto count = static_cast<LONG>(value);
        if (count < 1) {
            return 0;
        }
        m_tickCount = count > m_max ? m_max : (count < m_min ? m_min : count);
        return 1;
    }
    case 3:
        m_direction = value;
        return 1;
    case 4:
        m_valueMax = value;
        return 1;
    case 5:
        m_valueMin = value;
        return 1;
    case 6:
        m_value = value;
        return 1;
    default:
        return 0;
    }
}

// Returns 0 for a null output or for an index above 6.
int CZEKViewScale::GetScaleParam(DWORD index, DWORD* value) const {
    if (!value) {
        return 0;
    }
    switch (index) {
    case 0:
        *value = m_pointerColor;
        return 1;
    case 1:
        *value = m_scaleColor;
        return 1;
    case 2:
        *value = static_cast<DWORD>(m_tickCount);
        return 1;
    case 3:
        *value = m_direction;
        return 1;
    case 4:
        *value = m_valueMax;
        return 1;
    case 5:
        *value = m_valueMin;
        return 1;
    case 6:
        *value = m_value;
        return 1;
    default:
        return 0;
    }
}

int CZEKViewScale::SetValuef(float value) {
    m_valuef = value;
    return 1;
}

int CZEKViewScale::GetValuef(float* value) const {
    if (!value) {
        return 0;
    }
    // Before a float value was set, the integer value stands for it.
    *value = m_valuef ? *m_valuef : static_cast<float>(m_value);
    return 1;
}

// ---- geometry and values
// ---------------------------------------------------------------------------------------

bool CZEKViewScale::GetGeometry(const RECT& target, Geometry& g) const {
    const LONG w = target.right - target.left;
    const LONG h = target.bottom - target.top;
    const LONG rw = GetRefWidth();
    const LONG rh = GetRefHeight();
    g.fill(0);
    // A ruler maps its two corners from reference space into the target. Where a reference
    // dimension is not positive, the coordinate stays on the target's left or top edge.
    if (IsLine()) {
        g[0] = rw > 0 ? zek::MapCoord(m_crd[0], w, rw, target.left) : target.left;
        g[2] = rw > 0 ? zek::MapCoord(m_crd[2], w, rw, target.left) : target.left;
        g[1] = rh > 0 ? zek::MapCoord(m_crd[1], h, rh, target.top) : target.top;
        g[3] = rh > 0 ? zek::MapCoord(m_crd[3], h, rh, target.top) : target.top;
        return true;
    }
    // Neither a ruler nor a dial, so Draw returns 0 and draws nothing.
    if (!IsDial()) {
        return false;
    }
    g[0] = rw >= 1 ? zek::MapCoord(m_crd[0], w, rw, target.left) : target.left;
    g[1] = rh >= 1 ? zek::MapCoord(m_crd[1], h, rh, target.top) : target.top;
    // Radii are scaled only when both sizes are positive, and otherwise stay 0. For example, a
    // 100x100 reference drawn into 200x400 gives 0.25 >= 0.5 as false, so the width is used and
    // radii double rather than quadruple.
    if (rw > 0 && rh > 0 && w > 0 && h > 0) {
        // Radii scale by the smaller of the two factors, so a dial stays round.
        const bool byHeight = double(rh) / h >= double(rw) / w;
        const LONG size = byHeight ? h : w;
        const LONG ref = byHeight ? rh : rw;
        for (size_t i = 2; i <= 4; ++i) {
            g[i] = zek::MapCoord(m_crd[i], size, ref, 0);
        }
    }
    // Arc start and end angles are in degrees and are not scaled.
    if (m_sctype == kArc) {
        g[5] = m_crd[5];
        g[6] = m_crd[6];
    }
    return true;
}

// An empty or inverted range is replaced by 0..tick count. For example, 10..10 with 20 ticks
// becomes 0..20. This rewrites params 4 and 5, which GetScaleParam then reports.
void CZEKViewScale::FixValueRange() {
    if (m_valueMax <= m_valueMin) {
        m_valueMax = static_cast<DWORD>(m_tickCount);
        m_valueMin = 0;
    }
}

// The record bounds can change through SetAttr after the count was set, so the count is clamped
// again before drawing.
LONG CZEKViewScale::ClampTickCount() {
    if (m_tickCount > m_max) {
        m_tickCount = m_max;
    } else if (m_tickCount < m_min) {
        m_tickCount = m_min;
    }
    return m_tickCount;
}

// Directions 0 to 7 pick a start angle and a turn, and any other value uses the last entry. Worked
// example: direction 0, range 0..100 and value 25 give a sweep of 90 clockwise from 90, so the
// value angle is 0. A value above the maximum sweeps 360, and one below the minimum sweeps 0. Both
// angles then add m_rotation.
CZEKViewScale::Angles CZEKViewScale::GetRoundAngles() {
    FixValueRange();
    static constexpr struct {
        int start;
        bool clockwise;
    } kDirections[8] = {{90, true},  {270, true},  {180, true},  {360, true},
                        {90, false}, {270, false}, {180, false}, {0, false}};
    const auto& dir = m_direction < 8 ? kDirections[m_direction] : kDirections[7];
    int sweep = 0;
    if (m_valueMax > m_valueMin) {
        if (m_value > m_valueMax) {
            sweep = 360;
        } else if (m_value >= m_valueMin) {
            sweep = static_cast<int>(Scaled(360, m_value - m_valueMin, m_valueMax - m_valueMin));
        }
    }
    Angles a{dir.start, dir.clockwise ? dir.start - sweep : dir.start + sweep, dir.clockwise};
    a.start += m_rotation;
    a.value += m_rotation;
    return a;
}

// Worked example: start 0, end 180, range 0..100 and value 25 give a = 45. Direction 8 mirrors
// this to a pointer at 135 and a fill from 135 to 180. Any other direction fills 0..45.
void CZEKViewScale::GetArcAngles(const Geometry& g, int& pointer, int& from, int& to) {
    FixValueRange();
    const int start = g[5];
    const int end = g[6];
    int a = start;
    if (m_valueMax > m_valueMin) {
        if (m_value > m_valueMax) {
            a = end;
        } else if (m_value >= m_valueMin) {
            a = static_cast<int>(start +
                                 Scaled(int64_t(end) - start, m_value - m_valueMin, m_valueMax - m_valueMin));
        }
    }
    if (m_direction == 8) {
        // A reversed scale runs from its end: the fill covers the part after the mirrored value.
        pointer = start + end - a;
        from = pointer;
        to = end;
    } else {
        pointer = a;
        from = start;
        to = a;
    }
}

// Vertical rulers measure up from the bottom, and horizontal rulers measure right from the left.
// For example, top 10, bottom 110 and value 25 of 0..100 give an offset of 25, so y is 85. Values
// above the range sit at the far end, and values below it sit at the start.
LONG CZEKViewScale::GetValuePos(const Geometry& g) {
    FixValueRange();
    const bool vertical = m_sctype == kVrtLeft || m_sctype == kVrtRight;
    const int64_t extent = vertical ? int64_t(g[3]) - g[1] : int64_t(g[2]) - g[0];
    int64_t offset = 0;
    if (m_valueMax > m_valueMin) {
        if (m_value > m_valueMax) {
            offset = extent;
        } else if (m_value >= m_valueMin) {
            offset = Scaled(extent, m_value - m_valueMin, m_valueMax - m_valueMin);
        }
    }
    return vertical ? zek::Sat(g[3] - offset) : zek::Sat(g[0] + offset);
}

// ---- drawing
// ---------------------------------------------------------------------------------------------------

int CZEKViewScale::Draw(HDC dc, const RECT* target, DWORD) {
    CZEKDraft draft(static_cast<tagDRAFTSTYLE>(m_draft));
    Geometry g;
    if (!target || !GetGeometry(*target, g)) {
        return 0;
    }
    // Ticks are drawn only when the scale is not hidden, with a one-pixel pen in the scale colour
    // and a hollow brush, so the round dial's ellipse stays unfilled.
    if (m_hidesc == 0) {
        zek::Pen pen(CreatePen(PS_SOLID, 1, GetBlinkColor(m_scaleColor)));
        zek::Selection penSelection(dc, pen.get());
        zek::Selection brushSelection(dc, GetStockObject(HOLLOW_BRUSH));
        DrawTicks(dc, g);
    }
    // The fill uses no pen, so only the draft brush shows. The background and text colours are set
    // to the foreground and background, swapped, for the brush to use.
    if (IsLine() || FillsDial()) {
        zek::Selection penSelection(dc, GetStockObject(NULL_PEN));
        HBRUSH brush = nullptr;
        RECT box{g[0], g[1], g[2], g[3]};
        RECT clip;
        draft.GetDraftBrush(brush, &box, PaintableBox(dc, clip), GetBlinkColor(m_bg), GetBlinkColor(m_fg));
        zek::Selection brushSelection(dc, brush);
        SetBkColor(dc, GetBlinkColor(m_fg));
        SetTextColor(dc, GetBlinkColor(m_bg));
        DrawFill(dc, g, *target);
    }
    // The pen and the brush share the pointer colour, so the pointer's centre dot is filled.
    if (m_pin != 0) {
        const COLORREF colour = GetBlinkColor(m_pointerColor);
        zek::Pen pen(CreatePen(PS_SOLID, 1, colour));
        zek::Brush brush(CreateSolidBrush(colour));
        zek::Selection penSelection(dc, pen.get());
        zek::Selection brushSelection(dc, brush.get());
        DrawPointer(dc, g);
    }
    return 1;
}

// The tick count is capped at kMaxDrawnTicks. Rulers and arcs draw n + 1 ticks, so both ends get
// one. A round dial draws n ticks, because its end meets its start.
void CZEKViewScale::DrawTicks(HDC dc, const Geometry& g) {
    const LONG n = std::min(ClampTickCount(), kMaxDrawnTicks);
    const LONG left = g[0], top = g[1], right = g[2], bottom = g[3];
    switch (m_sctype) {
    case kVrtLeft:
    case kVrtRight: {
        // For example, a width of 20 puts the axis 5 in from the far edge. Ticks are then 10 long,
        // and every fifth tick is 15.
        const LONG w = std::abs(right - left);
        const LONG axis = m_sctype == kVrtLeft ? right - w / 4 : left + w / 4;
        Line(dc, axis, top, axis, bottom);
        for (LONG i = 0; n >= 1 && i <= n; ++i) {
            const LONG y = zek::Sat(bottom - int64_t(bottom - top) * i / n);
            const LONG len = w / 2 + (i % 5 == 0 ? w / 4 : 0);
            if (m_sctype == kVrtLeft) {
                Line(dc, axis - len, y, axis, y);
            } else {
                Line(dc, axis, y, axis + len, y);
            }
        }
        break;
    }
    case kHorizUp:
    case kHorizDn: {
        const LONG h = std::abs(bottom - top);
        const LONG axis = m_sctype == kHorizUp ? bottom - h / 4 : top + h / 4;
        Line(dc, left, axis, right, axis);
        for (LONG i = 0; n >= 1 && i <= n; ++i) {
            const LONG x = zek::Sat(left + int64_t(right - left) * i / n);
            const LONG len = h / 2 + (i % 5 == 0 ? h / 4 : 0);
            if (m_sctype == kHorizUp) {
                Line(dc, x, axis - len, x, axis);
            } else {
                Line(dc, x, axis, x, axis + len);
            }
        }
        break;
    }
    case kRound: {
        const LONG cx = g[0], cy = g[1], outer = g[2], inner = g[3];
        Ellipse(dc, cx - inner, cy - inner, cx + inner, cy + inner);
        const int start = GetRoundAngles().start;
        for (LONG i = 0; i < n; ++i) {
            const int a = static_cast<int>(int64_t(i) * 360 / n + start);
            Line(dc, ScalePolarPoint(cx, cy, inner, a), ScalePolarPoint(cx, cy, outer, a));
        }
        break;
    }
    case kArc: {
        const LONG cx = g[0], cy = g[1], outer = g[2], inner = g[3];
        const int start = g[5], end = g[6];
        {
            // The arc runs counter-clockwise from start to end at the inner radius. The direction
            // scope ends once the arc is drawn.
            zek::ArcDirectionScope direction(dc, AD_COUNTERCLOCKWISE);
            const POINT s = ScalePolarPoint(cx, cy, inner, start);
            const POINT e = ScalePolarPoint(cx, cy, inner, end);
            Arc(dc, cx - inner, cy - inner, cx + inner, cy + inner, s.x, s.y, e.x, e.y);
        }
        for (LONG i = 0; n >= 1 && i <= n; ++i) {
            const int a = static_cast<int>((int64_t(end) - start) * i / n + start);
            Line(dc, ScalePolarPoint(cx, cy, inner, a), ScalePolarPoint(cx, cy, outer, a));
        }
        break;
    }
    default:
        break;
    }
}

// Rulers fill their child shapes, clipped to the band from the value position to the bottom
// (vertical) or from the left to the value position (horizontal), across the whole target.
void CZEKViewScale::DrawFill(HDC dc, const Geometry& g, const RECT& target) {
    switch (m_sctype) {
    case kVrtLeft:
    case kVrtRight:
        FillChildren(dc, RECT{target.left, GetValuePos(g), target.right, target.bottom}, target);
        break;
    case kHorizUp:
    case kHorizDn:
        FillChildren(dc, RECT{target.left, target.top, GetValuePos(g), target.bottom}, target);
        break;
    case kRound: {
        const LONG cx = g[0], cy = g[1], inner = g[3], disc = g[4];
        const Angles a = GetRoundAngles();
        zek::ArcDirectionScope direction(dc, a.clockwise ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
        // A zero sweep is skipped. A full 360 sweep gives equal end points, and GDI's Pie draws a
        // whole ellipse then. The +1 is there because GDI leaves out the right and bottom edges of
        // the bounding box.
        if (a.value != a.start) {
            const POINT p1 = ScalePolarPoint(cx, cy, inner, a.start);
            const POINT p2 = ScalePolarPoint(cx, cy, inner, a.value);
            Pie(dc, cx - inner, cy - inner, cx + inner + 1, cy + inner + 1, p1.x, p1.y, p2.x, p2.y);
        }
        // A positive disc radius paints a white circle over the centre, leaving a ring.
        if (disc > 0) {
            zek::Selection white(dc, GetStockObject(WHITE_BRUSH));
            Ellipse(dc, cx - disc, cy - disc, cx + disc + 1, cy + disc + 1);
        }
        break;
    }
    case kArc: {
        const LONG cx = g[0], cy = g[1], inner = g[3], disc = g[4];
        int pointer, from, to;
        GetArcAngles(g, pointer, from, to);
        zek::ArcDirectionScope direction(dc, AD_COUNTERCLOCKWISE);
        if (from != to) {
            const POINT p1 = ScalePolarPoint(cx, cy, inner, from);
            const POINT p2 = ScalePolarPoint(cx, cy, inner, to);
            Pie(dc, cx - inner, cy - inner, cx + inner + 1, cy + inner + 1, p1.x, p1.y, p2.x, p2.y);
        }
        // The white disc covers the whole scale range from g[5] to g[6], not just the filled part.
        if (disc > 0) {
            zek::Selection white(dc, GetStockObject(WHITE_BRUSH));
            const POINT p1 = ScalePolarPoint(cx, cy, disc, g[5]);
            const POINT p2 = ScalePolarPoint(cx, cy, disc, g[6]);
            Pie(dc, cx - disc, cy - disc, cx + disc + 1, cy + disc + 1, p1.x, p1.y, p2.x, p2.y);
        }
        break;
    }
    default:
        break;
    }
}

void CZEKViewScale::DrawPointer(HDC dc, const Geometry& g) {
    const LONG left = g[0], top = g[1], right = g[2], bottom = g[3];
    switch (m_sctype) {
    case kVrtLeft:
    case kVrtRight: {
        const LONG w = std::abs(right - left);
        const LONG y = GetValuePos(g);
        Line(dc, m_sctype == kVrtLeft ? left + w / 2 : left, y, m_sctype == kVrtRight ? right - w / 2 : right,
             y);
        break;
    }
    case kHorizUp:
    case kHorizDn: {
        const LONG h = std::abs(bottom - top);
        const LONG x = GetValuePos(g);
        Line(dc, x, m_sctype == kHorizUp ? top + h / 2 : top, x,
             m_sctype == kHorizDn ? bottom - h / 2 : bottom);
        break;
    }
    case kRound:
    case kArc: {
        const LONG cx = g[0], cy = g[1];
        int angle;
        if (m_sctype == kRound) {
            angle = GetRoundAngles().value;
        } else {
            int from, to;
            GetArcAngles(g, angle, from, to);
        }
        // The small dot marks the centre. The needle reaches halfway between the inner and outer
        // radius.
        Ellipse(dc, cx - 1, cy - 1, cx + 1, cy + 1);
        Line(dc, POINT{cx, cy}, ScalePolarPoint(cx, cy, (g[3] + g[2]) / 2, angle));
        break;
    }
    default:
        break;
    }
}

// Walks every descendant, not just direct children, and skips anything that is not a shape. Each
// shape is switched to style 0 for good, drawn in full, and then its region, intersected with r,
// is filled with the draft brush.
void CZEKViewScale::FillChildren(HDC dc, const RECT& r, const RECT& target) {
    if (!HasChildren()) {
        return;
    }
    const COLORREF fg = GetBlinkColor(m_fg);
    const COLORREF bg = GetBlinkColor(m_bg);
    CZEKDraft draft(static_cast<tagDRAFTSTYLE>(m_draft));
    HBRUSH brush = nullptr;
    RECT box = r;
    RECT clip;
    draft.GetDraftBrush(brush, &box, PaintableBox(dc, clip), bg, fg);
    for (CZEKViewElm* e = GetFirstChild(); e; e = NextInSubtree(this, e)) {
        if (!zek::IsShapeType(e->GetType())) {
            continue;
        }
        auto* shape = static_cast<CZEKViewShape*>(e);
        // A ruler shows its shapes as outlines, filled only up to the value.
        shape->SetStyle(0);
        shape->Draw(dc, &target, zek::kDrawFull);
        zek::Region outline(shape->CreateRgn(&target));
        if (!outline) {
            continue;
        }
        zek::Region upToValue(CreateRectRgn(r.left, r.top, r.right, r.bottom));
        if (upToValue && CombineRgn(outline.get(), outline.get(), upToValue.get(), RGN_AND) != ERROR &&
            brush) {
            SetBkColor(dc, fg);
            SetTextColor(dc, bg);
            FillRgn(dc, outline.get(), brush);
        }
    }
}

// ---- moves and turns
// -------------------------------------------------------------------------------------------

int CZEKViewScale::Rotate(const POINT* centre, int degrees) {
    if (!centre) {
        return 0;
    }
    // delta is the turn from the current rotation to the new one. For example, a rotation of 90
    // set to 270 gives 180 and uses the half-turn table.
    const int a = zek::QuarterTurn(degrees);
    const int delta = a - m_rotation;
    CZEKRotate rotate(*centre, delta);
    int result = 1;
    if (IsLine()) {
        RECT r{m_crd[0], m_crd[1], m_crd[2], m_crd[3]};
        rotate.RotateRect(r);
        m_crd[0] = r.left;
        m_crd[1] = r.top;
        m_crd[2] = r.right;
        m_crd[3] = r.bottom;
        // Where the ticks stand follows the turn.
        static constexpr LONG kHalfTurn[4] = {kVrtRight, kVrtLeft, kHorizDn, kHorizUp};
        static constexpr LONG kThreeQuarters[4] = {kHorizUp, kHorizDn, kVrtRight, kVrtLeft};
        static constexpr LONG kQuarter[4] = {kHorizDn, kHorizUp, kVrtLeft, kVrtRight};
        const int d = delta % 360;
        const auto layout = static_cast<size_t>(m_sctype);
        if (d == 180 || d == -180) {
            m_sctype = kHalfTurn[layout];
        } else if (d == 270 || d == -90) {
            m_sctype = kThreeQuarters[layout];
        } else if (d == 90 || d == -270) {
            m_sctype = kQuarter[layout];
        }
        result = CZEKViewElm::Rotate(centre, a);
    } else if (IsDial()) {
        POINT c{m_crd[0], m_crd[1]};
        rotate.RotatePoint(c);
        m_crd[0] = c.x;
        m_crd[1] = c.y;
        // A dial keeps its radii, moves its centre, and shifts an arc's angles by the same delta.
        if (m_sctype == kArc) {
            m_crd[5] = zek::Sat(int64_t(m_crd[5]) + delta);
            m_crd[6] = zek::Sat(int64_t(m_crd[6]) + delta);
        }
    } else {
        // Other types return 0 and leave m_rotation unchanged.
        return 0;
    }
    m_rotation = a;
    return result;
}

namespace {

// Moves one axis of a ruler by d inside 0..extent, keeping its length.
void OffsetSpan(LONG& lo, LONG& hi, int d, LONG extent) {
    // Worked example: lo 10, hi 40, extent 100 and d 80 put lo at 90 and hi at 120. That passes
    // the extent, so hi becomes 100 and lo 70, and the length of 30 is kept.
    extent = std::max<LONG>(extent, 0);
    const LONG length = hi - lo;
    lo = std::clamp<LONG>(zek::Sat(int64_t(lo) + d), 0, extent);
    hi = lo + length;
    if (hi > extent) {
        hi = extent;
        lo = extent - length;
    }
}

// Moves a dial centre by d inside 0..extent; a round dial keeps its whole outer circle inside.
void OffsetCentre(LONG& c, LONG radius, int d, LONG extent, bool keepCircle) {
    // Worked example: c 50, radius 20, extent 100 and d 40 give 90. Kept as a circle, 90 + 20
    // passes 100, so c becomes 80.
    c = std::clamp<LONG>(zek::Sat(int64_t(c) + d), 0, std::max<LONG>(extent, 0));
    if (keepCircle) {
        if (c - radius < 0) {
            c = radius;
        } else if (c + radius > extent) {
            c = extent - radius;
        }
    }
}

} // namespace

// The outer radius in m_crd[2] keeps the circle inside, and only round dials do so. Types that are
// neither ruler nor dial return 0 without calling the base move.
int CZEKViewScale::OffsetX(int d) {
    if (IsLine()) {
        OffsetSpan(m_crd[0], m_crd[2], d, GetRefWidth());
    } else if (IsDial()) {
        OffsetCentre(m_crd[0], m_crd[2], d, GetRefWidth(), m_sctype == kRound);
    } else {
        return 0;
    }
    return CZEKViewElm::OffsetX(d);
}

// Same as OffsetX on the vertical axis, bounded by the reference height.
int CZEKViewScale::OffsetY(int d) {
    if (IsLine()) {
        OffsetSpan(m_crd[1], m_crd[3], d, GetRefHeight());
    } else if (IsDial()) {
        OffsetCentre(m_crd[1], m_crd[2], d, GetRefHeight(), m_sctype == kRound);
    } else {
        return 0;
    }
    return CZEKViewElm::OffsetY(d);
}

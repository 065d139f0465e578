/*
 * Draws the dial meters' parts with GDI. CArcAxis, CScaleLine and CScaleCentre make their pens and
 * brushes when constructed, CArcFill gets its brush from the draft, and CAnglePin makes a new pen
 * and brush on each Draw. Every Draw selects its objects through zek::Selection for the length of
 * the call and turns meter angles into points with CArcMeter::AnglePoint. Arcs and pies run from
 * the point at a + w back to the point at a.
 */
#include "meters/dialparts.h"

#include "document/geometry.h"
#include "meters/arcmeter.h"
#include "meters/metertext.h"

#include <cmath>
#include <cstring>

namespace {} // namespace

// The first three tests decide the cases the slope test cannot take. With C = (0, 0), P = (0, 4)
// and Q = (0, 9) give true, while P = (0, 4) and Q = (0, -9) fall through to the fourth test and
// give false.
bool RaysCoincide(POINT c, POINT p, POINT q) {
    if (p.x == c.x && q.x == c.x && ((p.y >= c.y && q.y >= c.y) || (p.y <= c.y && q.y <= c.y))) {
        return true;
    }
    if (p.y == c.y && q.y == c.y && ((p.x >= c.x && q.x >= c.x) || (p.x <= c.x && q.x <= c.x))) {
        return true;
    }
    if ((p.x == c.x && p.y == c.y) || (q.x == c.x && q.y == c.y) || (p.x == q.x && p.y == q.y)) {
        return true;
    }
    // A point still straight above or below C cannot share a ray with the other point, because the
    // first test has already caught that case. Returning here also keeps the slopes below from
    // dividing by zero.
    if (p.x == c.x || q.x == c.x) {
        return false;
    }
    // The differences are taken in 64 bits, so coordinates far apart cannot overflow.
    const int64_t pdx = int64_t(p.x) - c.x;
    const int64_t qdx = int64_t(q.x) - c.x;
    const double ps = double(int64_t(p.y) - c.y) / double(pdx);
    const double qs = double(int64_t(q.y) - c.y) / double(qdx);
    // Equal slopes alone also match opposite rays, so the points must lie on the same side of C. P
    // = (10, 5) and Q = (20, 10) give 0.5 and 0.5 and true, but Q = (-20, -10) has the same slope
    // and gives false.
    return std::fabs(ps - qs) < 0.01 && (pdx > 0) == (qdx > 0);
}

// ---- CArcFill
// --------------------------------------------------------------------------------------------------

CArcFill::CArcFill() : m_crForeground(0), m_crBackground(0) {}

CArcFill::CArcFill(int32_t draftStyle, COLORREF foreground, COLORREF background)
    : m_draft(static_cast<tagDRAFTSTYLE>(draftStyle)), m_crForeground(foreground),
      m_crBackground(background) {}

int CArcFill::Draw(HDC dc, int32_t r, int32_t cx, int32_t cy, float a, float w) {
    if (std::fabs(w) <= 0.99) {
        return 1;
    }
    const POINT c{cx, cy};
    // Pie is given e first because GDI runs pies counter-clockwise, from e back to s, and that run
    // covers the clockwise sweep from a to a + w.
    const POINT e = CArcMeter::AnglePoint(cx, cy, static_cast<uint32_t>(r), a + w);
    const POINT s = CArcMeter::AnglePoint(cx, cy, static_cast<uint32_t>(r), a);
    // A pie whose two ends coincide fills the whole circle, which only a sweep of almost a full turn may do.
    if (RaysCoincide(c, e, s) && w <= 355) {
        return 0;
    }
    RECT square = MeterBox(cx, cy, r);
    HBRUSH brush = nullptr;
    RECT visible;
    // GetDraftBrush can report success and still leave the brush null, so both are checked before
    // anything is selected.
    if (!m_draft.GetDraftBrush(brush, &square, PaintableBox(dc, visible), m_crBackground, m_crForeground) ||
        !brush) {
        return 0;
    }
    zek::Selection selBrush(dc, brush);
    zek::Selection selPen(dc, GetStockObject(NULL_PEN));
    // Hatch bits 1 show the foreground, bits 0 the background; both colours stay set.
    SetBkColor(dc, m_crForeground);
    SetTextColor(dc, m_crBackground);
    Pie(dc, square.left, square.top, square.right, square.bottom, e.x, e.y, s.x, s.y);
    return 1;
}

// ---- CScaleMark
// ------------------------------------------------------------------------------------------------

CScaleMark::CScaleMark(int32_t width, int32_t height, COLORREF colour)
    : m_crColour(colour), m_font(zek::meters::CreateMarkFont(width, height)) {}

int CScaleMark::Draw(HDC dc, int32_t x, int32_t y, const char* text) {
    if (!text || !m_font) {
        return 0;
    }
    zek::TextColorScope colour(dc, m_crColour);
    zek::BkModeScope mode(dc, TRANSPARENT);
    zek::Selection font(dc, m_font.get());
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
    return 1;
}

// ---- CArcAxis
// --------------------------------------------------------------------------------------------------

CArcAxis::CArcAxis(int32_t width, COLORREF colour)
    : m_pen(width != 0 ? CreatePen(PS_SOLID, width, colour) : nullptr) {}

int CArcAxis::Draw(HDC dc, int32_t r, int32_t cx, int32_t cy, float a, float w) {
    if (!m_pen || r == 0) {
        return 0;
    }
    const RECT square = MeterBox(cx, cy, r);
    // Counter-clockwise from the end to the start covers the sweep from a to a + w.
    const POINT from = CArcMeter::AnglePoint(cx, cy, static_cast<uint32_t>(r), a + w);
    const POINT to = CArcMeter::AnglePoint(cx, cy, static_cast<uint32_t>(r), a);
    zek::Selection pen(dc, m_pen.get());
    Arc(dc, square.left, square.top, square.right, square.bottom, from.x, from.y, to.x, to.y);
    return 1;
}

// ---- CScaleLine
// ------------------------------------------------------------------------------------------------

CScaleLine::CScaleLine(int32_t width, COLORREF colour)
    : m_pen(width != 0 ? CreatePen(PS_SOLID, width, colour) : nullptr) {}

int CScaleLine::Draw(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!m_pen) {
        return 0;
    }
    zek::Selection pen(dc, m_pen.get());
    // LineTo starts at the current position, which the scope first moves to (x1, y1). GDI leaves
    // out the end pixel (x2, y2).
    zek::PositionScope start(dc, x1, y1);
    LineTo(dc, x2, y2);
    return 1;
}

// ---- CScaleCentre
// ----------------------------------------------------------------------------------------------

CScaleCentre::CScaleCentre(int32_t radius, int32_t penWidth, COLORREF penColour, COLORREF brushColour)
    : m_pen(radius != 0 && penWidth != 0 ? CreatePen(PS_SOLID, penWidth, penColour) : nullptr),
      m_brush(radius != 0 ? CreateSolidBrush(brushColour) : nullptr), m_nRadius(radius) {}

int CScaleCentre::Draw(HDC dc, int32_t cx, int32_t cy) {
    if (m_nRadius == 0 || !m_brush) {
        return 0;
    }
    zek::Selection pen(dc, m_pen.get());
    zek::Selection brush(dc, m_brush.get());
    const RECT box = MeterBox(cx, cy, m_nRadius);
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    return 1;
}

// ---- CAnglePin
// -------------------------------------------------------------------------------------------------

CAnglePin::CAnglePin(int32_t penWidth, uint32_t baseLength, uint32_t tipLength, COLORREF colour,
                     COLORREF background)
    : m_nPenWidth(penWidth), m_nBaseLength(baseLength), m_nTipLength(tipLength), m_crColour(colour),
      m_crBackground(background) {}

int CAnglePin::Draw(HDC dc, int32_t cx, int32_t cy, float a) {
    if (!dc) {
        return 1;
    }
    // The brush and pen are declared before their selections, so the selections are undone first
    // and the objects are deleted after them when the call returns.
    zek::Brush brush(CreateSolidBrush(m_crColour));
    zek::Pen pen(CreatePen(PS_SOLID, m_nPenWidth, m_crColour));
    zek::Selection selBrush(dc, brush.get());
    zek::Selection selPen(dc, pen.get());
    SetBkColor(dc, m_crBackground);
    const uint32_t b = m_nBaseLength;
    // The base length is quartered and rounded down: a base of 42 gives 10. Both polygons meet at
    // the point this far ahead of the centre.
    const uint32_t quarter = m_nBaseLength >> 2;
    // The tail's two corners lie a base length out at 45 degrees either side of the reverse
    // direction, and its apex is the quarter point. With a base of 40, the corners are 40 pixels
    // behind the centre and the apex is 10 pixels ahead of it.
    const POINT tail[3] = {CArcMeter::AnglePoint(cx, cy, b, (a - 45) + 180),
                           CArcMeter::AnglePoint(cx, cy, quarter, a),
                           CArcMeter::AnglePoint(cx, cy, b, (a + 45) + 180)};
    Polygon(dc, tail, 3);
    // The head is a dart: two corners a base length out at 45 degrees either side of the needle,
    // the tip, and a notch at the quarter point the tail shares, so the two shapes join without a
    // gap.
    const POINT head[4] = {
        CArcMeter::AnglePoint(cx, cy, b, a - 45), CArcMeter::AnglePoint(cx, cy, m_nTipLength, a),
        CArcMeter::AnglePoint(cx, cy, b, a + 45), CArcMeter::AnglePoint(cx, cy, quarter, a)};
    Polygon(dc, head, 4);
    return 1;
}

/*
 * Draws the clock meter's hands, face marks and numerals around a centre point. Face turns a
 * fraction of a turn into an offset on a circle of the given radius and scales it by integer
 * ratios. Tools selects a pen, and optionally a solid brush, for one figure and puts them back at
 * scope end. CClockPin draws the hour, minute and second hands from one stored time. CClockScale
 * and CClockMark pick their layout from a style number, and styles they do not list draw nothing.
 */
#include "meters/clockparts.h"

#include "document/geometry.h"
#include "meters/arcmeter.h"
#include "meters/meter.h"
#include "meters/metertext.h"
#include "views/gdiobj.h"

#include <cmath>
#include <cstring>

namespace {

constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

// Points on the clock face around its centre.
struct Face {
    int32_t cx;
    int32_t cy;

    // The offset of a fraction of a turn at a radius: (sin, -cos) of the turn, truncated.
    static POINT D(uint32_t r, double fraction) {
        return PointOnEllipse(static_cast<int32_t>(r), static_cast<int32_t>(r), fraction);
    }
    // k/n of an offset from the centre, in truncating integer arithmetic.
    POINT Part(POINT d, int32_t k, int32_t n) const {
        // Example: offset (0,-100) with k 9 and n 10 from centre (200,200) gives (200,110); the
        // product is taken in 64 bits before dividing.
        return POINT{Wrap32(cx + int64_t(d.x) * k / n), Wrap32(cy + int64_t(d.y) * k / n)};
    }
    POINT Centre() const { return POINT{cx, cy}; }
};

// A pen (and brush, when asked) selected for one figure of a hand or mark.
class Tools {
public:
    Tools(HDC dc, int width, COLORREF pen)
        : m_pen(CreatePen(PS_SOLID, width, pen)), m_selPen(dc, m_pen.get()) {}
    Tools(HDC dc, int width, COLORREF pen, COLORREF brush)
        : m_pen(CreatePen(PS_SOLID, width, pen)), m_brush(CreateSolidBrush(brush)), m_selPen(dc, m_pen.get()),
          m_selBrush(dc, m_brush.get()) {}

private:
    zek::Pen m_pen;
    zek::Brush m_brush;
    zek::Selection m_selPen;
    zek::Selection m_selBrush{nullptr, nullptr};
};

// Hands move the current position to their first point and leave it at their end point; the clipped draw
// of the meter puts it back.
void HandLine(HDC dc, int width, COLORREF colour, POINT from, POINT to) {
    // The pen exists only for this one line.
    Tools tools(dc, width, colour);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
}

void Circle(HDC dc, POINT p, uint32_t r) {
    // Circle and Square both use MeterBox, so for the same size the circle is inscribed in the
    // square.
    const RECT box = MeterBox(p.x, p.y, r);
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
}

void Square(HDC dc, POINT p, uint32_t h) {
    const RECT box = MeterBox(p.x, p.y, h);
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
}

} // namespace

// ---- hands
// -----------------------------------------------------------------------------------------------------

int CClockPin::Draw(HDC dc, int32_t cx, int32_t cy, int32_t style) {
    // The hour hand comes first and the second hand last, so later hands are drawn over earlier
    // ones.
    DrawHourHand(dc, cx, cy, style);
    DrawMinuteHand(dc, cx, cy, style);
    DrawSecondHand(dc, cx, cy, style);
    return 1;
}

void CClockPin::DrawHand(HDC dc, int32_t cx, int32_t cy, int32_t style, double f,
                         const HandShape& shape) const {
    // f is a fraction of a full turn, and shape.tip gives the hand's length in tenths of the
    // radius.
    const Face face{cx, cy};
    const POINT d = Face::D(m_nRadius, f);
    const POINT tip = face.Part(d, shape.tip, 10);
    switch (style) {
    case 0:
    case 1:
        // A tail behind the centre; style 0 adds a green stripe along the outer half.
        HandLine(dc, 6, m_crColour, face.Part(d, -shape.tail, 100), tip);
        if (style == 0) {
            HandLine(dc, 2, Fixed(kGreen), face.Part(d, shape.stripe, 10), tip);
        }
        break;
    case 2:
        HandLine(dc, 6, m_crColour, face.Centre(), tip);
        break;
    case 3: {
        // The polygon is filled white and outlined with a pen of the shape's own width.
        Tools tools(dc, shape.polygonPen, m_crColour, Fixed(kWhite));
        // A kite: the tip, a side point at 2/10 of the radius turned by spread to one side, the
        // centre, and the mirrored side point.
        const POINT points[4] = {tip, face.Part(Face::D(m_nRadius, f + shape.spread), 2, 10), face.Centre(),
                                 face.Part(Face::D(m_nRadius, f - shape.spread), 2, 10)};
        Polygon(dc, points, 4);
        break;
    }
    case 4:
        HandLine(dc, shape.linePen, m_crColour, face.Centre(), tip);
        break;
    default:
        break;
    }
}

void CClockPin::DrawHourHand(HDC dc, int32_t cx, int32_t cy, int32_t style) const {
    const zek::meters::ClockTime& t = m_time;
    // The hour as the clock gives it, 0..23: the turn is periodic, so 15:00 stands at 3 o'clock.
    DrawHand(dc, cx, cy, style, t.hour / 12.0 + t.minute / 720.0, HandShape{18, 6, 3, 3, 0.03, 6});
}

void CClockPin::DrawMinuteHand(HDC dc, int32_t cx, int32_t cy, int32_t style) const {
    const zek::meters::ClockTime& t = m_time;
    // Example: minute 10 and second 15 give 10/60 + 15/3600, about 0.1708 of a turn.
    DrawHand(dc, cx, cy, style, t.minute / 60.0 + t.second / 3600.0, HandShape{24, 8, 4, 2, 0.02, 4});
}

void CClockPin::DrawSecondHand(HDC dc, int32_t cx, int32_t cy, int32_t style) const {
    const double f = m_time.second / 60.0;
    // The second hand uses 9/10 of the radius in unsigned integer arithmetic: radius 55 gives 49.
    const uint32_t s = m_nRadius * 9 / 10;
    const Face face{cx, cy};
    const POINT d = Face::D(s, f);
    // A ratio of 1/1 is the full offset, so the tip lies on the shortened radius.
    const POINT tip = face.Part(d, 1, 1);
    switch (style) {
    case 0:
    case 1: {
        Tools tools(dc, 3, m_crColour, style == 0 ? Fixed(kGreen) : m_crColour);
        SetPolyFillMode(dc, ALTERNATE);
        // The tail points lie 4/10 of the shortened radius behind the centre, one second's turn to
        // either side of the hand.
        const POINT t1 = face.Part(Face::D(s, f + 1.0 / 60), -4, 10);
        const POINT t2 = face.Part(Face::D(s, f - 1.0 / 60), -4, 10);
        // The first point is repeated, so the triangle is closed explicitly.
        const POINT tail[4] = {t1, t2, face.Centre(), t1};
        Polygon(dc, tail, 4);
        MoveToEx(dc, cx, cy, nullptr);
        LineTo(dc, tip.x, tip.y);
        Circle(dc, face.Centre(), 5);
        break;
    }
    case 2: {
        Tools tools(dc, 3, m_crColour, Fixed(kGreen));
        MoveToEx(dc, cx, cy, nullptr);
        LineTo(dc, tip.x, tip.y);
        Circle(dc, face.Centre(), 5);
        break;
    }
    case 3: {
        {
            Tools tools(dc, 2, m_crColour, m_crColour);
            // A thin triangle runs from the tip to two points 3/10 of the radius behind the
            // centre, 0.01 turn either side of the opposite direction.
            const POINT points[3] = {tip, face.Part(Face::D(s, f + 0.5 - 0.01), 3, 10),
                                     face.Part(Face::D(s, f + 0.5 + 0.01), 3, 10)};
            Polygon(dc, points, 3);
        }
        Tools black(dc, 1, Fixed(kBlack), Fixed(kBlack));
        Circle(dc, face.Centre(), m_nRadius / 15);
        break;
    }
    case 4: {
        Tools tools(dc, 1, m_crColour, m_crColour);
        // Style 4 draws only the hub, a circle of a fifteenth of the radius.
        Circle(dc, face.Centre(), m_nRadius / 15);
        break;
    }
    default:
        break;
    }
}

// ---- face marks
// ------------------------------------------------------------------------------------------------

int CClockScale::Draw(HDC dc, int32_t cx, int32_t cy, int32_t style) {
    const uint32_t r = m_nRadius;
    const Face face{cx, cy};
    switch (style) {
    case 0:
    case 4: {
        // Minute squares on the rim (style 4 a little inside it) and twelve dots on an inner ring.
        Tools tools(dc, 1, m_crColour, m_crColour);
        // Style 4 pulls the squares in to 96% of the radius and makes them larger. Example at
        // radius 120: style 0 draws hour squares of 4 and minute squares of 2, and style 4 draws 6
        // and 3.
        const int32_t at = style == 0 ? 100 : 96;
        for (int i = 1; i <= 60; ++i) {
            const POINT d = Face::D(r, i / 60.0);
            // Every fifth mark is an hour: it gets a larger square and also a dot at 4/10 of the
            // radius, r/35 in size.
            if (i % 5 == 0) {
                Square(dc, face.Part(d, at, 100), style == 0 ? r / 30 : r / 20);
                Circle(dc, face.Part(d, 4, 10), r / 35);
            } else {
                Square(dc, face.Part(d, at, 100), style == 0 ? r / 60 : r / 40);
            }
        }
        return 1;
    }
    case 1: {
        zek::Pen thick(CreatePen(PS_SOLID, 4, m_crColour));
        zek::Pen thin(CreatePen(PS_SOLID, 2, m_crColour));
        zek::Brush brush(CreateSolidBrush(m_crColour));
        zek::Selection selBrush(dc, brush.get());
        zek::Selection selPen(dc, thin.get());
        // The ticks run from 102% to 97% of the radius, 4 pixels wide on the hours and 2 on the
        // minutes.
        for (int i = 1; i <= 60; ++i) {
            const POINT d = Face::D(r, i / 60.0);
            // The pens are switched with plain SelectObject. selPen is made after them, so it puts
            // the original pen back before thick and thin are deleted.
            SelectObject(dc, i % 5 == 0 ? thick.get() : thin.get());
            const POINT from = face.Part(d, 102, 100);
            const POINT to = face.Part(d, 97, 100);
            MoveToEx(dc, from.x, from.y, nullptr);
            LineTo(dc, to.x, to.y);
        }
        return 1;
    }
    case 2: {
        Tools tools(dc, 1, m_crColour, m_crColour);
        for (int i = 1; i <= 12; ++i) {
            // The quarter hours 3, 6, 9 and 12 are skipped, which leaves eight dots at 95% of the
            // radius.
            if (i % 3 != 0) {
                Circle(dc, face.Part(Face::D(r, i / 12.0), 95, 100), r / 20);
            }
        }
        return 1;
    }
    case 3:
        // Style 3 has no face marks but still returns 1; styles not listed return 0.
        return 1;
    default:
        return 0;
    }
}

// ---- numerals
// --------------------------------------------------------------------------------------------------

int CClockMark::Draw(HDC dc, int32_t cx, int32_t cy, int32_t style) {
    int32_t w = 0, h = 0;
    // The font cell w x h comes from the configured size, with a sixth of the radius also passed
    // in.
    CMeter::MarkFontSize(m_nFontSize, m_nRadius / 6, &w, &h);
    zek::BkModeScope mode(dc, TRANSPARENT);
    zek::TextColorScope colour(dc, m_crColour);
    double factor = 0.0;
    int first = 1, step = 1;
    switch (style) {
    case 0:
    case 1:
        // factor places the numerals at that share of the radius: 83% for styles 0 and 1, 90% for
        // style 3.
        factor = 0.83;
        break;
    case 2:
        // Style 2 shows only 3, 6, 9 and 12, at 93% of the radius.
        factor = 0.93, first = 3, step = 3;
        break;
    case 3:
        factor = 0.9;
        break;
    default:
        // Other styles draw no numerals but return 1, and the mode and colour scopes are still
        // undone.
        return 1;
    }
    zek::Font font(zek::meters::CreateMarkFont(w, h));
    zek::Selection selected(dc, font.get());
    for (int k = first; k <= 12; k += step) {
        const POINT d = Face::D(m_nRadius, k / 12.0);
        const int64_t x = cx + TruncToInt32(d.x * factor);
        const int64_t y = cy + TruncToInt32(d.y * factor);
        char text[5];
        // The buffer holds up to four characters, and the numerals 1 to 12 need at most two.
        zek::meters::FormatInt(text, sizeof text, k);
        const size_t len = std::strlen(text);
        // The text is centred on the point. Example: "12" with w 8 starts 8 pixels left of x, and
        // y moves up half the cell height.
        TextOutA(dc, Wrap32(x - static_cast<uint32_t>(len * static_cast<uint32_t>(w)) / 2),
                 Wrap32(y - static_cast<uint32_t>(h) / 2), text, static_cast<int>(len));
    }
    return 1;
}

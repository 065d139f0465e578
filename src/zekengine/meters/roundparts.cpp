/*
 * Draws the round meter's needle, arc axis, rim ticks and labels with GDI. Each Draw turns a
 * centre, a radius and an angle into points through CArcMeter::AnglePoint. It then makes its pens,
 * brushes or fonts as scoped objects, selects them into the context and draws. Those objects go
 * out of scope, in reverse order of creation, before Draw returns. A style a part does not handle
 * draws nothing and returns 0.
 */
#include "meters/roundparts.h"

#include "document/geometry.h"
#include "meters/arcmeter.h"
#include "meters/meter.h"
#include "meters/metertext.h"
#include "views/gdiobj.h"

#include <cstring>

namespace {

// A line with a solid pen that leaves the context's current position as it was.
void Line(HDC dc, uint32_t width, COLORREF colour, POINT from, POINT to) {
    zek::Pen pen(CreatePen(PS_SOLID, static_cast<int>(width), colour));
    zek::Selection selected(dc, pen.get());
    zek::PositionScope start(dc, from.x, from.y);
    LineTo(dc, to.x, to.y);
}

} // namespace

int CRoundMeterPin::Draw(HDC dc, int32_t cx, int32_t cy, float a, int32_t style) {
    const uint32_t r = m_nRadius;
    const auto at = [&](uint32_t radius, double angle) {
        return CArcMeter::AnglePoint(cx, cy, radius, static_cast<float>(angle));
    };
    POINT points[4];
    int count = 3;
    int penWidth = 1;
    uint32_t hub = 0;
    bool blackHub = true;
    switch (style) {
    case 0:
    case 1:
        penWidth = 2;
        // The two tail corners sit a third of the radius out, at a + 175 and a + 185, on the side
        // opposite the tip, and the tip sits at 92% of the radius; with r = 150 the tail is at
        // radius 50, the tip at 138 and the hub radius is 10.
        points[0] = at(r / 3, double(a) - 5 + 180);
        points[1] = at(r / 3, double(a) + 5 + 180);
        points[2] = at(r * 92 / 100, a);
        hub = r / 15;
        blackHub = style == 0;
        break;
    case 2:
    case 3:
        // The base corners lie r/15 out at right angles to the needle, and the r/8 hub covers
        // them; r = 120 gives a base half-width of 8 and a hub radius of 15.
        points[0] = at(r / 15, double(a) + 90);
        points[1] = at(r / 15, double(a) - 90);
        points[2] = at(r * 92 / 100, a);
        hub = r >> 3;
        blackHub = style == 3;
        break;
    case 4:
        // The kite's corners are the tip, a shoulder 10 degrees to one side, the centre and a
        // shoulder 10 degrees to the other side; blackHub keeps its starting value here, so the
        // hub is black.
        points[0] = at(r * 92 / 100, a);
        points[1] = at(r / 3, double(a) - 10);
        points[2] = POINT{cx, cy};
        points[3] = at(r / 3, double(a) + 10);
        count = 4;
        hub = r / 10;
        break;
    default:
        return 0;
    }
    const RECT box = MeterBox(cx, cy, hub);
    {
        zek::Pen pen(CreatePen(PS_SOLID, penWidth, m_crColour));
        zek::Brush brush(CreateSolidBrush(m_crColour));
        zek::Selection selPen(dc, pen.get());
        zek::Selection selBrush(dc, brush.get());
        Polygon(dc, points, count);
        if (!blackHub) {
            Ellipse(dc, box.left, box.top, box.right, box.bottom);
        }
    }
    if (blackHub) {
        zek::Pen pen(CreatePen(PS_SOLID, 1, 0));
        zek::Brush brush(CreateSolidBrush(0));
        zek::Selection selPen(dc, pen.get());
        zek::Selection selBrush(dc, brush.get());
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
    }
    return 1;
}

int CRoundMeterArcAxis::Draw(HDC dc, uint32_t r, int32_t cx, int32_t cy, float s, float w) {
    zek::Pen pen(CreatePen(PS_SOLID, static_cast<int>(m_nPenWidth), m_crColour));
    zek::Selection selected(dc, pen.get());
    const RECT box = MeterBox(cx, cy, r);
    // Arc runs counter-clockwise from its start point to its end point in the default direction,
    // so going from s + w back to s covers the angles that run clockwise from s; when both points
    // meet, as for 360, GDI draws the whole ellipse.
    const POINT from = CArcMeter::AnglePoint(cx, cy, r, static_cast<float>(double(s) + w));
    const POINT to = CArcMeter::AnglePoint(cx, cy, r, s);
    Arc(dc, box.left, box.top, box.right, box.bottom, from.x, from.y, to.x, to.y);
    return 1;
}

int CRoundMeterScale::Draw(HDC dc, int32_t cx, int32_t cy, uint32_t r, float a, int32_t style) {
    const bool major = m_nKind != kMinor;
    const auto at = [&](uint32_t radius, double angle) {
        return CArcMeter::AnglePoint(cx, cy, radius, static_cast<float>(angle));
    };
    const auto wedge = [&](uint32_t width) {
        zek::Pen pen(CreatePen(PS_SOLID, static_cast<int>(width), m_crColour));
        zek::Brush brush(CreateSolidBrush(m_crColour));
        zek::Selection selPen(dc, pen.get());
        zek::Selection selBrush(dc, brush.get());
        // The wedge's tip points inward at 90% of the radius, and its base spans 2.4 degrees on
        // the rim.
        const POINT points[3] = {at(r * 9 / 10, a), at(r, double(a) - 1.2), at(r, double(a) + 1.2)};
        Polygon(dc, points, 3);
    };
    switch (style) {
    case 0:
        if (major) {
            wedge(r / 30);
        } else {
            Line(dc, r / 25, m_crColour, at(r, a), at(r * 95 / 100, a));
        }
        return 1;
    case 1:
        Line(dc, major ? r / 15 : r / 30, m_crColour, at(r, a), at(major ? r * 9 / 10 : r * 92 / 100, a));
        return 1;
    case 2:
        Line(dc, major ? r / 15 : r / 30, m_crColour, at(r, a), at(r * 9 / 10, a));
        return 1;
    case 3:
        if (major) {
            wedge(r / 30);
        } else {
            // Styles 0 and 3 differ only in their minor ticks: with r = 100 both are 4 px wide,
            // but style 0 runs 5 px inward and style 3 runs 10 px.
            Line(dc, r / 25, m_crColour, at(r, a), at(r * 9 / 10, a));
        }
        return 1;
    case 4:
        return 1;
    default:
        return 0;
    }
}

int CRoundMeterMark::Draw(HDC dc, int32_t x, int32_t y, const char* text) {
    if (!text) {
        return 0;
    }
    int32_t w = 0, h = 0;
    CMeter::MarkFontSize(m_nFontSize, m_nRadius / 7, &w, &h);
    zek::Font font(zek::meters::CreateMarkFont(w, h));
    zek::TextColorScope colour(dc, m_crColour);
    zek::BkModeScope mode(dc, TRANSPARENT);
    zek::Selection selected(dc, font.get());
    const size_t len = std::strlen(text);
    // Each character counts as w wide, so "100" with w = 10 and h = 16 starts 15 px left of x and
    // 8 px above y.
    const uint32_t halfWidth = static_cast<uint32_t>(len * static_cast<uint32_t>(w)) / 2;
    TextOutA(dc, Wrap32(int64_t(x) - halfWidth), Wrap32(int64_t(y) - static_cast<uint32_t>(h) / 2), text,
             static_cast<int>(len));
    return 1;
}

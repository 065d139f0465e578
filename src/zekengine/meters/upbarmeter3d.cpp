/*
 * Draws a vertical bar in box or tube style; for any other style most draws return 0. The box
 * keeps its top fifteenth for the top face and shifts its front face w/5 left of the right edge.
 * The tube keeps w/4 at each end for its elliptical caps. The value and tick mappings, the fill,
 * the frame, the axis, the scale and the labels all use these same proportions, so they line up
 * with each other.
 */
#include "meters/upbarmeter3d.h"

#include "document/geometry.h"
#include "meters/bar3d.h"
#include "meters/barfill.h"
#include "meters/dialparts.h"
#include "meters/metertext.h"

#include <cstring>

using zek::meters::kBox;
using zek::meters::kTube;

CUpBarMeter3D::CUpBarMeter3D(const RECT* rect, HRGN clip) : CBarMeter(rect, clip, false) {}

int32_t CUpBarMeter3D::ValueToPos(float value) const {
    const int32_t t = m_rcMeter.top, b = m_rcMeter.bottom;
    // The box's top face takes the top fifteenth of the meter; the tube fills to the top.
    const int32_t top = m_nBarStyle == kTube ? t : t + (b - t) / 15;
    if (value <= static_cast<float>(m_nMin)) {
        return b;
    }
    if (value >= static_cast<float>(m_nMax)) {
        return top;
    }
    // A box from 0 to 150 gives a top of 10, so a value halfway through the range maps to 150 - 70
    // = 80.
    return TruncToInt32(b - (double(value) - m_nMin) * (double(b) - top) / (double(m_nMax) - m_nMin));
}

int32_t CUpBarMeter3D::TickToPos(uint32_t tick) const {
    const int32_t t = m_rcMeter.top, b = m_rcMeter.bottom;
    const int32_t w = m_rcMeter.right - m_rcMeter.left;
    // Tube ticks run between the centres of the two end caps; with w = 40 on 0 to 200 they span
    // 190 to 10, so tick 1 of 4 lands at 145.
    const int32_t lower = m_nBarStyle == kTube ? b - w / 4 : b;
    const int32_t upper = m_nBarStyle == kTube ? t + w / 4 : t + (b - t) / 15;
    if (tick == 0) {
        return lower;
    }
    if (tick >= m_nTickCount) {
        return upper;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(lower) -
                                static_cast<uint32_t>(lower - upper) * tick / m_nTickCount);
}

int CUpBarMeter3D::GetFillRect(float from, float to, RECT* out) const {
    return VerticalFillRect(from, to, out);
}

int32_t CUpBarMeter3D::ScaleX() const {
    // The scale runs along the box's front face, which ends w/5 left of the right edge, or along
    // the tube's right edge.
    return m_nBarStyle == kTube ? m_rcMeter.right : m_rcMeter.right - (m_rcMeter.right - m_rcMeter.left) / 5;
}

template <typename Value>
int CUpBarMeter3D::Fill(HDC dc, Value value) {
    zek::Brush shade(CreateSolidBrush(m_crFillBack));
    zek::Selection selected(dc, shade.get());
    // A missing clip region, an empty fill box or an unknown style returns 0. The brush is already
    // selected by then and is released when the function returns.
    if (!m_hClipRgn || IsRectEmpty(&m_rcFillBox) || (m_nBarStyle != kBox && m_nBarStyle != kTube)) {
        return 0;
    }
    RECT s;
    if (!GetFillRect(static_cast<float>(value), static_cast<float>(FillOrigin(value)), &s)) {
        return 1;
    }
    const int32_t l = m_rcMeter.left, t = m_rcMeter.top, r = m_rcMeter.right, b = m_rcMeter.bottom;
    const int32_t w = r - l, h = b - t;
    if (m_nBarStyle == kBox) {
        // Only the top edge of the part above the value is needed: it sets the depth of the faces.
        RECT above{0, s.top, 0, 0};
        GetFillRect(static_cast<float>(m_nMax), static_cast<float>(value), &above);
        // Take s = {0, 100, 50, 200} with above.top = 10. The front face is 4/5 of the width
        // (right = 40). The faces run e = 10 across and d = 190 / 15 = 12 up, so the lid is
        // (40,100), (50,88), (10,88), (0,100). The lid and side polygons use the selected shade
        // brush.
        const int32_t right = s.left + (s.right - s.left) * 4 / 5;
        const RECT front{s.left, s.top, right, s.bottom};
        C3DBarFill(&front, m_nDraftStyle, m_crFill, m_crFillBack).Draw(dc, m_hClipRgn);
        const int32_t e = (right - s.left) / 4;
        const int32_t d = (s.bottom - above.top) / 15;
        const POINT lid[4] = {{right, s.top},
                              {right + e, s.top - d},
                              {right - (right - s.left) * 3 / 4, s.top - d},
                              {s.left, s.top}};
        Polygon(dc, lid, 4);
        const POINT side[4] = {
            {right, s.top}, {right + e, s.top - d}, {right + e, s.bottom - d}, {right, s.bottom}};
        Polygon(dc, side, 4);
        return 1;
    }
    // This fill covers the box of the bottom cap, w/2 tall at the foot of the meter.
    C3DBarFill(&m_rcMeter, m_nDraftStyle, m_crFill, m_crFillBack).Draw(dc, l, b - w / 2, r + 1, b);
    if (h <= 0) {
        return 1;
    }
    const int32_t bottom = s.bottom - (s.right - s.left) / 4;
    // The body's bottom rises a quarter of the fill width, and its height scales by (h - w/2) / h,
    // so a full fill of 0 to 200 with w = 40 spans 190 up to 10, the top cap's centre; the earlier
    // h <= 0 return keeps this division from reaching zero.
    const int32_t top = Wrap32(bottom - int64_t(s.bottom - s.top) * (h - w / 2) / h);
    const RECT body{s.left, top, s.right, bottom};
    C3DBarFill(&body, m_nDraftStyle, m_crFill, m_crFillBack).Draw(dc, m_hClipRgn);
    Ellipse(dc, l, top - w / 4, s.right + 1, top + w / 4);
    return 1;
}

int CUpBarMeter3D::DrawFill(HDC dc, int32_t value, DWORD) {
    return Fill(dc, value);
}

int CUpBarMeter3D::DrawFill(HDC dc, float value, DWORD) {
    return Fill(dc, value);
}

int CUpBarMeter3D::DrawFrame(HDC dc) {
    if (IsRectEmpty(&m_rcMeter)) {
        return 0;
    }
    zek::meters::FrameTools frame(dc, m_crFill);
    const int32_t l = m_rcMeter.left, t = m_rcMeter.top, r = m_rcMeter.right, b = m_rcMeter.bottom;
    const int32_t w = r - l, h = b - t;
    if (m_nBarStyle == kBox) {
        const int32_t dx = w / 5, dy = h / 15, back = r - w * 4 / 5;
        // This single polyline traces the front face, the top face and the right face that can be
        // seen; the lines drawn after Dotted are the hidden back edges.
        const POINT solid[11] = {{l, t + dy}, {r - dx, t + dy}, {r, t}, {back, t},        {l, t + dy}, {l, b},
                                 {r - dx, b}, {r, b - dy},      {r, t}, {r - dx, t + dy}, {r - dx, b}};
        Polyline(dc, solid, 11);
        frame.Dotted();
        frame.Lines({{back, t}, {back, b - dy}, {l, b}});
        frame.Lines({{back, b - dy}, {r, b - dy}});
        return 1;
    }
    if (m_nBarStyle == kTube) {
        Ellipse(dc, l, t, r + 1, t + (w + 1) / 2);
        frame.Lines({{l, t + w / 4}, {l, b - w / 4}});
        frame.Lines({{r, t + w / 4}, {r, b - w / 4}});
        // The first arc runs counter-clockwise from left to right through the bottom, which is the
        // front half of the bottom cap; the second runs from right to left through the top, which
        // is the back half, drawn after Dotted.
        Arc(dc, l, b - w / 2, r + 1, b, l, b - w / 4, r + 1, b - w / 4);
        frame.Dotted();
        Arc(dc, l, b - w / 2, r + 1, b, r, b - w / 4, l + 1, b - w / 4);
        return 1;
    }
    return 0;
}

int CUpBarMeter3D::DrawAxis(HDC dc) {
    const int32_t l = m_rcMeter.left, t = m_rcMeter.top, r = m_rcMeter.right, b = m_rcMeter.bottom;
    const int32_t w = r - l;
    if (IsRectEmpty(&m_rcMeter) || w < 5 || (m_nBarStyle != kBox && m_nBarStyle != kTube)) {
        return 0;
    }
    CScaleLine line(1, m_crScale);
    if (m_nBarStyle == kBox) {
        line.Draw(dc, r - w / 5, t + (b - t) / 15, r - w / 5, b);
    } else {
        line.Draw(dc, r, t + w / 4, r, b - w / 4);
    }
    return 1;
}

int CUpBarMeter3D::DrawScale(HDC dc) {
    if (IsRectEmpty(&m_rcMeter) || !HasDrawableTicks() || (m_nBarStyle != kBox && m_nBarStyle != kTube)) {
        return 0;
    }
    CScaleLine minor(3, m_crScale);
    CScaleLine major(5, m_crScale);
    const int32_t xs = ScaleX();
    for (uint32_t i = 0; i <= m_nTickCount; ++i) {
        const int32_t y = TickToPos(i);
        if (IsMajorTick(i)) {
            // Major ticks are 7 px long with a 5-px pen and end 1 px inside ScaleX; minor ticks
            // are 4 px long with a 3-px pen.
            major.Draw(dc, xs - 7, y, xs - 1, y);
        } else {
            minor.Draw(dc, xs - 4, y, xs, y);
        }
    }
    return 1;
}

int CUpBarMeter3D::DrawMarks(HDC dc) {
    if (IsRectEmpty(&m_rcMeter) || (m_nBarStyle != kBox && m_nBarStyle != kTube)) {
        return 0;
    }
    int32_t w = 0, h = 0;
    GetMarkFontSize(static_cast<uint32_t>((m_rcMeter.right - m_rcMeter.left) / 5), &w, &h);
    const int32_t xs = ScaleX();
    return DrawLabels(dc, w, h, [&](uint32_t tick, int32_t length) {
        return POINT{Wrap32(int64_t(xs) - 8 - int64_t(length) * w), TickToPos(tick) - h / 2};
    });
}

int CUpBarMeter3D::DrawValueText(HDC dc, int32_t value) {
    // A zero m_nMax returns before the height divisions below. Modes 1 and 2 use t1 and modes 3
    // and 4 use t2; odd modes sit at the foot and even modes follow the fill.
    if (m_nMax == 0 || (m_nBarStyle != kBox && m_nBarStyle != kTube)) {
        return 0;
    }
    char t1[16], t2[16];
    zek::meters::ValueTexts3D(value, m_bReversed ? m_nMarkMin : m_nMarkMax, m_nMax, t1, sizeof t1, t2,
                              sizeof t2);
    const int32_t mode = m_nValueTextMode;
    if (mode < 1 || mode > 4) {
        return 1;
    }
    int32_t w = 0, h = 0;
    const int32_t l = m_rcMeter.left, t = m_rcMeter.top, r = m_rcMeter.right, b = m_rcMeter.bottom;
    const int32_t width = r - l, height = b - t;
    GetMarkFontSize(static_cast<uint32_t>(width / 5), &w, &h);
    const int32_t shown = value < m_nMax ? value : m_nMax;
    const int32_t y1 = b - h - 1;
    int32_t x, y2;
    if (m_nBarStyle == kBox) {
        x = l + width * 2 / 5 + 1;
        // The box's text height spans 14/15 of the meter and is clamped at the top. With top 0,
        // bottom 150, h = 16, a maximum of 100 and a value of 50, y1 = 133 and y2 = 133 - 70 = 63.
        y2 = Wrap32(y1 - int64_t(height) * 14 * shown / (int64_t(m_nMax) * 15));
        if (y2 < t) {
            y2 = t;
        }
    } else {
        x = Wrap32((int64_t(l) + r) / 2);
        y2 = Wrap32(y1 - int64_t(height - width / 2) * shown / m_nMax);
    }
    zek::Font font(zek::meters::CreateMarkFont(w, h, FW_BOLD));
    zek::Selection selected(dc, font.get());
    zek::BkModeScope bk(dc, TRANSPARENT);
    zek::TextColorScope colour(dc, m_crMark);
    const char* text = mode <= 2 ? t1 : t2;
    const int len = static_cast<int>(std::strlen(text));
    // The text starts len * 6 px left of x: the box's front-face middle or the tube's centre.
    TextOutA(dc, x - len * 6, mode % 2 == 1 ? y1 : y2, text, len);
    return 1;
}

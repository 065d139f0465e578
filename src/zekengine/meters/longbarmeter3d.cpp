/*
 * Draws the horizontal 3D bar from one set of proportions, which every method recomputes from the
 * meter rectangle. A box has a depth of w / 20 across and h / 5 up, and a tube's caps are h / 2
 * wide with centres h / 4 inside each end. Track turns these proportions into the column range for
 * ticks and values, so the fill, frame, axis, ticks and labels line up. Fill is one template, so
 * an integer value keeps integer arithmetic and a float value keeps double arithmetic.
 */
#include "meters/longbarmeter3d.h"

#include "document/geometry.h"
#include "meters/bar3d.h"
#include "meters/barfill.h"
#include "meters/dialparts.h"
#include "meters/metertext.h"

#include <algorithm>
#include <cstring>

using zek::meters::kBox;
using zek::meters::kTube;

namespace {

// The tube's fill length for a value up to the maximum, in the value's arithmetic.
int32_t TubeLength(int32_t length, int32_t value, int32_t max) {
    // The product is taken in 64 bits, so a long track times a large value cannot overflow.
    return Wrap32(int64_t(length) * value / max);
}
int32_t TubeLength(int32_t length, float value, int32_t max) {
    return TruncToInt32(double(length) * value / max);
}

} // namespace

CLongBarMeter3D::CLongBarMeter3D(const RECT* rect, HRGN clip) : CBarMeter(rect, clip, true) {}

void CLongBarMeter3D::Track(int32_t& low, int32_t& high) const {
    const int32_t l = m_rcMeter.left, r = m_rcMeter.right;
    const int32_t w = r - l, h = m_rcMeter.bottom - m_rcMeter.top;
    // With l 0, r 200 and h 40, a tube's track is 10..190 and a box's track is 0..190.
    if (m_nBarStyle == kTube) {
        low = l + h / 4;
        high = r - h / 4;
    } else {
        low = l;
        high = r - w / 20;
    }
}

int32_t CLongBarMeter3D::ValueToPos(float value) const {
    int32_t low, high;
    Track(low, high);
    if (value <= static_cast<float>(m_nMin)) {
        return low;
    }
    if (value >= static_cast<float>(m_nMax)) {
        return high - 1;
    }
    return TruncToInt32(low +
                        (double(value) - m_nMin) * (double(high) - 1 - low) / (double(m_nMax) - m_nMin));
}

int32_t CLongBarMeter3D::TickToPos(uint32_t tick) const {
    int32_t low, high;
    Track(low, high);
    if (tick == 0) {
        return low;
    }
    if (tick >= m_nTickCount) {
        return high - 1;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(low) +
                                static_cast<uint32_t>(high - 1 - low) * tick / m_nTickCount);
}

int CLongBarMeter3D::GetFillRect(float from, float to, RECT* out) const {
    return HorizontalFillRect(from, to, out);
}

template <typename Value>
int CLongBarMeter3D::Fill(HDC dc, Value value) {
    // The shaded faces and the tube's end are solid in the fill background.
    zek::Brush shade(CreateSolidBrush(m_crFillBack));
    zek::Selection selected(dc, shade.get());
    // The shade brush is selected before these checks and stays selected for the Polygon and
    // Ellipse calls below.
    if (!m_hClipRgn || IsRectEmpty(&m_rcFillBox) || (m_nBarStyle != kBox && m_nBarStyle != kTube)) {
        return 0;
    }
    RECT s;
    // The rectangle spans from the value to the fill's origin. An empty result leaves nothing to
    // paint, yet still counts as drawn.
    if (!GetFillRect(static_cast<float>(value), static_cast<float>(FillOrigin(value)), &s)) {
        return 1;
    }
    const int32_t l = m_rcMeter.left, t = m_rcMeter.top, b = m_rcMeter.bottom;
    const int32_t w = m_rcMeter.right - l, h = b - t;
    if (m_nBarStyle == kBox) {
        const int32_t dx = w / 20;
        // The front face keeps the lower four fifths of the fill rectangle, matching the frame's
        // front face, which starts h / 5 down. The lid and the end face are shaded above it and
        // beside it.
        const int32_t top = s.top + (s.bottom - s.top) / 5;
        const RECT front{s.left, top, s.right, s.bottom};
        C3DBarFill(&front, m_nDraftStyle, m_crFill, m_crFillBack).Draw(dc, m_hClipRgn);
        const POINT end[4] = {
            {s.right + dx, t}, {s.right, top}, {s.right, s.bottom}, {s.right + dx, b - h / 5}};
        Polygon(dc, end, 4);
        const POINT lid[4] = {{l, top}, {l + dx, t}, {s.right + dx, t}, {s.right, top}};
        Polygon(dc, lid, 4);
        return 1;
    }
    // The four coordinates are the corners of the left cap's box, the same box the frame's left
    // arcs use.
    C3DBarFill(&m_rcMeter, m_nDraftStyle, m_crFill, m_crFillBack).Draw(dc, l, b, l + h / 2, t);
    if (m_nMax == 0) {
        // The tube's length is measured against the maximum alone; without one there is no length.
        return 1;
    }
    // The fill starts at the cap's centre and is scaled against the maximum alone.
    const Value shown = value < static_cast<Value>(m_nMax) ? value : static_cast<Value>(m_nMax);
    const int32_t left = l + h / 4;
    // With l 0, w 200, h 40, max 100 and value 50, left is 10 and the length is 160 * 50 / 100 =
    // 80. The body ends at 90, and the end cap spans 80..100.
    const int32_t right = Wrap32(int64_t(left) + TubeLength(w - h / 2, shown, m_nMax));
    const RECT body{left, s.top, right, s.bottom};
    C3DBarFill(&body, m_nDraftStyle, m_crFill, m_crFillBack).Draw(dc, m_hClipRgn);
    Ellipse(dc, right - h / 4, s.top, right + h / 4, s.bottom);
    return 1;
}

int CLongBarMeter3D::DrawFill(HDC dc, int32_t value, DWORD) {
    return Fill(dc, value);
}

int CLongBarMeter3D::DrawFill(HDC dc, float value, DWORD) {
    return Fill(dc, value);
}

int CLongBarMeter3D::DrawFrame(HDC dc) {
    if (IsRectEmpty(&m_rcMeter)) {
        return 0;
    }
    zek::meters::FrameTools frame(dc, m_crFill);
    const int32_t l = m_rcMeter.left, t = m_rcMeter.top, r = m_rcMeter.right, b = m_rcMeter.bottom;
    const int32_t w = r - l, h = b - t;
    if (m_nBarStyle == kBox) {
        const int32_t dx = w / 20, dy = h / 5;
        // The solid path outlines the end face, the front face and the lid, using the same dx and
        // dy as Fill.
        const POINT solid[11] = {{r - dx, b}, {r, b - dy}, {r, t}, {r - dx, t + dy}, {r - dx, b}, {l, b},
                                 {l, t + dy}, {l + dx, t}, {r, t}, {r - dx, t + dy}, {l, t + dy}};
        Polyline(dc, solid, 11);
        // Dotted changes the pen for what follows, so the solid outline must be drawn first. The
        // dotted lines are the hidden back bottom edge and the back left edge.
        frame.Dotted();
        frame.Lines({{r, b - dy}, {l + dx, b - dy}, {l, b}});
        frame.Lines({{l + dx, b - dy}, {l + dx, t}});
        return 1;
    }
    if (m_nBarStyle == kTube) {
        Ellipse(dc, r - h / 2, t, r, b);
        frame.Lines({{l + h / 4, t}, {r - h / 4, t}});
        frame.Lines({{l + h / 4, b}, {r - h / 4, b}});
        // GDI runs arcs counter-clockwise, so going from the top point to the bottom point draws
        // the cap's left, visible half. The reverse call after Dotted draws the hidden half.
        Arc(dc, l, t, l + h / 2, b, l + h / 4, t, l + h / 4, b);
        frame.Dotted();
        Arc(dc, l, t, l + h / 2, b, l + h / 4, b, l + h / 4, t);
        return 1;
    }
    return 0;
}

int CLongBarMeter3D::DrawAxis(HDC dc) {
    const int32_t l = m_rcMeter.left, r = m_rcMeter.right, b = m_rcMeter.bottom;
    const int32_t h = b - m_rcMeter.top;
    if (IsRectEmpty(&m_rcMeter) || h < 5 || (m_nBarStyle != kBox && m_nBarStyle != kTube)) {
        return 0;
    }
    CScaleLine line(1, m_crScale);
    if (m_nBarStyle == kBox) {
        // The axis runs under the front face for a box and between the cap centres for a tube.
        line.Draw(dc, l, b, r - (r - l) / 20, b);
    } else {
        line.Draw(dc, l + h / 4, b, r - h / 4, b);
    }
    return 1;
}

int CLongBarMeter3D::DrawScale(HDC dc) {
    const int32_t b = m_rcMeter.bottom;
    if (IsRectEmpty(&m_rcMeter) || b - m_rcMeter.top < 4 || !HasDrawableTicks() ||
        (m_nBarStyle != kBox && m_nBarStyle != kTube)) {
        return 0;
    }
    CScaleLine minor(3, m_crScale);
    CScaleLine major(5, m_crScale);
    for (uint32_t i = 0; i <= m_nTickCount; ++i) {
        const int32_t x = TickToPos(i);
        if (IsMajorTick(i)) {
            major.Draw(dc, x, b - 2, x, b - 7);
        } else {
            minor.Draw(dc, x, b - 1, x, b - 5);
        }
    }
    return 1;
}

int CLongBarMeter3D::DrawMarks(HDC dc) {
    if (IsRectEmpty(&m_rcMeter) || (m_nBarStyle != kBox && m_nBarStyle != kTube)) {
        return 0;
    }
    const int32_t h = HorizontalLabelHeight(m_rcMeter.bottom - m_rcMeter.top);
    const int32_t w = h / 2;
    return DrawLabels(dc, w, h, [&](uint32_t tick, int32_t length) {
        return POINT{Wrap32(TickToPos(tick) - int64_t(length) * w / 2), m_rcMeter.bottom - h - 7};
    });
}

int CLongBarMeter3D::DrawValueText(HDC dc, int32_t value) {
    if (m_nMax == 0 || (m_nBarStyle != kBox && m_nBarStyle != kTube)) {
        return 0;
    }
    char t1[16], t2[16];
    zek::meters::ValueTexts3D(value, m_bReversed ? m_nMarkMin : m_nMarkMax, m_nMax, t1, sizeof t1, t2,
                              sizeof t2);
    const int32_t l = m_rcMeter.left, t = m_rcMeter.top, r = m_rcMeter.right, b = m_rcMeter.bottom;
    const int32_t w = r - l, h = b - t;
    // The 20-row text is centred vertically: top 0 and bottom 60 give y = 20.
    const int32_t y = Wrap32((int64_t(b) + t - 20) / 2);
    // The value's end along the bar, not clamped, then pulled back so that each text ends before the right
    // edge.
    int64_t x2 = m_nBarStyle == kBox ? l + int64_t(w) * 19 * value / (int64_t(m_nMax) * 20)
                                     : l + int64_t(w - h / 2) * value / m_nMax;
    // Each character is 12 pixels wide, the bold font's width. Checking both texts pulls x2 back
    // far enough for the longer one. For a box with l 0, w 200, max 100 and value 100, x2 is 190.
    // A three-character text needs 36 pixels, and since 190 + 36 > 199, x2 becomes 163.
    for (const char* text : {t1, t2}) {
        const int64_t width = int64_t(std::strlen(text)) * 12;
        if (x2 + width > int64_t(r) - 1) {
            x2 = int64_t(r) - width - 1;
        }
    }
    const int32_t mode = m_nValueTextMode;
    // Modes 1 and 2 write the first text and modes 3 and 4 the second; odd modes start at the left
    // edge and even modes at x2.
    if (mode < 1 || mode > 4) {
        return 1;
    }
    zek::Font font(zek::meters::CreateMarkFont(12, 20, FW_BOLD));
    zek::Selection selected(dc, font.get());
    zek::BkModeScope bk(dc, TRANSPARENT);
    zek::TextColorScope colour(dc, m_crMark);
    const char* text = mode <= 2 ? t1 : t2;
    const int32_t x = mode % 2 == 1 ? l : Wrap32(x2);
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
    return 1;
}

/*
 * Fills a bar upward from the bottom of m_rcMeter. ValueToPos and TickToPos map values and ticks
 * to heights between the bottom (minimum, tick 0) and the top (maximum, last tick). The fill, the
 * ticks and the labels all place themselves through these two mappings. The base class helpers
 * FillTrack, VerticalFillRect and DrawLabels do the drawing.
 */
#include "meters/upbarmeter.h"

#include "document/geometry.h"
#include "meters/dialparts.h"

CUpBarMeter::CUpBarMeter(const RECT* rect, HRGN clip) : CBarMeter(rect, clip, false) {}

int32_t CUpBarMeter::ValueToPos(float value) const {
    const int32_t t = m_rcMeter.top;
    const int32_t b = m_rcMeter.bottom;
    if (value <= static_cast<float>(m_nMin)) {
        return b;
    }
    if (value >= static_cast<float>(m_nMax)) {
        return t;
    }
    // Values are clamped to the bottom and top first; with top 0, bottom 200 and a range of 0 to
    // 100, the value 25 maps to 150.
    return TruncToInt32(b - (double(value) - m_nMin) * (double(b) - t) / (double(m_nMax) - m_nMin));
}

int32_t CUpBarMeter::TickToPos(uint32_t tick) const {
    const int32_t t = m_rcMeter.top;
    const int32_t b = m_rcMeter.bottom;
    if (tick == 0) {
        return b;
    }
    if (tick >= m_nTickCount) {
        return t;
    }
    // Tick 0 and every tick at or past the count return before the division, so a tick count of 0
    // never divides; with a count of 4 on a height of 200 from top 0, tick 1 lands at 150.
    return static_cast<int32_t>(static_cast<uint32_t>(b) -
                                static_cast<uint32_t>(b - t) * tick / m_nTickCount);
}

int CUpBarMeter::GetFillRect(float from, float to, RECT* out) const {
    return VerticalFillRect(from, to, out);
}

int CUpBarMeter::DrawFill(HDC dc, int32_t value, DWORD) {
    return FillTrack(dc, value);
}

int CUpBarMeter::DrawFill(HDC dc, float value, DWORD) {
    return FillTrack(dc, value);
}

int CUpBarMeter::DrawAxis(HDC dc) {
    const int32_t w = m_rcMeter.right - m_rcMeter.left;
    if (IsRectEmpty(&m_rcMeter) || w < 5) {
        return 0;
    }
    // The axis runs 7 px in from the right edge; meters narrower than 5 px get no axis.
    const int32_t x = m_rcMeter.right - 7;
    CScaleLine(1, m_crScale).Draw(dc, x, m_rcMeter.top, x, m_rcMeter.bottom);
    return 1;
}

int CUpBarMeter::DrawScale(HDC dc) {
    const int32_t w = m_rcMeter.right - m_rcMeter.left;
    if (IsRectEmpty(&m_rcMeter) || w < 4 || !HasDrawableTicks()) {
        return 0;
    }
    CScaleLine line(1, m_crScale);
    const int32_t r = m_rcMeter.right;
    for (uint32_t i = 0; i <= m_nTickCount; ++i) {
        const int32_t y = TickToPos(i);
        // The loop includes tick m_nTickCount, so both ends get a tick; a major tick reaches the
        // right edge and a minor one stops 2 px short of it.
        line.Draw(dc, r - 6, y, IsMajorTick(i) ? r : r - 2, y);
    }
    return 1;
}

int CUpBarMeter::DrawMarks(HDC dc) {
    if (IsRectEmpty(&m_rcMeter) || m_nTickCount == 0) {
        return 0;
    }
    int32_t w = 0, h = 0;
    GetMarkFontSize(static_cast<uint32_t>((m_rcMeter.right - m_rcMeter.left) / 4), &w, &h);
    return DrawLabels(dc, w, h, [&](uint32_t tick, int32_t length) {
        // Each label ends 8 px left of the right edge, counting w per character, and is centred
        // vertically on its tick.
        return POINT{Wrap32(int64_t(m_rcMeter.right) - 8 - int64_t(length) * w), TickToPos(tick) - h / 2};
    });
}

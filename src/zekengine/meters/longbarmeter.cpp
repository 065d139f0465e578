/*
 * Maps values and ticks linearly onto the columns left to right - 1, and builds the scale upward
 * from the bottom edge. The ticks take the bottom six rows, the axis lies on row bottom - 7, and
 * the labels end just above the axis. Filling and the label loop come from CBarMeter.
 */
#include "meters/longbarmeter.h"

#include "document/geometry.h"
#include "meters/dialparts.h"

CLongBarMeter::CLongBarMeter(const RECT* rect, HRGN clip) : CBarMeter(rect, clip, true) {}

int32_t CLongBarMeter::ValueToPos(float value) const {
    const int32_t l = m_rcMeter.left;
    const int32_t last = Wrap32(int64_t(m_rcMeter.right) - 1);
    // Clamping comes before the division, so a scale whose minimum equals its maximum never
    // divides by zero. With left 0, right 101 and a scale of 0..50, value 25 gives 0 + 25 * 100 /
    // 50 = 50.
    if (value <= static_cast<float>(m_nMin)) {
        return l;
    }
    if (value >= static_cast<float>(m_nMax)) {
        return last;
    }
    return TruncToInt32(l + (double(value) - m_nMin) * (double(last) - l) / (double(m_nMax) - m_nMin));
}

int32_t CLongBarMeter::TickToPos(uint32_t tick) const {
    const int32_t l = m_rcMeter.left;
    const int32_t last = Wrap32(int64_t(m_rcMeter.right) - 1);
    if (tick == 0) {
        return l;
    }
    // A tick count of 0 sends every tick after the first to the last column, so the division is
    // never reached. With left 10, right 111 and four ticks, tick 1 gives 10 + 100 * 1 / 4 = 35.
    if (tick >= m_nTickCount) {
        return last;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(l) +
                                static_cast<uint32_t>(last - l) * tick / m_nTickCount);
}

int CLongBarMeter::GetFillRect(float from, float to, RECT* out) const {
    return HorizontalFillRect(from, to, out);
}

int CLongBarMeter::DrawFill(HDC dc, int32_t value, DWORD) {
    return FillTrack(dc, value);
}

int CLongBarMeter::DrawFill(HDC dc, float value, DWORD) {
    return FillTrack(dc, value);
}

int CLongBarMeter::DrawAxis(HDC dc) {
    const int32_t h = m_rcMeter.bottom - m_rcMeter.top;
    if (IsRectEmpty(&m_rcMeter) || h < 5) {
        return 0;
    }
    const int32_t y = m_rcMeter.bottom - 7;
    CScaleLine(1, m_crScale).Draw(dc, m_rcMeter.left, y, m_rcMeter.right, y);
    return 1;
}

int CLongBarMeter::DrawScale(HDC dc) {
    const int32_t h = m_rcMeter.bottom - m_rcMeter.top;
    if (IsRectEmpty(&m_rcMeter) || h < 4 || !HasDrawableTicks()) {
        return 0;
    }
    CScaleLine line(1, m_crScale);
    const int32_t b = m_rcMeter.bottom;
    for (uint32_t i = 0; i <= m_nTickCount; ++i) {
        const int32_t x = TickToPos(i);
        line.Draw(dc, x, b - 6, x, IsMajorTick(i) ? b : b - 2);
    }
    return 1;
}

int CLongBarMeter::DrawMarks(HDC dc) {
    if (IsRectEmpty(&m_rcMeter)) {
        return 0;
    }
    const int32_t h = HorizontalLabelHeight(m_rcMeter.bottom - m_rcMeter.top);
    const int32_t w = h / 2;
    return DrawLabels(dc, w, h, [&](uint32_t tick, int32_t length) {
        // Each label is length characters of width w, is centred on its tick and ends one row
        // above the axis.
        return POINT{Wrap32(TickToPos(tick) - int64_t(length) * w / 2), m_rcMeter.bottom - 8 - h};
    });
}

/*
 * Holds the layout and fill logic shared by the bar meters. The constructor takes the fill box
 * from the clip region's bounding box, and subclasses supply ValueToPos and GetFillRect, which
 * HorizontalFillRect or VerticalFillRect can provide. FillTrack splits the track into an empty
 * part, the value part and another empty part, each painted by a temporary CBarFill clipped to the
 * region. DrawLabels formats a label for each labelled tick and lets the caller place it.
 */
#include "meters/barmeter.h"

#include "document/geometry.h"
#include "meters/barfill.h"
#include "meters/dialparts.h"

#include <cstring>
#include <type_traits>

namespace {

// The value arithmetic of the fill in the value's own type: 32-bit wrapping for integers.
int32_t Add(int32_t a, int32_t b) {
    // The sum is taken in 64 bits and then wrapped, so Add(INT32_MAX, 1) gives INT32_MIN.
    return Wrap32(int64_t(a) + b);
}
int32_t Sub(int32_t a, int32_t b) {
    return Wrap32(int64_t(a) - b);
}
float Add(float a, float b) {
    return a + b;
}
float Sub(float a, float b) {
    return a - b;
}

} // namespace

CBarMeter::CBarMeter(const RECT* rect, HRGN clip, bool horizontal)
    : m_hClipRgn(clip), m_rcMeter(rect ? *rect : RECT{0, 0, 0, 0}) {
    RECT box{0, 0, 0, 0};
    // A null region counts as ERROR, and an empty one gives NULLREGION; both leave the fill box
    // empty.
    const int kind = clip ? GetRgnBox(clip, &box) : ERROR;
    if (kind == SIMPLEREGION || kind == COMPLEXREGION) {
        // Example: a horizontal meter {10,0,110,40} and region box {0,15,200,25} give the fill box
        // {10,15,110,25}.
        m_rcFillBox = horizontal ? RECT{m_rcMeter.left, box.top, m_rcMeter.right, box.bottom}
                                 : RECT{box.left, m_rcMeter.top, box.right, m_rcMeter.bottom};
    }
}

int CBarMeter::HorizontalFillRect(float from, float to, RECT* out) const {
    if (m_nMax <= m_nMin || IsRectEmpty(&m_rcFillBox) || !out) {
        return 0;
    }
    // The ends are sorted first, so 70 to 20 and 20 to 70 give the same rectangle.
    const float low = from < to ? from : to;
    const float high = from < to ? to : from;
    *out = RECT{ValueToPos(low), m_rcFillBox.top, ValueToPos(high), m_rcFillBox.bottom};
    return !IsRectEmpty(out);
}

int CBarMeter::VerticalFillRect(float from, float to, RECT* out) const {
    if (m_nMax <= m_nMin || IsRectEmpty(&m_rcFillBox) || !out) {
        return 0;
    }
    const float low = from < to ? from : to;
    const float high = from < to ? to : from;
    *out = RECT{m_rcFillBox.left, ValueToPos(high), m_rcFillBox.right, ValueToPos(low)};
    return !IsRectEmpty(out);
}

template <typename Value>
int CBarMeter::FillTrack(HDC dc, Value value) {
    if (!m_hClipRgn || IsRectEmpty(&m_rcFillBox)) {
        return 0;
    }
    const auto part = [&](Value from, Value to, bool valuePart) {
        RECT r;
        if (!GetFillRect(static_cast<float>(from), static_cast<float>(to), &r)) {
            return;
        }
        // An empty part in style 0 with the empty colour as background: solid in that colour.
        if (valuePart) {
            CBarFill(&r, m_nDraftStyle, m_crFill, m_crFillBack).Draw(dc, m_hClipRgn);
        } else {
            CBarFill(&r, 0, m_crFill, m_crEmpty).Draw(dc, m_hClipRgn);
        }
    };
    const Value min = static_cast<Value>(m_nMin);
    const Value max = static_cast<Value>(m_nMax);
    if (!m_bReversed) {
        // Example without a base: min 0, max 100 and value 40 give an empty part 0..0 (skipped),
        // the value part 0..40 and an empty part 40..100. A value at or below the origin moves the
        // origin to value-1, so the value part keeps one unit.
        const Value origin = FillOrigin(value);
        if (!m_bFillOnly && origin > min) {
            part(min, origin, false);
        }
        part(origin, value, true);
        if (!m_bFillOnly && max > value) {
            part(value, max, false);
        }
    } else {
        // The value is already mirrored: the bar grows from the scale end.
        Value base;
        if constexpr (std::is_same_v<Value, float>) {
            base = m_fBaseValue;
        } else {
            base = m_nBaseValue;
        }
        // Example: max 100 and base 20 put the origin at 80. A value at or above 80 moves the
        // origin to value+1, so the value part keeps one unit.
        Value origin = m_bBaseOn ? Sub(max, base) : max;
        if (value >= origin) {
            origin = Add(value, Value(1));
        }
        if (!m_bFillOnly && origin < max) {
            part(origin, max, false);
        }
        part(value, origin, true);
        if (!m_bFillOnly && min < value) {
            part(min, value, false);
        }
    }
    return 1;
}

// The template is defined only in this file, so these two instantiations are the only value types
// FillTrack can take.
template int CBarMeter::FillTrack<int32_t>(HDC, int32_t);
template int CBarMeter::FillTrack<float>(HDC, float);

int CBarMeter::DrawLabels(HDC dc, int32_t w, int32_t h,
                          const std::function<POINT(uint32_t, int32_t)>& place) {
    // More ticks than kMaxTickCount draw no labels at all and return 0.
    if (m_nTickCount > kMaxTickCount) {
        return 0;
    }
    CScaleMark mark(w, h, m_crMark);
    char text[30];
    // The bound is inclusive, so m_nTickCount ticks give m_nTickCount+1 positions.
    for (uint32_t i = 0; i <= m_nTickCount; ++i) {
        if (!IsLabelledTick(i)) {
            continue;
        }
        FormatMeterValue(text, sizeof text, LabelValue(i));
        const POINT p = place(i, static_cast<int32_t>(std::strlen(text)));
        mark.Draw(dc, p.x, p.y, text);
    }
    return 1;
}

int32_t HorizontalLabelHeight(int32_t meterHeight) {
    // Example: height 40 gives half 20 and a cell height of 24. A negative height becomes a large
    // unsigned half and gets 32.
    const uint32_t half = static_cast<uint32_t>(meterHeight / 2);
    return half <= 14 ? 12 : half <= 30 ? 24 : 32;
}

/*
 * Draws the round meter: a dial over 30 to 330 degrees or a full circle, with a pin, arc axis,
 * ticks, labels, range bands and a bold value text below the hub. Each DrawPointer stores the
 * value it was given, and DrawValueText colours its text by that stored value's angle; since the
 * value text comes before the pointer in the part order, that is the value of the previous draw.
 * ErasePointer paints the pin again in the background colour at GetLastValue's angle, the value
 * Draw stored after its parts ran.
 */
#include "meters/roundmeter.h"

#include "document/geometry.h"
#include "meters/metertext.h"
#include "meters/roundparts.h"
#include "views/gdiobj.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kRed = 0x0000FF;

} // namespace

// A nonzero fullCircle selects 0 to 360 degrees; otherwise the dial sweeps 300 degrees, from 30 to
// 330.
CRoundMeter::CRoundMeter(int32_t radius, int32_t fullCircle, float angleOffset)
    : CArcMeter(radius, fullCircle ? 0.0f : 30.0f, fullCircle ? 360.0f : 330.0f, angleOffset) {}

int CRoundMeter::DrawPointer(HDC dc, int32_t value, DWORD) {
    // Stored before the checks, so the value text's colour follows the latest pointer value even
    // when no pin is drawn.
    m_nPointerValue = value;
    if (!HasScale() || m_nTickCount == 0) {
        return 0;
    }
    CRoundMeterPin(static_cast<uint32_t>(m_nRadius), m_crPointer)
        .Draw(dc, m_ptCentre.x, m_ptCentre.y, ValueToAngle(value), m_nPinStyle);
    return 1;
}

int CRoundMeter::DrawPointer(HDC dc, float value, DWORD) {
    m_fPointerValue = value;
    if (!HasScale() || m_nTickCount == 0) {
        return 0;
    }
    CRoundMeterPin(static_cast<uint32_t>(m_nRadius), m_crPointer)
        .Draw(dc, m_ptCentre.x, m_ptCentre.y, ValueToAnglef(value), m_nPinStyle);
    return 1;
}

// The value argument is ignored: the old pin is found from the last drawn value and overdrawn in
// the background colour, unless a repaint has already removed it.
int CRoundMeter::ErasePointer(HDC dc, int32_t, DWORD flags) {
    if (!HasScale() || m_nMax <= m_nMin) {
        return 0;
    }
    if (flags & kMeterRepainted) {
        return 1;
    }
    CRoundMeterPin(static_cast<uint32_t>(m_nRadius), m_crBack)
        .Draw(dc, m_ptCentre.x, m_ptCentre.y, ValueToAngle(GetLastValue()), m_nPinStyle);
    return 1;
}

int CRoundMeter::ErasePointer(HDC dc, float, DWORD flags) {
    // Floats erase the same way, from the integer last value that Draw truncates from the float.
    return ErasePointer(dc, int32_t{0}, flags);
}

int CRoundMeter::DrawAxis(HDC dc) {
    if (!HasScale()) {
        return 0;
    }
    const uint32_t r = static_cast<uint32_t>(m_nRadius);
    const float sweep = m_fEndAngle - m_fStartAngle;
    const int32_t cx = m_ptCentre.x, cy = m_ptCentre.y;
    // Styles 0 and 1 draw one arc of width r/20; styles 2 and 3 draw two arcs of width r/30 at r
    // and at 90 % of r; e.g. r = 120 gives width 6, or width 4 at 120 and 108.
    switch (m_nScaleStyle) {
    case 0:
    case 1:
        CRoundMeterArcAxis(r / 20, m_crScale).Draw(dc, r, cx, cy, m_fStartAngle, sweep);
        break;
    case 2:
    case 3:
        CRoundMeterArcAxis(r / 30, m_crScale).Draw(dc, r, cx, cy, m_fStartAngle, sweep);
        CRoundMeterArcAxis(r / 30, m_crScale).Draw(dc, r * 9 / 10, cx, cy, m_fStartAngle, sweep);
        break;
    default:
        break;
    }
    return 1;
}

int CRoundMeter::DrawScale(HDC dc) {
    if (!HasScale() || !HasDrawableTicks()) {
        return 0;
    }
    CRoundMeterScale minor(m_crScale, CRoundMeterScale::kMinor);
    CRoundMeterScale major(m_crScale, CRoundMeterScale::kMajor);
    for (uint32_t i = 0; i <= m_nTickCount; ++i) {
        (IsMajorTick(i) ? major : minor)
            .Draw(dc, m_ptCentre.x, m_ptCentre.y, static_cast<uint32_t>(m_nRadius), TickToAngle(i),
                  m_nScaleStyle);
    }
    return 1;
}

int CRoundMeter::DrawMarks(HDC dc) {
    if (!HasScale() || !HasDrawableTicks()) {
        return 0;
    }
    const uint32_t r = static_cast<uint32_t>(m_nRadius);
    CRoundMeterMark mark(m_crMark, r, m_nMarkFontSize);
    // 30 bytes, so FormatMeterValue cuts longer texts to 29 characters.
    char text[30];
    for (uint32_t i = 0; i <= m_nTickCount; ++i) {
        if (!IsLabelledTick(i)) {
            continue;
        }
        FormatMeterValue(text, sizeof text, LabelValue(i));
        // Labels sit on whole degrees.
        const POINT p = At(r * 73 / 100, static_cast<float>(WholeDegrees360(TickToAngle(i))));
        mark.Draw(dc, p.x, p.y, text);
    }
    return 1;
}

int CRoundMeter::DrawRanges(HDC dc) {
    if (!HasScale()) {
        return 0;
    }
    float low, high;
    GetRangeAngles(low, high);
    // Bands lie at 95 % of the radius with a width of 9.5 % of it; e.g. r = 200 gives radius 190
    // and width 19.
    const uint32_t r = static_cast<uint32_t>(m_nRadius) * 95 / 100;
    const uint32_t width = static_cast<uint32_t>(m_nRadius) * 95 / 1000;
    const int32_t cx = m_ptCentre.x, cy = m_ptCentre.y;
    // Green over the whole sweep first, then the low and high colours over the ends, so green
    // remains only between low and high; reversal swaps which colour each end gets.
    CRoundMeterArcAxis(width, kGreen).Draw(dc, r, cx, cy, m_fStartAngle, m_fEndAngle - m_fStartAngle);
    if (m_fStartAngle < low) {
        CRoundMeterArcAxis(width, m_bReversed ? m_crRangeHigh : m_crRangeLow)
            .Draw(dc, r, cx, cy, m_fStartAngle, low - m_fStartAngle);
    }
    if (high < m_fEndAngle) {
        CRoundMeterArcAxis(width, m_bReversed ? m_crRangeLow : m_crRangeHigh)
            .Draw(dc, r, cx, cy, high, m_fEndAngle - high);
    }
    return 1;
}

int CRoundMeter::DrawValue(HDC dc, const char* text, float pointerAngle) {
    int32_t w = 0, h = 0;
    // A sixth of the radius is the reference for the automatic font size.
    GetMarkFontSize(static_cast<uint32_t>(m_nRadius / 6), &w, &h);
    zek::Font font(zek::meters::CreateMarkFont(w, h, FW_BOLD));
    zek::Selection selected(dc, font.get());
    zek::BkModeScope mode(dc, TRANSPARENT);
    COLORREF colour = 0;
    if (m_bRangesOn) {
        float low, high;
        GetRangeAngles(low, high);
        // Green only strictly between the band angles and red otherwise; without range bands the
        // text stays black.
        colour = low < pointerAngle && pointerAngle < high ? kGreen : kRed;
    }
    zek::TextColorScope textColour(dc, colour);
    // Centred under the centre, half a radius down.
    const size_t len = std::strlen(text);
    // x centres the estimated width on the hub, and y lies half a radius below it minus two thirds
    // of the cell height; e.g. centre (100, 100), r = 80, h = 12 and 3 characters of width 8 give
    // (88, 132).
    const int64_t x = int64_t(m_ptCentre.x) - static_cast<uint32_t>(len * static_cast<uint32_t>(w)) / 2;
    const int64_t y =
        int64_t(m_ptCentre.y) + static_cast<uint32_t>(m_nRadius) / 2 - static_cast<uint32_t>(2 * h) / 3;
    TextOutA(dc, Wrap32(x), Wrap32(y), text, static_cast<int>(len));
    return 1;
}

int CRoundMeter::DrawValueText(HDC dc, int32_t value) {
    // m_nMax is the divisor below, so 0 skips the text while the part still reports success.
    if (m_nTickCount == 0 || m_nMax == 0) {
        return 1;
    }
    // The value in label units.
    const int32_t m = m_bReversed ? m_nMarkMin : m_nMarkMax;
    // Scales the value from 0..m_nMax to 0..the label value at the scale end, in 64 bits; e.g.
    // value 50, label end 200 and m_nMax 100 give 100.
    const int64_t q = int64_t(value) * m / m_nMax;
    char text[30];
    if (m_nDecimals == 0) {
        zek::meters::FormatInt(text, sizeof text, Wrap32(q));
    } else {
        double shown = double(q);
        // Dividing 0 changes nothing, so the walk ends there: a huge decimals setting cannot hang the draw.
        for (uint32_t i = 0; i < m_nDecimals && shown != 0; ++i) {
            shown /= 10.0;
        }
        // q counts the smallest unit, so 1234 with 2 decimals reads 12.34.
        zek::meters::FormatFixed(text, sizeof text, shown, m_nDecimals);
    }
    return DrawValue(dc, text, ValueToAngle(m_nPointerValue));
}

int CRoundMeter::DrawValueText(HDC dc, float value) {
    if (m_nTickCount == 0 || m_nMax == 0) {
        return 1;
    }
    const int32_t m = m_bReversed ? m_nMarkMin : m_nMarkMax;
    const double q = double(m) * value / m_nMax;
    char text[30];
    if (m_nDecimals == 0) {
        // Even with no decimals configured, a float value shows one decimal.
        zek::meters::FormatFixed(text, sizeof text, q, 1);
    } else {
        float shown = static_cast<float>(q);
        // As for integers, and an infinite or undefined value stays what it is: the walk ends there too.
        for (uint32_t i = 0; i < m_nDecimals && shown != 0 && std::isfinite(shown); ++i) {
            shown /= 10;
        }
        // One decimal more than configured; the 64-bit sum and the cap keep UINT32_MAX decimals
        // from wrapping to 0.
        zek::meters::FormatFixed(
            text, sizeof text, shown,
            static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_nDecimals) + 1, UINT32_MAX)));
    }
    return DrawValue(dc, text, ValueToAnglef(m_fPointerValue));
}

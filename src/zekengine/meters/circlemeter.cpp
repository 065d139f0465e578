/*
 * Draws the circle meter's parts on the arc dial set up by CArcMeter: the axis one pixel inside
 * the radius, ticks from 5 to 1 pixels inside the rim, labels 9 pixels inside it, range bands at
 * half the radius, and the needle from the centre. Every public step returns 0 when HasScale is
 * false.
 */
#include "meters/circlemeter.h"

#include "document/geometry.h"
#include "meters/dialparts.h"

#include <cstring>

namespace {

int32_t Trunc(double v) {
    return TruncToInt32(v);
}

} // namespace

CCircleMeter::CCircleMeter(int32_t radius, int32_t closedDial, float angleOffset)
    : CArcMeter(radius, closedDial ? 0.0f : 30.0f, closedDial ? 360.0f : 330.0f, angleOffset) {}

int CCircleMeter::DrawAxis(HDC dc) {
    if (!HasScale()) {
        return 0;
    }
    CArcAxis(1, m_crScale)
        .Draw(dc, Wrap32(int64_t(m_nRadius) - 1), m_ptCentre.x, m_ptCentre.y, m_fStartAngle,
              m_fEndAngle - m_fStartAngle);
    return 1;
}

int CCircleMeter::DrawScale(HDC dc) {
    if (!HasScale() || !HasDrawableTicks()) {
        return 0;
    }
    const uint32_t r = static_cast<uint32_t>(m_nRadius);
    CScaleLine major(2, m_crScale);
    CScaleLine minor(1, m_crScale);
    for (uint32_t i = 0; i <= m_nTickCount; ++i) {
        const float a = TickToAngle(i);
        const POINT inner = At(r - 5, a);
        const POINT outer = At(r - 1, a);
        (IsMajorTick(i) ? major : minor).Draw(dc, inner.x, inner.y, outer.x, outer.y);
    }
    return 1;
}

int CCircleMeter::DrawMarks(HDC dc) {
    if (!HasScale() || !HasDrawableTicks()) {
        return 0;
    }
    const uint32_t r = static_cast<uint32_t>(m_nRadius);
    CScaleMark mark(8, 8, m_crMark);
    char text[30];
    for (uint32_t i = 0; i <= m_nTickCount; ++i) {
        if (!IsLabelledTick(i)) {
            continue;
        }
        const int32_t w = LabelText(dc, i, text, sizeof text);
        const float a = TickToAngle(i);
        // The label angle in whole degrees picks one of four quadrants. Each shifts the text's
        // top-left corner by a share of its width w and of the 8-pixel cell height. Example: at 0
        // degrees x is p.x - w/2 and y is p.y - 8, so the label sits centred above p.
        const int32_t d = WholeDegrees360(a);
        const POINT p = At(r - 9, a);
        // Placed inward, so that the text stays inside the circle; what leaves the meter rectangle is cut by
        // the clipping of the draw.
        int32_t x, y;
        if (d <= 90) {
            x = p.x - Trunc(CosDeg(float(d)) * w / 2);
            y = p.y - Trunc((CosDeg(float(d)) + 1) * 8 / 2);
        } else if (d <= 180) {
            const float e = float(d - 90);
            x = p.x - Trunc(SinDeg(e) * w / 2);
            y = p.y - Trunc(CosDeg(e) * 8 / 2);
        } else if (d <= 270) {
            const float e = float(d - 180);
            x = p.x - Trunc((SinDeg(e) + 1) * w / 2);
            y = p.y - Trunc(SinDeg(e) * 8 / 2);
        } else {
            const float e = float(d - 270);
            x = p.x - Trunc((CosDeg(e) + 1) * w / 2);
            y = p.y - Trunc((SinDeg(e) + 1) * 8 / 2);
        }
        mark.Draw(dc, x, y, text);
    }
    return 1;
}

int CCircleMeter::DrawNeedle(HDC dc, float angle, COLORREF colour) {
    // The needle ends 17 pixels inside the radius.
    const uint32_t tip = static_cast<uint32_t>(m_nRadius) - 17;
    CAnglePin(1, tip / 5, tip, colour, m_crBack).Draw(dc, m_ptCentre.x, m_ptCentre.y, angle);
    return 1;
}

int CCircleMeter::DrawPointer(HDC dc, int32_t value, DWORD) {
    // A needle of 3 pixels or less, or a scale without ticks, draws nothing.
    if (!HasScale() || static_cast<uint32_t>(m_nRadius) - 17 <= 3 || m_nTickCount == 0) {
        return 0;
    }
    return DrawNeedle(dc, ValueToAngle(value), m_crPointer);
}

int CCircleMeter::DrawPointer(HDC dc, float value, DWORD) {
    if (!HasScale() || static_cast<uint32_t>(m_nRadius) - 17 <= 3 || m_nTickCount == 0) {
        return 0;
    }
    return DrawNeedle(dc, ValueToAnglef(value), m_crPointer);
}

int CCircleMeter::ErasePointer(HDC dc, int32_t, DWORD flags) {
    if (!HasScale() || static_cast<uint32_t>(m_nRadius) - 17 <= 3 || m_nMax <= m_nMin) {
        return 0;
    }
    // After a full repaint the old needle is already gone, so nothing is drawn and 1 is returned.
    if (flags & kMeterRepainted) {
        return 1;
    }
    // The needle is redrawn in the background colour at the last value, not at the value passed
    // in.
    return DrawNeedle(dc, ValueToAngle(GetLastValue()), m_crBack);
}

int CCircleMeter::ErasePointer(HDC dc, float, DWORD flags) {
    // The float overload also ignores its value and takes the integer path, which erases at the
    // last value.
    return ErasePointer(dc, int32_t{0}, flags);
}

int CCircleMeter::DrawRanges(HDC dc) {
    if (!HasScale()) {
        return 0;
    }
    return DrawRangeBands(dc, static_cast<int32_t>(static_cast<uint32_t>(m_nRadius) / 2), 2);
}

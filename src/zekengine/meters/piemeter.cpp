#include "meters/piemeter.h"

#include "document/geometry.h"
#include "meters/dialparts.h"

#include <cmath>

CPieMeter::CPieMeter(int32_t radius, float startAngle, float endAngle)
    : CArcMeter(radius, startAngle, endAngle, 0.0f) {}

int CPieMeter::DrawPointer(HDC dc, float value, DWORD flags) {
    return CArcMeter::DrawPointer(dc, value, flags);
}

int CPieMeter::ErasePointer(HDC dc, float value, DWORD flags) {
    return CArcMeter::ErasePointer(dc, value, flags);
}

int CPieMeter::Fill(HDC dc, float angle, bool zero, DWORD flags) {
    const int32_t f = Wrap32(int64_t(m_nRadius) - 19);
    const float last = ValueToAngle(GetLastValue());
    if (last - angle > 0.1 && !(flags & kMeterRepainted)) {
        // The value fell: style 0 paints the old sector in the empty colour.
        CArcFill(0, m_crFill, m_crEmpty)
            .Draw(dc, f, m_ptCentre.x, m_ptCentre.y, m_fStartAngle, last - m_fStartAngle);
    }
    if (zero) {
        return 1;
    }
    CArcFill(m_nDraftStyle, m_crFill, m_crBack)
        .Draw(dc, f, m_ptCentre.x, m_ptCentre.y, m_fStartAngle, angle - m_fStartAngle);
    return 1;
}

int CPieMeter::DrawFill(HDC dc, int32_t value, DWORD flags) {
    if (!HasScale() || m_nMax <= m_nMin || m_nRadius == 19) {
        return 0;
    }
    return Fill(dc, ValueToAngle(value), value == 0, flags);
}

int CPieMeter::DrawFill(HDC dc, float value, DWORD flags) {
    if (!HasScale() || m_nMax <= m_nMin || m_nRadius == 19) {
        return 0;
    }
    return Fill(dc, ValueToAnglef(value), std::fabs(value) < 0.000001, flags);
}

/*
 * Draws the pie meter's fill as a sector 19 units inside the arc meter's radius, from the scale
 * start to the value's angle, while its float pointer calls go to the arc meter unchanged.
 */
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

int CPieMeter::DrawFill(HDC dc, int32_t value, DWORD flags) {
    // A radius of exactly 19 would leave a sector of radius 0, and an empty or inverted value
    // range has no angle to reach.
    if (!HasScale() || m_nMax <= m_nMin || m_nRadius == 19) {
        return 0;
    }
    return FillSector(dc, Wrap32(int64_t(m_nRadius) - 19), m_ptCentre, ValueToAngle(value), value == 0, flags,
                      m_crFill, m_crEmpty, m_nDraftStyle);
}

int CPieMeter::DrawFill(HDC dc, float value, DWORD flags) {
    if (!HasScale() || m_nMax <= m_nMin || m_nRadius == 19) {
        return 0;
    }
    return FillSector(dc, Wrap32(int64_t(m_nRadius) - 19), m_ptCentre, ValueToAnglef(value),
                      std::fabs(value) < 0.000001, flags, m_crFill, m_crEmpty, m_nDraftStyle);
}

#include "meters/clockmeter.h"

#include "meters/clockparts.h"

CClockMeter::CClockMeter(int32_t radius, int32_t fullCircle)
    : CArcMeter(radius, fullCircle ? 0.0f : 30.0f, fullCircle ? 360.0f : 330.0f, 0.0f),
      m_pClock(&zek::meters::SystemClock()) {}

int CClockMeter::DrawScale(HDC dc) {
    CClockScale(static_cast<uint32_t>(m_nRadius), m_crScale)
        .Draw(dc, m_ptCentre.x, m_ptCentre.y, m_nScaleStyle);
    return 1;
}

int CClockMeter::DrawMarks(HDC dc) {
    CClockMark(static_cast<uint32_t>(m_nRadius), m_crMark, m_nMarkFontSize)
        .Draw(dc, m_ptCentre.x, m_ptCentre.y, m_nScaleStyle);
    return 1;
}

int CClockMeter::DrawPointer(HDC dc, float value, DWORD flags) {
    return CArcMeter::DrawPointer(dc, value, flags);
}

int CClockMeter::DrawPointer(HDC dc, int32_t, DWORD) {
    m_drawnAt = m_pClock->LocalTime();
    CClockPin(static_cast<uint32_t>(m_nRadius), m_crPointer, *m_drawnAt)
        .Draw(dc, m_ptCentre.x, m_ptCentre.y, m_nPinStyle);
    return 1;
}

int CClockMeter::ErasePointer(HDC dc, float value, DWORD flags) {
    return CArcMeter::ErasePointer(dc, value, flags);
}

int CClockMeter::ErasePointer(HDC dc, int32_t, DWORD flags) {
    if (flags & kMeterRepainted) {
        return 1;
    }
    // Erased where they stand, in the background colour alone: hands of the present time would leave the old
    // ones in place, and their green, white and black figures would stay behind.
    const zek::meters::ClockTime at = m_drawnAt ? *m_drawnAt : m_pClock->LocalTime();
    CClockPin(static_cast<uint32_t>(m_nRadius), m_crBack, at, true)
        .Draw(dc, m_ptCentre.x, m_ptCentre.y, m_nPinStyle);
    return 1;
}

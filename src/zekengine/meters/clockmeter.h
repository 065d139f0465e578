// The clock meter (meter type 7, "clock"): an analogue clock face that shows the time whenever it is drawn.
// Its value is not shown: the pointer step draws the hour, minute and second hands from the clock, the scale
// step the face marks and the label step the numerals. Drawn with a float value it shows the dial's needle at
// that value instead of the hands.
#pragma once

#include "meters/arcmeter.h"
#include "meters/clocksource.h"

#include <optional>

class CClockMeter : public CArcMeter {
public:
    // The scale (30 to 330 degrees, or 0 to 360 with fullCircle) is used only by the needle of a float draw.
    CClockMeter(int32_t radius, int32_t fullCircle);

    // The clock the hands read; the computer's clock unless a test gives another. Not owned: it must
    // outlive the meter's draws.
    void SetClockSource(const zek::meters::CClockSource& clock) { m_pClock = &clock; }

    int DrawScale(HDC dc) override;
    int DrawAxis(HDC) override { return 0; }
    int DrawMarks(HDC dc) override;
    int DrawPointer(HDC dc, float value, DWORD flags) override;
    int DrawPointer(HDC dc, int32_t value, DWORD flags) override;
    int ErasePointer(HDC dc, float value, DWORD flags) override;
    // The hands in the background colour where this meter last drew them (at the time of this call when it
    // has drawn none yet).
    int ErasePointer(HDC dc, int32_t value, DWORD flags) override;
    int DrawRanges(HDC) override { return 0; }

private:
    const zek::meters::CClockSource* m_pClock;
    // The time the hands were last drawn at; the hands of one draw all show one reading of the clock.
    std::optional<zek::meters::ClockTime> m_drawnAt;
};

// The pie meter (meter type 6, "pie"): the value is a filled sector growing from the scale start, under the
// arc meter's axis, ticks and labels; no needle and no range bands.
#pragma once

#include "meters/arcmeter.h"

class CPieMeter : public CArcMeter {
public:
    CPieMeter(int32_t radius, float startAngle, float endAngle);

    void SetFillColor(COLORREF c) { m_crFill = c; }
    void SetEmptyColor(COLORREF c) { m_crEmpty = c; }
    void SetDraftStyle(int32_t style) { m_nDraftStyle = style; }

    int DrawPointer(HDC dc, float value, DWORD flags) override;
    int DrawPointer(HDC, int32_t, DWORD) override { return 1; }
    int ErasePointer(HDC dc, float value, DWORD flags) override;
    int ErasePointer(HDC, int32_t, DWORD) override { return 1; }
    int DrawFill(HDC dc, float value, DWORD flags) override;
    int DrawFill(HDC dc, int32_t value, DWORD flags) override;
    int DrawRanges(HDC) override { return 1; }

private:
    COLORREF m_crFill = 0xFFFFFF;
    COLORREF m_crEmpty = 0;
    int32_t m_nDraftStyle = 0;
};

// The vertical bar meter (meter type 0, "vert"): fills from the bottom up, with ticks, an axis line and
// labels along the right side of the meter rectangle. A full bar covers the whole height.
#pragma once

#include "meters/barmeter.h"

class CUpBarMeter : public CBarMeter {
public:
    CUpBarMeter(const RECT* rect, HRGN clip);

    int32_t ValueToPos(float value) const override;
    int32_t TickToPos(uint32_t tick) const override;
    int GetFillRect(float from, float to, RECT* out) const override;

    int DrawScale(HDC dc) override;
    int DrawAxis(HDC dc) override;
    int DrawMarks(HDC dc) override;
    int DrawFill(HDC dc, float value, DWORD flags) override;
    int DrawFill(HDC dc, int32_t value, DWORD flags) override;
    int DrawFrame(HDC) override { return 0; }
    int DrawValueText(HDC, float) override { return 0; }
    int DrawValueText(HDC, int32_t) override { return 0; }
};

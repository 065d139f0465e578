// The horizontal bar meter (meter type 2, "horz"): fills from left to right, with ticks, an axis line and
// labels along the bottom of the meter rectangle. The scale end maps to the last column but one, so a full
// bar leaves the rectangle's last column unpainted.
#pragma once

#include "meters/barmeter.h"

class CLongBarMeter : public CBarMeter {
public:
    CLongBarMeter(const RECT* rect, HRGN clip);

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

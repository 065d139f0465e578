// The circle meter (meter type 4, "round"): a circular gauge whose axis, ticks, labels and range bands sit
// inside the circle, with an arrow-shaped needle.
#pragma once

#include "meters/arcmeter.h"

class CCircleMeter : public CArcMeter {
public:
    // The dial runs from 0 to 360 degrees when closedDial is nonzero, else from 30 to 330; the offset turns
    // both ends.
    CCircleMeter(int32_t radius, int32_t closedDial, float angleOffset);

    int DrawScale(HDC dc) override;
    int DrawAxis(HDC dc) override;
    int DrawMarks(HDC dc) override;
    int DrawPointer(HDC dc, float value, DWORD flags) override;
    int DrawPointer(HDC dc, int32_t value, DWORD flags) override;
    int ErasePointer(HDC dc, float value, DWORD flags) override;
    int ErasePointer(HDC dc, int32_t value, DWORD flags) override;
    int DrawRanges(HDC dc) override;

private:
    // The needle at an angle in a colour; 0 when the needle would be shorter than 4 pixels.
    int DrawNeedle(HDC dc, float angle, COLORREF colour);
};

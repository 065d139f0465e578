// The round meter (meter type 8, "roundUpgrade"): a dial with its own needle, axis, tick and label styles,
// coloured range bands along the rim and a bold value text under the centre, green while the pointer stands
// inside the middle range and red outside it.
#pragma once

#include "meters/arcmeter.h"

class CRoundMeter : public CArcMeter {
public:
    // The dial runs from 0 to 360 degrees when fullCircle is nonzero, else from 30 to 330; the offset turns
    // both ends.
    CRoundMeter(int32_t radius, int32_t fullCircle, float angleOffset);

    int DrawScale(HDC dc) override;
    int DrawAxis(HDC dc) override;
    int DrawMarks(HDC dc) override;
    int DrawPointer(HDC dc, float value, DWORD flags) override;
    int DrawPointer(HDC dc, int32_t value, DWORD flags) override;
    int ErasePointer(HDC dc, float value, DWORD flags) override;
    int ErasePointer(HDC dc, int32_t value, DWORD flags) override;
    int DrawRanges(HDC dc) override;
    int DrawValueText(HDC dc, float value) override;
    int DrawValueText(HDC dc, int32_t value) override;

private:
    // The value text in black, or green or red by where the pointer angle stands when the ranges are shown.
    int DrawValue(HDC dc, const char* text, float pointerAngle);

    // The values of the last pointer draws; the value text, drawn before the pointer, takes its colour from
    // them. Before any pointer draw they are 0.
    int32_t m_nPointerValue = 0;
    float m_fPointerValue = 0.0f;
};

// The horizontal 3D bar meter (meter type 3, "horz3d"): a box whose front face fills from left to right and
// whose top and end faces are shaded, or a tube with elliptic caps; with a wire frame of the solid, ticks, an
// axis, labels and a value text. Bar styles other than box and tube have no geometry and draw nothing.
#pragma once

#include "meters/barmeter.h"

class CLongBarMeter3D : public CBarMeter {
public:
    CLongBarMeter3D(const RECT* rect, HRGN clip);

    int32_t ValueToPos(float value) const override;
    int32_t TickToPos(uint32_t tick) const override;
    int GetFillRect(float from, float to, RECT* out) const override;

    int DrawScale(HDC dc) override;
    int DrawAxis(HDC dc) override;
    int DrawMarks(HDC dc) override;
    int DrawFill(HDC dc, float value, DWORD flags) override;
    int DrawFill(HDC dc, int32_t value, DWORD flags) override;
    int DrawFrame(HDC dc) override;
    int DrawValueText(HDC, float) override { return 0; }
    int DrawValueText(HDC dc, int32_t value) override;

private:
    // The track's first and last coordinate but one, by bar style.
    void Track(int32_t& low, int32_t& high) const;
    template <typename Value>
    int Fill(HDC dc, Value value);
};
